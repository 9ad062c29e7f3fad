#include "gamedata/level_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/log.h"
#include "base/text_util.h"
#include "platform/files.h"
#include "platform/requesters.h"

namespace {
constexpr int kExtraEntries = 32768;  // room for every entry a full block can name
static_assert(kExtraEntries % 4 == 0, "the unpacker fills whole bytes' entries");
constexpr int kTileBytes = kMapCells * 2;
constexpr int kHeaderSize = 47;

std::string Num(int64_t v) { return std::to_string(v); }

// A little-endian word of a block read at once.
uint16_t Word16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// A plane as a level without tiles or actors has it. Loading copies it (one
// block copy) instead of filling every cell of a new plane one by one.
const std::vector<uint16_t>& EmptyPlane(int plane) {
  static const std::vector<uint16_t> tiles(kMapCells, 0), actors(kMapCells, kNoActor);
  return plane == kPlaneActors ? actors : tiles;
}

// Words below 0x8000 decode by their top twelve bits (8 and 40 are both
// multiples of 8): per such group, SOLID in the low half and MASKED in the
// high half. A table this small stays in the cache.
const uint32_t* SingleWordTable() {
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(4096);
    for (size_t group = 0; group < t.size(); ++group) {
      uint16_t solid, masked;
      DecodeTileWord(static_cast<uint16_t>(group << 3), 0, solid, masked);
      t[group] = solid | static_cast<uint32_t>(masked) << 16;
    }
    return t;
  }();
  return table.data();
}

void LogNameLine(const char* label, const std::string& name) {
  LogLine(std::string(label) + name + " (length=" + Num(static_cast<int64_t>(name.size())) + ")");
}

// How many of the first n bytes at p are value; eight compared at once,
// as a level's extra data is mostly long runs of zeros.
int SameBytes(const uint8_t* p, int n, uint8_t value) {
  const uint64_t all = 0x0101010101010101ull * value;
  int same = 0;
  for (; same + 8 <= n; same += 8) {
    uint64_t eight;
    std::memcpy(&eight, p + same, 8);
    if (eight != all) break;
  }
  while (same < n && p[same] == value) ++same;
  return same;
}

class TUnpacker {
 public:
  explicit TUnpacker(TExtraDecodeResult& r) : fResult(r) {}
  // Each of n bytes into the next four entries, lowest bit pair first. The
  // buffer holds whole bytes' entries, so its room is counted in bytes.
  void Copy(const uint8_t* bytes, int n) {
    const int whole = std::min(n, Room());
    uint8_t* out = fResult.entries.data() + fResult.entriesWritten;
    for (int i = 0; i < whole; ++i, out += 4) Spread(bytes[i], out);
    fResult.entriesWritten += 4 * whole;
    if (whole < n) fResult.overrun = true;
  }
  // The same byte count times over.
  void Repeat(uint8_t value, int count) {
    const int whole = std::min(count, Room());
    uint8_t* out = fResult.entries.data() + fResult.entriesWritten;
    for (int i = 0; i < whole; ++i, out += 4) Spread(value, out);
    fResult.entriesWritten += 4 * whole;
    if (whole < count) fResult.overrun = true;
  }

 private:
  int Room() const { return (kExtraEntries - fResult.entriesWritten) / 4; }
  static void Spread(uint8_t value, uint8_t* out) {
    out[0] = value & 3;
    out[1] = (value >> 2) & 3;
    out[2] = (value >> 4) & 3;
    out[3] = static_cast<uint8_t>(value >> 6);
  }
  TExtraDecodeResult& fResult;
};
}  // namespace

// --- tile words ----------------------------------------------------------------

// Three forms: SOLID alone (solid * 8), MASKED alone (8000 + 40 m) and both
// (top bit, ten bits SOLID, five bits m, m's bits 5-6 in the extra entry),
// with m = masked - 1000. The form is picked by masks rather than branches:
// a save codes every one of the 32750 cells.
TTileWord EncodeTileWord(uint16_t solid, uint16_t masked) {
  const uint32_t s = solid, m = masked - 1000u;
  const uint32_t hasMasked = 0u - ((masked + 0xFFFFu) >> 16);  // all ones when masked != 0
  const uint32_t hasSolid = 0u - ((s + 0xFFFFu) >> 16);
  const uint32_t alone = (s * 8 & ~hasMasked) | ((m * 40 + 8000) & hasMasked & ~hasSolid);
  const uint32_t both = (0x8000 | (s & 0x3FF) | ((m & 0x1F) << 10)) & hasMasked & hasSolid;
  return {static_cast<uint16_t>(alone | both), static_cast<uint8_t>((m >> 5) & 3 & hasMasked & hasSolid)};
}

