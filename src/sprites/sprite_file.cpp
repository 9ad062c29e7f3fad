#include "sprites/sprite_file.h"

#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "base/report.h"
#include "base/text_util.h"
#include "graphics/planar.h"
#include "platform/files.h"

namespace {

int PlanesFor(bool twoPlane) { return twoPlane ? 2 : 5; }

// The loose file's own spelling when one exists, else the name as given.
std::string LoosePath(const std::string& folder, const std::string& name) {
  std::string found = FindFileNoCase(folder, name);
  return WithTrailingSeparator(folder) + (found.empty() ? name : found);
}

}  // namespace

// Width and height are in tiles of 8 x 8 pixels. One plane of a tile takes 8 bytes, so a tile is
// 16 bytes with two planes and 40 with five; a 3 x 2 frame with five planes takes 240. Widening
// before multiplying matters because two 16-bit sides can overflow an int.
int64_t FrameDataSize(int width, int height, bool twoPlane) {
  return static_cast<int64_t>(width) * height * (twoPlane ? 16 : 40);
}

// Reports no failure itself: FRawData is simply left as it was. LoadSpriteSet finds out by
// comparing its size with the length expected.
void TDuke2ImageEntry::ReadRawData(TStream* stream, bool twoPlane) {
  if (!stream) return;
  // Going through uint32_t keeps offsets from 0x80000000 up from turning negative.
  int64_t offset = static_cast<uint32_t>(FOffset);
  if (stream->Seek(offset) != offset) return;
  int64_t size = DataSize(twoPlane);
  if (size > stream->Remaining()) return;
  std::vector<uint8_t> bytes = stream->ReadVector(size);
  if (static_cast<int64_t>(bytes.size()) == size) FRawData = std::move(bytes);
}

TDuke2ImageEntryPtr TImageInfo::Frame(int sprite, int frame) const {
  if (sprite < 0 || sprite >= static_cast<int>(FImageEntries.size())) return nullptr;
  const auto& frames = FImageEntries[static_cast<size_t>(sprite)];
  if (frame < 0 || frame >= static_cast<int>(frames.size())) return nullptr;
  return frames[static_cast<size_t>(frame)];
}

// Lays the table out afresh, counting in 16-bit words: FCount words of offsets, then per sprite 2
// words of header and 8 per frame record. Two sprites with 1 and 3 frames start at words 2 and 12,
// and the returned end is 38. FCount rules: the three vectors are cut or padded to match it.
int64_t TImageInfo::RecomputeOffsets(int64_t* lastStart) {
  int64_t position = FCount, last = 0;
  FOffsets.resize(FCount);
  FUnknowns.resize(FCount);
  FImageEntries.resize(FCount);
  for (size_t i = 0; i < FCount; ++i) {
    last = position;
    // Starts past 16 bits are refused by the caller; keep the low bits meanwhile.
    FOffsets[i] = static_cast<uint16_t>(position);
    position += 2 + 8 * static_cast<int64_t>(FImageEntries[i].size());
  }
  if (lastStart) *lastStart = last;
  return position;
}

// Reads one 16-byte record in file order, with height before width. Failed reads are not checked
// here; ReadActorInfo asks the stream once at its end.
TDuke2ImageEntryPtr ReadImageEntry(TStream& stream) {
  auto entry = std::make_shared<TDuke2ImageEntry>();
  entry->FOffX = stream.ReadSignedShort();
  entry->FOffY = stream.ReadSignedShort();
  entry->FHeight = stream.ReadShort();
  entry->FWidth = stream.ReadShort();
  entry->FOffset = stream.ReadSignedInt();
  entry->FSomething = stream.ReadSignedInt();
  return entry;
}

