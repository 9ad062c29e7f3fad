#include "gamedata/level_file.h"

#include <algorithm>
#include <array>

#include "base/log.h"
#include "base/text_util.h"
#include "platform/files.h"
#include "platform/requesters.h"

namespace {
constexpr int kExtraEntries = 32768;  // room for every entry a full block can name
constexpr int kTileBytes = kMapCells * 2;
constexpr int kHeaderSize = 47;

std::string Num(int64_t v) { return std::to_string(v); }

// A plane as a level without tiles or actors has it. Loading copies it (one
// block copy) instead of filling every cell of a new plane one by one.
const std::vector<uint16_t>& EmptyPlane(int plane) {
  static const std::vector<uint16_t> tiles(kMapCells, 0), actors(kMapCells, kNoActor);
  return plane == kPlaneActors ? actors : tiles;
}

void LogNameLine(const char* label, const std::string& name) {
  LogLine(std::string(label) + name + " (length=" + Num(static_cast<int64_t>(name.size())) + ")");
}

class TUnpacker {
 public:
  explicit TUnpacker(TExtraDecodeResult& r) : fResult(r) {}
  // One byte into the next four entries, lowest bit pair first.
  void Unpack(uint8_t value) {
    for (int k = 0; k < 4; ++k) {
      if (fResult.entriesWritten >= kExtraEntries) {
        fResult.overrun = true;
        return;
      }
      fResult.entries[static_cast<size_t>(fResult.entriesWritten++)] = static_cast<uint8_t>((value >> (2 * k)) & 3);
    }
  }
  // Unpack(value) count times over.
  void Repeat(uint8_t value, int count) {
    const std::array<uint8_t, 4> quad = {static_cast<uint8_t>(value & 3), static_cast<uint8_t>((value >> 2) & 3),
                                         static_cast<uint8_t>((value >> 4) & 3), static_cast<uint8_t>(value >> 6)};
    const int whole = std::min(count, (kExtraEntries - fResult.entriesWritten) / 4);
    uint8_t* out = fResult.entries.data() + fResult.entriesWritten;
    for (int i = 0; i < whole; ++i) std::copy(quad.begin(), quad.end(), out + 4 * i);
    fResult.entriesWritten += 4 * whole;
    if (whole < count) Unpack(value);  // the entries that still fit, then the overrun
  }

 private:
  TExtraDecodeResult& fResult;
};
}  // namespace

// --- tile words ----------------------------------------------------------------

TTileWord EncodeTileWord(uint16_t solid, uint16_t masked) {
  if (masked == 0) return {static_cast<uint16_t>(solid * 8), 0};
  int m = static_cast<int>(masked) - 1000;
  if (solid == 0) return {static_cast<uint16_t>(m * 40 + 8000), 0};
  return {static_cast<uint16_t>(0x8000 | (solid & 0x3FF) | ((m & 0x1F) << 10)), static_cast<uint8_t>((m >> 5) & 3)};
}