void DecodeTileWord(uint16_t word, uint8_t extra, uint16_t& solid, uint16_t& masked) {
  // Only this form uses extra; for the other two its value is ignored. Word 0x9405 with extra 1
  // gives solid 5 and masked 1000 + (5 | 32) = 1037.
  if (word & 0x8000) {
    solid = word & 0x3FF;
    masked = static_cast<uint16_t>(1000 + (((word >> 10) & 0x1F) | ((extra & 3) << 5)));
  } else if (word < 8000) {
    solid = word / 8;
    masked = 0;
  } else {
    solid = 0;
    masked = static_cast<uint16_t>(1000 + (word - 8000) / 40);
  }
}

// --- extra data ----------------------------------------------------------------

std::vector<uint8_t> CompressExtraData(const std::vector<uint8_t>& extra) {
  std::vector<uint8_t> b(extra);
  b.resize(kExtraDataBytes, 0);
  std::vector<uint8_t> out;
  out.reserve(kExtraDataBytes + kExtraDataBytes / 127 + 8);
  auto repeat = [&](int count, uint8_t value) {
    out.push_back(static_cast<uint8_t>(count));
    out.push_back(value);
  };
  auto copy = [&](int from, int length) {
    out.push_back(static_cast<uint8_t>(256 - length));
    out.insert(out.end(), b.begin() + from, b.begin() + from + length);
  };

  int emitted = 0;
  int run = 1;
  uint8_t prev = b[0];
  for (int j = 1; j < kExtraDataBytes; ++j) {
    uint8_t cur = b[static_cast<size_t>(j)];
    if (cur == prev) {
      ++run;
      if (run == 3 && j - emitted > 2) {
        copy(emitted, j - emitted - 2);
        emitted = j - 2;
      }
      if (run == 127) {
        repeat(127, prev);
        emitted += 127;
        run = 0;
      }
      // Further equal bytes only lengthen the run until it reaches 127.
      if (run >= 3) {
        const int same = SameBytes(b.data() + j + 1, std::min(126 - run, kExtraDataBytes - 1 - j), cur);
        j += same;
        run += same;
      }
    } else {
      if (run == 2 && j - emitted == 2 && j + 1 < kExtraDataBytes && b[static_cast<size_t>(j + 1)] == cur) {
        repeat(2, prev);
        emitted += 2;
      }
      if (run >= 3) {
        repeat(run, prev);
        emitted += run;
      }
      if (j - emitted >= 127) {
        copy(emitted, 127);
        emitted += 127;
      }
      run = 1;
    }
    prev = cur;
  }
  if (run >= 2 && kExtraDataBytes - emitted == run) {
    repeat(run, prev);
  } else {
    while (emitted < kExtraDataBytes) {
      int length = std::min(127, kExtraDataBytes - emitted);
      copy(emitted, length);
      emitted += length;
    }
  }
  out.push_back(0);
  return out;
}

TExtraDecodeResult DecodeExtraData(TStream& stream, uint16_t packedSize) {
  TExtraDecodeResult r;
  r.entries.assign(kExtraEntries, 0);
  TUnpacker unpack(r);
  const int s = packedSize;
  // Exactly s bytes are taken from the stream; read them at once.
  std::vector<uint8_t> packed(static_cast<size_t>(s));
  stream.ReadBytes(packed.data(), s);
  int j = 0;
  while (j < s) {
    uint8_t c = packed[static_cast<size_t>(j++)];
    ++r.records;
    if (j == s) {
      r.unprocessedValue = c;
      break;
    }
    if (c >= 128) {
      r.unpackedBytes += 256 - c;
      const int n = std::min(256 - c, s - j);
      unpack.Copy(packed.data() + j, n);
      j += n;
    } else {
      r.unpackedBytes += c;
      uint8_t value = packed[static_cast<size_t>(j++)];
      if (c > 0 && j < s) unpack.Repeat(value, c);
    }
  }
  return r;
}