TImageInfoPtr ReadActorInfo(TStream& stream) {
  int64_t size = stream.Size();
  if (size < 2 || size % 2 != 0) return nullptr;
  stream.Seek(0);
  auto set = std::make_shared<TImageInfo>();
  set->FCount = stream.ReadShort();
  const size_t n = set->FCount;
  if (static_cast<int64_t>(2 * n) > size) return nullptr;  // the offset table itself
  set->FOffsets.resize(n);
  set->FUnknowns.resize(n);
  set->FImageEntries.resize(n);
  // The first word serves twice. The offset table has one word per sprite, so the first sprite's
  // block begins right behind it, at a word offset equal to the sprite count.
  if (n > 0) set->FOffsets[0] = set->FCount;
  for (size_t i = 1; i < n; ++i) set->FOffsets[i] = stream.ReadShort();
  for (size_t i = 0; i < n; ++i) {
    int64_t start = 2 * static_cast<int64_t>(set->FOffsets[i]);
    // The 4 bytes are the block's frame count and unknown word.
    if (start > size || 4 > size - start) return nullptr;
    stream.Seek(start);
    uint16_t frames = stream.ReadShort();
    set->FUnknowns[i] = stream.ReadSignedShort();
    // Checked before reserving, so a damaged frame count cannot claim more records than the file
    // has room for.
    if (kFrameRecordSize * static_cast<int64_t>(frames) > size - start - 4) return nullptr;
    auto& list = set->FImageEntries[i];
    list.reserve(frames);
    for (int f = 0; f < frames; ++f) list.push_back(ReadImageEntry(stream));
  }
  if (stream.ReadFailed()) return nullptr;
  return set;
}

// Blocks are written back to back in sprite order, whereas the offset words are copied from
// FOffsets. The two agree when FOffsets holds the layout RecomputeOffsets produces, so call that
// after changing the number of sprites or frames. Entries missing from a short vector are written
// as zeros.
std::vector<uint8_t> EncodeActorInfo(const TImageInfo& set,
                                     const std::function<uint32_t(int sprite, int frame)>& dataOffset) {
  TBytesStream out;
  const size_t n = set.FCount;
  // An empty set still says so in its first word.
  if (n == 0) out.WriteShort(0);
  for (size_t i = 0; i < n; ++i) out.WriteShort(i == 0 ? set.FCount : i < set.FOffsets.size() ? set.FOffsets[i] : 0);
  for (size_t i = 0; i < n; ++i) {
    const auto* frames = i < set.FImageEntries.size() ? &set.FImageEntries[i] : nullptr;
    size_t count = frames ? frames->size() : 0;
    out.WriteShort(static_cast<uint16_t>(count));
    out.WriteShort(static_cast<uint16_t>(i < set.FUnknowns.size() ? set.FUnknowns[i] : 0));
    for (size_t f = 0; f < count; ++f) {
      const TDuke2ImageEntry& e = *(*frames)[f];
      out.WriteShort(static_cast<uint16_t>(e.FOffX));
      out.WriteShort(static_cast<uint16_t>(e.FOffY));
      out.WriteShort(e.FHeight);
      out.WriteShort(e.FWidth);
      out.WriteInt(dataOffset(static_cast<int>(i), static_cast<int>(f)));
      out.WriteInt(static_cast<uint32_t>(e.FSomething));
    }
  }
  return std::move(out.Bytes());
}

TIndexedImagePtr SE_SpriteToImage(const TDuke2ImageEntryPtr& entry, const TColorTable& palette, bool twoPlane) {
  if (!entry || entry->FRawData.empty()) return nullptr;
  return DecodeTiles(entry->FRawData, PlanesFor(twoPlane), entry->FWidth, entry->FHeight, true, palette);
}

TDuke2ImageEntryPtr SE_ImageToSprite(const TIndexedImagePtr& image, bool twoPlane) {
  if (!image || image->fWidth <= 0 || image->fHeight <= 0) return nullptr;
  // Sizes are stored in whole tiles, so a 320 x 200 image becomes 40 x 25 while a width of 321 is
  // refused.
  if (image->fWidth % 8 != 0 || image->fHeight % 8 != 0) return nullptr;
  if (image->fWidth / 8 > 0xFFFF || image->fHeight / 8 > 0xFFFF) return nullptr;
  auto entry = std::make_shared<TDuke2ImageEntry>();
  entry->FWidth = static_cast<uint16_t>(image->fWidth / 8);
  entry->FHeight = static_cast<uint16_t>(image->fHeight / 8);
  entry->FRawData = EncodeTiles(*image, PlanesFor(twoPlane), true);
  if (static_cast<int64_t>(entry->FRawData.size()) != entry->DataSize(twoPlane)) return nullptr;
  return entry;
}