void DecodeTileWord(uint16_t word, uint8_t extra, uint16_t& solid, uint16_t& masked) {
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
      while (c != 0 && j < s) {
        unpack.Unpack(packed[static_cast<size_t>(j++)]);
        c = static_cast<uint8_t>(c + 1);
      }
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
  records.reserve(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    TDuke2Actor a;
    a.ActorType = in.ReadShort();
    a.PosX = in.ReadShort();
    a.PosY = in.ReadShort();
    records.push_back(a);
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
  for (const TDuke2Actor& a : ReadActorRecords(in)) {
    int64_t cell = static_cast<int64_t>(a.PosY) * map->Width + a.PosX;
    if (cell >= kMapCells) {
      LogLine("  WARNING: ActorType " + Num(a.ActorType) + " at X=" + Num(a.PosX) + ", Y=" + Num(a.PosY) +
              " lies outside the level and is dropped");
      continue;
    }
    uint16_t& slot = actors[static_cast<size_t>(cell)];
    if (slot != kNoActor)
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

  // The tile words with their extra entries, decoded in one pass.
  std::vector<uint16_t>& solid = map->Planes[kPlaneSolid];
  std::vector<uint16_t>& masked = map->Planes[kPlaneMasked];
  for (size_t k = 0; k < static_cast<size_t>(kMapCells); ++k) {
    const uint16_t word = static_cast<uint16_t>(tiles[2 * k] | (tiles[2 * k + 1] << 8));
    DecodeTileWord(word, extra.entries[k], solid[k], masked[k]);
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
  for (size_t i = 0; i < plane.size(); ++i) {
    if (plane[i] == kNoActor) continue;
    list.push_back({plane[i], static_cast<uint16_t>(i % Width), static_cast<uint16_t>(i / Width)});
  }
  return list;
}

namespace {
// actorCount: the level's actors, counted once for the check and the writer.
bool Writable(const TDuke2Map& map, size_t actorCount) {
  for (const auto& plane : map.Planes) {
    if (plane.size() != static_cast<size_t>(kMapCells)) {
      LogLine("ERROR: the level has no planes and cannot be saved");
      return false;
    }
  }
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

void LogStep(const char* text) { LogText(text); }
void LogDone() { LogLine("done"); }

void WriteMap(const TDuke2Map& map, const std::vector<TDuke2Actor>& actors, TStream& out) {
  LogLine("saving Duke Nukem II level file...");
  LogStep("  converting actor plane to array of actors... ");
  LogDone();

  LogStep("  writing header... ");
  const int n = static_cast<int>(actors.size());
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
  // Buffers are sized first and filled in place: a push per byte costs more
  // than the coding itself.
  std::vector<uint8_t> buffer(static_cast<size_t>(6) * n);
  auto put16 = [&buffer](size_t at, uint16_t v) {
    buffer[at] = static_cast<uint8_t>(v);
    buffer[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  for (size_t i = 0; i < actors.size(); ++i) {
    put16(6 * i, actors[i].ActorType);
    put16(6 * i + 2, actors[i].PosX);
    put16(6 * i + 4, actors[i].PosY);
  }
  out.WriteVector(buffer);
  out.WriteShort(map.Width);
  LogDone();

  LogStep("  writing tiles and collecting extra data... ");
  // Four two-bit entries to a byte, the first in the low bits.
  std::vector<uint8_t> extra(kExtraDataBytes, 0);
  buffer.assign(kTileBytes, 0);
  const auto& solid = map.Planes[kPlaneSolid];
  const auto& masked = map.Planes[kPlaneMasked];
  for (size_t i = 0; i < static_cast<size_t>(kMapCells); ++i) {
    TTileWord w = EncodeTileWord(solid[i], masked[i]);
    buffer[2 * i] = static_cast<uint8_t>(w.word);
    buffer[2 * i + 1] = static_cast<uint8_t>(w.word >> 8);
    extra[i / 4] = static_cast<uint8_t>(extra[i / 4] | (w.extra << (2 * (i % 4))));
  }
  out.WriteVector(buffer);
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
  LogDone();
  LogLine("map is saved.");
  LogLine("");
}
}  // namespace

uint8_t TDuke2Map::SaveMap(TStream& target, int /*mode*/) const {
  const std::vector<TDuke2Actor> actors = Actors();
  if (!Writable(*this, actors.size())) return kSaveNotWritable;
  WriteMap(*this, actors, target);
  return target.WriteFailed() ? kSaveCannotOpen : kSaveOk;
}

uint8_t TDuke2Map::SaveMap(const std::string& path, int /*mode*/, std::string* why) const {
  const std::vector<TDuke2Actor> actors = Actors();
  if (!Writable(*this, actors.size())) return kSaveNotWritable;
  bool ok = SaveFileAtomically(
      path,
      [&](TStream& out) {
        WriteMap(*this, actors, out);
        return !out.WriteFailed();
      },
      why);
  return ok ? kSaveOk : kSaveCannotOpen;
}