// --- reading -------------------------------------------------------------------

TLevelHeaderParse ParseLevelHeader(TStream& in) {
  TLevelHeaderParse parsed;
  const int64_t size = in.Size(), remembered = in.Pos();
  if (size < 65500) {
    parsed.error = "the file is shorter than 65500 bytes";
    return parsed;
  }
  in.Seek(0);
  parsed.tileOffset = in.ReadShort();
  TLevelHeader& h = parsed.header;
  h.CZoneName = ReadFixedString(in, kMapNameLength);
  h.BackdropName = ReadFixedString(in, kMapNameLength);
  h.MusicName = ReadFixedString(in, kMapNameLength);
  h.Flags = in.ReadByte();
  h.AltBackdrop = in.ReadByte();
  h.unknown2 = in.ReadShort();
  parsed.actorWords = in.ReadShort();
  if (parsed.tileOffset > size)
    parsed.error = "the tiles would start beyond the end of the file";
  else if (2 * static_cast<int64_t>(parsed.actorWords) + 45 > parsed.tileOffset)
    parsed.error = "the actor list runs into the tiles";
  if (parsed.error.empty()) {
    in.Seek(parsed.tileOffset);
    h.Width = in.ReadShort();
    h.Height = h.Width == 0 ? 0 : static_cast<uint16_t>(kMapCells / h.Width);
  }
  in.Seek(remembered);
  return parsed;
}

bool IsValidMapFile(TStream& stream) { return ParseLevelHeader(stream).error.empty(); }

std::unique_ptr<TStream> OpenLevelFile(const std::string& path) {
  if (FileType(path) != TFileType::File) return nullptr;
  return TFileStream::Open(path, TFileMode::Read);
}

bool IsValidMapFile(const std::string& path) {
  auto file = OpenLevelFile(path);
  if (!file) return false;
  bool valid = IsValidMapFile(*file);
  file->Close();
  return valid;
}

std::vector<TDuke2Actor> ReadActorRecords(TStream& in) {
  std::vector<TDuke2Actor> records;
  in.Seek(45);
  const int64_t announced = in.ReadShort() / 3;
  const int64_t n = std::min<int64_t>(announced, in.Remaining() / 6);
  // One read for the whole list: a read per field costs more than the rest.
  const std::vector<uint8_t> bytes = in.ReadVector(6 * n);
  records.resize(bytes.size() / 6);
  const uint8_t* field = bytes.data();
  for (TDuke2Actor& a : records) {
    a.ActorType = Word16(field);
    a.PosX = Word16(field + 2);
    a.PosY = Word16(field + 4);
    field += 6;
  }
  return records;
}

std::vector<TDuke2Actor> ReadActorRecords(const std::string& path) {
  auto file = TFileStream::Open(path, TFileMode::Read);
  if (!file || !IsValidMapFile(*file)) return {};
  return ReadActorRecords(*file);
}

std::shared_ptr<TDuke2Map> LoadMap(TStream& in, const std::string& path) {
  const TLevelHeaderParse parsed = ParseLevelHeader(in);
  if (!parsed.error.empty()) {
    // Callers with words of their own parse first and skip this notice.
    Notify("The file you opened is not a valid Duke Nukem II level file!", false);
    return nullptr;
  }
  return LoadMap(in, parsed, path);
}