// Gaps, overlaps and unused trailing bytes are only logged, but a single frame that is cut off or
// unreadable rejects the whole set.
TImageInfoPtr LoadSpriteSet(TStream* infoStream, TStream* data) {
  LogText(std::string("Reading ") + kActorInfoFile + " ... ");
  TImageInfoPtr set = infoStream ? ReadActorInfo(*infoStream) : nullptr;
  LogLine(set ? "OK" : "ERROR");
  if (!set) return nullptr;

  LogText(std::string("Opening ") + kActorDataFile + " ... ");
  if (!data) {
    LogLine("ERROR");
    // The table loaded: the user is told which of the two files is missing.
    ReportMessage("ERROR: could not read ACTORS.MNI", true);
    return nullptr;
  }
  LogLine("OK");
  LogLine("Reading data ... ");

  const int64_t size = data->Size();
  // End of the previous frame's data, in table order. If it is 240 and the next frame starts at
  // 256, a gap of 16 bytes is reported; a start at 200 is an overlap of 40.
  int64_t position = 0;
  for (size_t s = 0; s < set->FImageEntries.size(); ++s) {
    // The plane count depends on the sprite's index alone, so moving a sprite to another index can
    // change how long its frames are taken to be.
    const bool twoPlane = IsTwoPlaneSprite(static_cast<int>(s));
    for (size_t f = 0; f < set->FImageEntries[s].size(); ++f) {
      TDuke2ImageEntry& entry = *set->FImageEntries[s][f];
      const int64_t offset = static_cast<uint32_t>(entry.FOffset);
      const std::string where = "Image data for Sprite #" + std::to_string(s) + ", Frame #" + std::to_string(f);
      const std::string at = " (at offset 0x" + HexDigits(static_cast<uint64_t>(offset), 8) + ").";
      if (offset > position)
        LogLine("  Warning: " + where + " starts " + std::to_string(offset - position) +
                " bytes after previous image data" + at +
                " The bytes in between may be lost when a new Sprite file is written!");
      else if (offset < position)
        LogLine("  Warning: " + where + " starts " + std::to_string(position - offset) +
                " bytes before the end of previous image data" + at +
                " The overlapping bytes in between may be duplicated when a new Sprite file is written!");
      // A frame must lie wholly inside the file: a set with a cut frame
      // would be saved back with data that was never there.
      const int64_t length = entry.DataSize(twoPlane);
      if (offset > size || length > size - offset) {
        LogLine("ERROR: " + where + " runs past the end of ACTORS.MNI" + at);
        return nullptr;
      }
      entry.ReadRawData(data, twoPlane);
      if (static_cast<int64_t>(entry.FRawData.size()) != length) {
        LogLine("ERROR: " + where + " could not be read" + at);
        return nullptr;
      }
      position = offset + length;
    }
  }
  if (position < size)
    LogLine("  Warning: " + std::to_string(size - position) +
            " unused bytes at the end of ACTORS.MNI. These bytes may be lost when a new Sprite file is written!");
  LogLine("done.");
  return set;
}

