// The level file (*.MNI): header, actor list, 32750 tile words and the
// run-length coded extra bits, read into three planes and written back
// byte-exactly.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"

constexpr int kMapCells = 32750;
constexpr uint8_t kEarthquakeFlag = 0x20;  // in the level flags
constexpr int kPlaneSolid = 0;
constexpr int kPlaneMasked = 1;
constexpr int kPlaneActors = 2;
constexpr uint16_t kNoActor = 0xFFFF;  // ACTORS plane and palette value for "no actor"
// The header offset of the width word is 16 bits: 47 + 6n < 65536.
constexpr int kMaxMapActors = 10914;
// 32756 two-bit entries, four to a byte (the last six are always 0).
constexpr int kExtraDataBytes = 8189;
constexpr int kMapNameLength = 13;

struct TDuke2Actor {
  uint16_t ActorType = 0;
  uint16_t PosX = 0;
  uint16_t PosY = 0;
};

// SaveMap results.
constexpr uint8_t kSaveOk = 0;
constexpr uint8_t kSaveCannotOpen = 1;
// More than kMaxMapActors actors, or no planes or width: nothing written.
constexpr uint8_t kSaveNotWritable = 2;

// The level's header: its files, options and size, as the map settings
// edit them. Width is stored with the tiles, after the actor list.
struct TLevelHeader {
  std::string CZoneName;
  std::string BackdropName;
  std::string MusicName;
  uint8_t Flags = 0;  // bits 0-4 scrolling type, bit 5 earthquake, bits 6-7 backdrop switching
  uint8_t AltBackdrop = 0;
  uint16_t unknown2 = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;  // always 32750 div Width
};

// A level file's header as read, with where its actors and tiles lie; error
// says why the file is no level file ("" when it is one).
struct TLevelHeaderParse {
  TLevelHeader header;
  uint16_t tileOffset = 0;  // T, the offset of the width word
  uint16_t actorWords = 0;
  std::string error;
};
// Reads nothing but the stream (from its start; its position is kept) and
// tells nothing: the quick check and the header. A width of 0 parses; the
// reader refuses it.
TLevelHeaderParse ParseLevelHeader(TStream& stream);

class TDuke2Map : public TLevelHeader {
 public:
  std::string AttrName;  // the three trailing names, carried through
  std::string TileName;
  std::string MaskName;
  // SOLID: 0..999; MASKED: 0 or 1000 + masked tile; ACTORS: type or 0xFFFF.
  // Cell (x, y) is index y * Width + x. Empty in a new object.
  std::array<std::vector<uint16_t>, 3> Planes;

  std::shared_ptr<TDuke2Map> Clone() const;
  // mode 0: the compressing encoder (the only one there is).
  uint8_t SaveMap(TStream& target, int mode = 0) const;
  // Through the platform's safe save, so a failed save leaves the previous
  // file as it was; *why then says what went wrong.
  uint8_t SaveMap(const std::string& path, int mode = 0, std::string* why = nullptr) const;

  int ActorCount() const;
  std::vector<TDuke2Actor> Actors() const;  // row-major order of the cells
};

// The readers log their steps; a file that is no level file is refused with
// the platform's notification.
std::shared_ptr<TDuke2Map> LoadMap(const std::string& path);
// The reader over an open stream (left open); path names the file in log lines.
std::shared_ptr<TDuke2Map> LoadMap(TStream& stream, const std::string& path);
// The rest of the file after a header that parsed, for callers that checked
// it themselves (and said so): nothing is checked or told twice.
std::shared_ptr<TDuke2Map> LoadMap(TStream& stream, const TLevelHeaderParse& parsed, const std::string& path);
// The level file at path for reading; null when it is no regular file or
// cannot be opened.
std::unique_ptr<TStream> OpenLevelFile(const std::string& path);
bool IsValidMapFile(const std::string& path);
// The actor records of a level file in the order the file holds them (the
// game reads them so: a skill flag applies to the record after it), as many
// as the header announces and the stream holds; positions unchecked.
std::vector<TDuke2Actor> ReadActorRecords(TStream& stream);
std::vector<TDuke2Actor> ReadActorRecords(const std::string& path);
bool IsValidMapFile(TStream& stream);
std::shared_ptr<TDuke2Map> NewMap();

// The tile word and extra entry of one cell, and back.
struct TTileWord {
  uint16_t word;
  uint8_t extra;
};
TTileWord EncodeTileWord(uint16_t solid, uint16_t masked);
void DecodeTileWord(uint16_t word, uint8_t extra, uint16_t& solid, uint16_t& masked);

// The run-length coding of the 8189 extra bytes: the records and the
// terminator (what S counts).
std::vector<uint8_t> CompressExtraData(const std::vector<uint8_t>& extra);
struct TExtraDecodeResult {
  std::vector<uint8_t> entries;  // 32768 two-bit entries
  int entriesWritten = 0;
  int records = 0;
  int unpackedBytes = 0;
  int unprocessedValue = -1;  // the last byte, when it was read as a count byte
  bool overrun = false;       // the records unpack beyond the buffer
};
// Decodes S bytes from the stream (missing bytes read as 0).
TExtraDecodeResult DecodeExtraData(TStream& stream, uint16_t packedSize);