std::shared_ptr<TDuke2Map> LoadMap(TStream& in, const TLevelHeaderParse& parsed, const std::string& path) {
  auto map = std::make_shared<TDuke2Map>();
  LogLine("reading a valid Duke Nukem II level file...");
  static_cast<TLevelHeader&>(*map) = parsed.header;
  LogNameLine("  czone: ", map->CZoneName);
  LogNameLine("  bdrop: ", map->BackdropName);
  LogNameLine("  music: ", map->MusicName);
  const uint16_t t = parsed.tileOffset;

  for (int plane = 0; plane < 3; ++plane) map->Planes[static_cast<size_t>(plane)] = EmptyPlane(plane);
  std::vector<uint16_t>& actors = map->Planes[kPlaneActors];

  if (map->Width == 0) {
    // Nothing can be placed in a level without columns.
    LogLine("  ERROR: level width is 0, the file cannot be loaded");
    return nullptr;
  }

  if (parsed.actorWords % 3 != 0) LogLine("  Improper ActorSize in " + path);
  // A damaged file may hold thousands of bad records: their lines are only
  // put together when the log is kept.
  const bool logged = LogWanted();
  for (const TDuke2Actor& a : ReadActorRecords(in)) {
    int64_t cell = static_cast<int64_t>(a.PosY) * map->Width + a.PosX;
    if (cell >= kMapCells) {
      if (logged)
        LogLine("  WARNING: ActorType " + Num(a.ActorType) + " at X=" + Num(a.PosX) + ", Y=" + Num(a.PosY) +
                " lies outside the level and is dropped");
      continue;
    }
    uint16_t& slot = actors[static_cast<size_t>(cell)];
    if (slot != kNoActor && logged)
      LogLine("  WARNING: ActorType " + Num(slot) + " at X=" + Num(a.PosX) + ", Y=" + Num(a.PosY) +
              " is overwritten by ActorType " + Num(a.ActorType));
    slot = a.ActorType;
  }
  const int64_t position = in.Pos();
  LogLine("  stream position after reading actors is: " + Num(position));
  LogLine("  tile data starts at " + Num(t) + ", giving a padding of " + Num(t - position) + " bytes.");

  const int unused = kMapCells % map->Width;
  LogLine("  unused tile data: " + Num(unused) + " tiles (" + Num(map->Width - unused) +
          " tiles \"missing\" for a complete row of tiles)");
  in.Seek(static_cast<int64_t>(t) + 2);
  // A short file reads as zeros (ReadBytes fills what is missing).
  std::vector<uint8_t> tiles(kTileBytes);
  in.ReadBytes(tiles.data(), kTileBytes);

  const uint16_t packed = in.ReadShort();
  TExtraDecodeResult extra = DecodeExtraData(in, packed);
  if (extra.unprocessedValue >= 0)
    LogLine("  unprocessed value in compressed extra data: " + Num(extra.unprocessedValue));
  if (extra.overrun) LogLine("  WARNING: extra data unpacks beyond the tile data; the rest is ignored");
  LogLine("  found extra data for " + Num(extra.entriesWritten) + " tiles");
  LogLine("  packed size: " + Num(packed) + " (consists of " + Num(extra.records) + " count bytes and " +
          Num(packed - extra.records) + " data bytes)");
  LogLine("  unpacked size: " + Num(extra.unpackedBytes));
  const int64_t expected = static_cast<int64_t>(t) + 65504 + packed;
  const int64_t after = in.Pos();
  if (after != expected) {
    LogLine("  warning: bad file position after reading extra data");
    LogLine("    file position is: " + Num(after));
    LogLine("    file position should be: " + Num(expected));
  }
  map->AttrName = ReadFixedString(in, kMapNameLength);
  map->TileName = ReadFixedString(in, kMapNameLength);
  map->MaskName = ReadFixedString(in, kMapNameLength);

  // The tile words with their extra entries, decoded in one pass as
  // DecodeTileWord does, without a branch per cell (a level is 32750 of
  // them): a combined word (top bit set) is picked by a mask.
  const uint32_t* single = SingleWordTable();
  const uint8_t* bytes = tiles.data();
  const uint8_t* entry = extra.entries.data();
  uint16_t* solid = map->Planes[kPlaneSolid].data();
  uint16_t* masked = map->Planes[kPlaneMasked].data();
  for (uint16_t* const end = solid + kMapCells; solid != end; ++solid, ++masked, ++entry, bytes += 2) {
    const uint32_t word = Word16(bytes);
    const uint32_t alone = single[(word >> 3) & 0xFFF];
    const uint32_t combined = 0u - (word >> 15);
    *solid = static_cast<uint16_t>((alone & ~combined) | (word & 0x3FF & combined));
    const uint32_t both = 1000 + ((word >> 10) & 0x1F) + ((*entry & 3u) << 5);
    *masked = static_cast<uint16_t>(((alone >> 16) & ~combined) | (both & combined));
  }
  LogLine("map loaded.");
  LogLine("");
  return map;
}

std::shared_ptr<TDuke2Map> LoadMap(const std::string& path) {
  auto file = OpenLevelFile(path);
  if (!file) return nullptr;
  auto map = LoadMap(*file, path);
  file->Close();
  return map;
}