namespace {

using TFrameOffsets = std::vector<std::vector<uint32_t>>;

// Both files' bytes for the two write modes, and the data offset each frame
// got; false when ACTORS.MNI cannot be had.
bool BuildSpriteFiles(const TImageInfo& set, bool layoutChanged, const std::string& dataPath,
                      std::vector<uint8_t>& info, std::vector<uint8_t>& data, TFrameOffsets& offsets) {
  // Indexed by sprite and frame just like FImageEntries; the table encoder and WriteSpriteFiles
  // both look frames up in it.
  offsets.assign(set.FImageEntries.size(), {});
  if (layoutChanged) {
    // Frames follow each other from offset 0, without gaps.
    data.clear();
    for (size_t s = 0; s < set.FImageEntries.size(); ++s)
      for (const auto& entry : set.FImageEntries[s]) {
        // Taken before the bytes are appended, so two frames of 240 bytes get offsets 0 and 240.
        offsets[s].push_back(static_cast<uint32_t>(data.size()));
        data.insert(data.end(), entry->FRawData.begin(), entry->FRawData.end());
      }
  } else {
    // Each frame back at its own offset; the bytes around it stay.
    if (FileType(dataPath) != TFileType::File || !ReadFileBytes(dataPath, data)) return false;
    for (size_t s = 0; s < set.FImageEntries.size(); ++s)
      for (const auto& entry : set.FImageEntries[s]) {
        // Must come before the cast, which would turn a negative offset into a huge position.
        if (entry->FOffset < 0) return false;
        size_t at = static_cast<size_t>(entry->FOffset);
        size_t end = at + entry->FRawData.size();
        // A frame reaching past the present end grows the data, with zeros filling any gap. Where
        // frames overlap, the later one's bytes win.
        if (end > data.size()) data.resize(end, 0);
        std::copy(entry->FRawData.begin(), entry->FRawData.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
        offsets[s].push_back(static_cast<uint32_t>(entry->FOffset));
      }
  }
  // Offsets come from the local list because the entries keep their old FOffset until a save has
  // succeeded.
  info = EncodeActorInfo(set, [&](int s, int f) { return offsets[static_cast<size_t>(s)][static_cast<size_t>(f)]; });
  return true;
}

bool WriteBytes(TStream& stream, const std::vector<uint8_t>& bytes) {
  stream.WriteVector(bytes);
  return !stream.WriteFailed();
}

}  // namespace

// When this fails, the set is unchanged and can be saved again.
TSpriteWrite WriteSpriteFiles(TImageInfo& set, bool layoutChanged, const std::string& folder, std::string* why) {
  const std::string infoPath = LoosePath(folder, kActorInfoFile);
  const std::string dataPath = LoosePath(folder, kActorDataFile);
  std::vector<uint8_t> info, data;
  TFrameOffsets offsets;
  if (!BuildSpriteFiles(set, layoutChanged, dataPath, info, data, offsets)) return TSpriteWrite::DataFailed;

  // One save for both files, so the table never points into data of
  // another layout.
  int failed = -1;
  // The order of this list matters: index 1 is the table, and any other value of failed, including
  // the initial -1, is reported as DataFailed.
  if (!SaveFilesAtomically({{dataPath, [&](TStream& out) { return WriteBytes(out, data); }},
                            {infoPath, [&](TStream& out) { return WriteBytes(out, info); }}},
                           why, &failed))
    return failed == 1 ? TSpriteWrite::TableFailed : TSpriteWrite::DataFailed;
  // The frames now lie where the new table says. A later in-place save
  // writes each frame at its FOffset, so stale offsets (or the 0 of a new
  // frame) would overwrite other frames' data.
  for (size_t s = 0; s < set.FImageEntries.size(); ++s)
    for (size_t f = 0; f < set.FImageEntries[s].size(); ++f)
      set.FImageEntries[s][f]->FOffset = static_cast<int32_t>(offsets[s][f]);
  return TSpriteWrite::Ok;
}

// Builds both files in memory. FOffsets is rewritten even when the set is refused, but the frames'
// own FOffset values stay as they were.
bool PackSpriteFiles(TImageInfo& set, std::vector<uint8_t>& info, std::vector<uint8_t>& data) {
  int64_t lastStart = 0;
  set.RecomputeOffsets(&lastStart);
  // Only the starts of sprites are stored as 16-bit words, so the last start has to fit while the
  // end of the table may lie beyond.
  if (lastStart >= kMaxTableWords) return false;
  TFrameOffsets offsets;
  return BuildSpriteFiles(set, true, "", info, data, offsets);
}
