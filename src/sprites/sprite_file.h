// The actor sprite files: ACTRINFO.MNI (the table of sprites and their
// frames) and ACTORS.MNI (every frame's pixel data, no header), and the
// coding of a frame into an indexed image and back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/palette.h"
#include "pictures/indexed_image.h"
#include "platform/graphics.h"
#include "platform/stream.h"

constexpr const char* kActorInfoFile = "ACTRINFO.MNI";
constexpr const char* kActorDataFile = "ACTORS.MNI";
// The one sprite whose frames have a mask and a single colour plane.
constexpr int kTwoPlaneSprite = 29;
constexpr int kFrameRecordSize = 16;
// Record offsets are stored in 16 bits, counted in words.
constexpr int64_t kMaxTableWords = 65536;

// Bytes of pixel data of a frame of width x height tiles.
int64_t FrameDataSize(int width, int height, bool twoPlane);
inline bool IsTwoPlaneSprite(int sprite) { return sprite == kTwoPlaneSprite; }

class TDuke2ImageEntry {
 public:
  virtual ~TDuke2ImageEntry() = default;

  uint16_t FHeight = 0;  // tiles
  uint16_t FWidth = 0;   // tiles
  int32_t FOffset = 0;   // of the data in ACTORS.MNI
  int16_t FOffX = 0;     // draw offsets in tiles
  int16_t FOffY = 0;
  int32_t FSomething = 0;  // not interpreted, carried through
  std::vector<uint8_t> FRawData;

  int64_t DataSize(bool twoPlane) const { return FrameDataSize(FWidth, FHeight, twoPlane); }
  // Seeks to FOffset and reads the frame's data. Leaves FRawData alone when
  // the stream is null, the seek falls short or the data is not all there.
  virtual void ReadRawData(TStream* stream, bool twoPlane);
};
using TDuke2ImageEntryPtr = std::shared_ptr<TDuke2ImageEntry>;

class TImageInfo {
 public:
  virtual ~TImageInfo() = default;

  uint16_t FCount = 0;
  std::vector<uint16_t> FOffsets;  // word offsets of the records
  std::vector<int16_t> FUnknowns;  // each sprite's draw index
  std::vector<std::vector<TDuke2ImageEntryPtr>> FImageEntries;

  // Null when the sprite or frame does not exist.
  TDuke2ImageEntryPtr Frame(int sprite, int frame) const;
  // Gives every sprite its record offset (in words) and returns the table's
  // whole length in words; lastStart is the start of the last record.
  int64_t RecomputeOffsets(int64_t* lastStart = nullptr);
};
using TImageInfoPtr = std::shared_ptr<TImageInfo>;

// One 16-byte frame record (no pixel data).
TDuke2ImageEntryPtr ReadImageEntry(TStream& stream);
// The table without pixel data. Null for an odd or empty file and for a
// table too short for the offsets and records it announces.
TImageInfoPtr ReadActorInfo(TStream& stream);
// The table's bytes as they are saved, with the given data offset per frame.
std::vector<uint8_t> EncodeActorInfo(const TImageInfo& set,
                                     const std::function<uint32_t(int sprite, int frame)>& dataOffset);

// Decodes a frame into an image of 8 * FWidth x 8 * FHeight pixels with the
// palette as its colour table. Null without a frame or pixel data.
TIndexedImagePtr SE_SpriteToImage(const TDuke2ImageEntryPtr& entry, const TColorTable& palette, bool twoPlane);
// A new frame of the image's size in tiles and its coded pixels; null
// unless both sides are multiples of 8.
TDuke2ImageEntryPtr SE_ImageToSprite(const TIndexedImagePtr& image, bool twoPlane);

// The loading steps over the two files (data null when missing, reported as
// "ERROR: could not read ACTORS.MNI"), with the layout report in the log: the
// new set, or null.
TImageInfoPtr LoadSpriteSet(TStream* info, TStream* data);
// Both files' bytes with the frames packed from offset 0, as a save after a
// layout change writes them (no questions, no files); recomputes the record
// offsets. False when the last record would start past 65535 words.
bool PackSpriteFiles(TImageInfo& set, std::vector<uint8_t>& info, std::vector<uint8_t>& data);

// Both files of the set into the folder as one save: both are written
// whole before either replaces its old file, and when the second cannot be
// put in place the first gets its old contents back, so the two never
// disagree. layoutChanged: the frames are packed from offset 0; otherwise
// each frame goes back to its own offset in the existing ACTORS.MNI. On
// success the frames' offsets are what the table says; on failure *why
// tells what went wrong (empty when ACTORS.MNI could not be read).
enum class TSpriteWrite { Ok, TableFailed, DataFailed };
TSpriteWrite WriteSpriteFiles(TImageInfo& set, bool layoutChanged, const std::string& folder,
                              std::string* why = nullptr);