std::shared_ptr<TDuke2Map> NewMap() {
  auto map = std::make_shared<TDuke2Map>();
  map->Width = 256;
  map->Height = static_cast<uint16_t>(kMapCells / 256);
  map->Planes[kPlaneSolid].assign(kMapCells, 0);
  map->Planes[kPlaneMasked].assign(kMapCells, 0);
  map->Planes[kPlaneActors].assign(kMapCells, kNoActor);
  return map;
}

std::shared_ptr<TDuke2Map> TDuke2Map::Clone() const { return std::make_shared<TDuke2Map>(*this); }

// --- writing -------------------------------------------------------------------

int TDuke2Map::ActorCount() const {
  int n = 0;
  for (uint16_t v : Planes[kPlaneActors])
    if (v != kNoActor) ++n;
  return n;
}

std::vector<TDuke2Actor> TDuke2Map::Actors() const {
  std::vector<TDuke2Actor> list;
  if (Width == 0) return list;
  const auto& plane = Planes[kPlaneActors];
  const uint16_t* cells = plane.data();
  const size_t n = plane.size();
  auto add = [&](size_t i) {
    if (cells[i] != kNoActor)
      list.push_back({cells[i], static_cast<uint16_t>(i % Width), static_cast<uint16_t>(i / Width)});
  };
  // Most cells hold no actor: eight of them are tested at once, and only
  // a group with an actor cell by cell.
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const uint16_t* c = cells + i;
    if ((c[0] & c[1] & c[2] & c[3] & c[4] & c[5] & c[6] & c[7]) == kNoActor) continue;
    for (size_t k = i; k < i + 8; ++k) add(k);
  }
  for (; i < n; ++i) add(i);
  return list;
}

namespace {
// actorCount: the level's actors, counted once for the check and the writer.
bool Writable(const TDuke2Map& map, size_t actorCount) {
  for (const auto& plane : map.Planes) {
    // WriteMap indexes kMapCells values in the tile planes without checking, so the sizes must be
    // right before it runs.
    if (plane.size() != static_cast<size_t>(kMapCells)) {
      LogLine("ERROR: the level has no planes and cannot be saved");
      return false;
    }
  }
  // Actors() returns an empty list at width 0, and LoadMap refuses such a file.
  if (map.Width == 0) {
    LogLine("ERROR: the level has width 0 and cannot be saved");
    return false;
  }
  const int64_t n = static_cast<int64_t>(actorCount);
  if (n > kMaxMapActors) {
    // The header's 16-bit offsets cannot describe more.
    LogLine("ERROR: the level has " + Num(n) + " actors; a level file holds at most " + Num(kMaxMapActors) +
            ", nothing was saved");
    return false;
  }
  return true;
}

// A cell's tile word into the file at word; its extra entry is returned.
uint32_t CodeCell(uint16_t solid, uint16_t masked, uint8_t* word) {
  const TTileWord w = EncodeTileWord(solid, masked);
  word[0] = static_cast<uint8_t>(w.word);
  word[1] = static_cast<uint8_t>(w.word >> 8);
  return w.extra;
}

void LogStep(const char* text) { LogText(text); }
void LogDone() { LogLine("done"); }

void WriteMap(const TDuke2Map& map, const std::vector<TDuke2Actor>& actors, TStream& target) {
  LogLine("saving Duke Nukem II level file...");
  LogStep("  converting actor plane to array of actors... ");
  LogDone();

  // The file is put together in memory, its room taken at once, and handed
  // to the target in one write: growing it piece by piece copies it over
  // and over.
  const int n = static_cast<int>(actors.size());
  TBytesStream out;
  out.Bytes().reserve(static_cast<size_t>(kHeaderSize + 6 * n + 2 + kTileBytes + 2 + kExtraDataBytes +
                                          kExtraDataBytes / 127 + 8 + 3 * kMapNameLength));
  LogStep("  writing header... ");
  out.WriteShort(static_cast<uint16_t>(kHeaderSize + 6 * n));
  WriteFixedString(out, map.CZoneName, kMapNameLength, false);
  WriteFixedString(out, map.BackdropName, kMapNameLength, false);
  WriteFixedString(out, map.MusicName, kMapNameLength, false);
  out.WriteByte(map.Flags);
  out.WriteByte(map.AltBackdrop);
  out.WriteShort(map.unknown2);
  out.WriteShort(static_cast<uint16_t>(3 * n));
  LogDone();

  LogStep("  writing actors... ");
  // Sized first and filled in place: a write per field costs more than
  // the coding itself.
  std::vector<uint8_t> list(static_cast<size_t>(6) * actors.size());
  uint8_t* field = list.data();
  auto put16 = [&field](uint16_t v) {
    *field++ = static_cast<uint8_t>(v);
    *field++ = static_cast<uint8_t>(v >> 8);
  };
  for (const TDuke2Actor& a : actors) {
    put16(a.ActorType);
    put16(a.PosX);
    put16(a.PosY);
  }
  out.WriteVector(list);
  out.WriteShort(map.Width);
  LogDone();

  LogStep("  writing tiles and collecting extra data... ");
  // Four two-bit entries to a byte, the first in the low bits.
  std::vector<uint8_t> extra(kExtraDataBytes, 0);
  std::vector<uint8_t>& bytes = out.Bytes();
  bytes.resize(bytes.size() + kTileBytes);
  uint8_t* word = bytes.data() + bytes.size() - kTileBytes;
  const uint16_t* solid = map.Planes[kPlaneSolid].data();
  const uint16_t* masked = map.Planes[kPlaneMasked].data();
  // Four cells to an extra byte, written once; the last byte has two.
  static_assert(kMapCells % 4 == 2, "the last extra byte holds two cells");
  uint8_t* joined = extra.data();
  for (int quad = 0; quad < kMapCells / 4; ++quad, solid += 4, masked += 4, word += 8)
    *joined++ = static_cast<uint8_t>(
        CodeCell(solid[0], masked[0], word) | CodeCell(solid[1], masked[1], word + 2) << 2 |
        CodeCell(solid[2], masked[2], word + 4) << 4 | CodeCell(solid[3], masked[3], word + 6) << 6);
  *joined = static_cast<uint8_t>(CodeCell(solid[0], masked[0], word) | CodeCell(solid[1], masked[1], word + 2) << 2);
  out.Seek(static_cast<int64_t>(bytes.size()));
  LogDone();

  // Joined while the tiles were written; the log keeps its steps.
  LogStep("  joining four entries in extra data into one byte... ");
  LogDone();

  LogStep("  writing RLE-compressed extra data... ");
  std::vector<uint8_t> packed = CompressExtraData(extra);
  const int s = static_cast<int>(packed.size());
  out.WriteShort(static_cast<uint16_t>(s));
  out.WriteVector(packed);
  LogDone();
  const int q = s * 10000 / kExtraDataBytes;
  LogLine("    size of compressed extra data: " + Num(s) + " bytes (" + Num(q / 100) + "." + DecDigits(q % 100, 2) +
          "% of uncompressed data size)");

  LogStep("  writing useless file names... ");
  WriteFixedString(out, map.AttrName, kMapNameLength, false);
  WriteFixedString(out, map.TileName, kMapNameLength, false);
  WriteFixedString(out, map.MaskName, kMapNameLength, false);
  target.WriteVector(out.Bytes());
  LogDone();
  LogLine("map is saved.");
  LogLine("");
}
}  // namespace

uint8_t TDuke2Map::SaveMap(TStream& target, int /*mode*/) const {
  const std::vector<TDuke2Actor> actors = Actors();
  // Checked before the first write, so a refused level leaves the target untouched.
  if (!Writable(*this, actors.size())) return kSaveNotWritable;
  WriteMap(*this, actors, target);
  // Write errors are asked for once at the end, and they share the result code kSaveCannotOpen
  // with a file that could not be opened.
  return target.WriteFailed() ? kSaveCannotOpen : kSaveOk;
}

uint8_t TDuke2Map::SaveMap(const std::string& path, int /*mode*/, std::string* why) const {
  const std::vector<TDuke2Actor> actors = Actors();
  if (!Writable(*this, actors.size())) return kSaveNotWritable;
  // Returning false from the writer reports a failed write to SaveFileAtomically, so an incomplete
  // level is not taken for a finished one.
  bool ok = SaveFileAtomically(
      path,
      [&](TStream& out) {
        WriteMap(*this, actors, out);
        return !out.WriteFailed();
      },
      why);
  return ok ? kSaveOk : kSaveCannotOpen;
}
