#include "gamedata/cmp_archive.h"

#include <algorithm>

#include "base/log.h"
#include "base/text_util.h"
#include "platform/files.h"
#include "platform/requesters.h"

std::optional<TCompFileEntry> ReadCmpEntry(TStream* stream) {
  if (!stream) return std::nullopt;
  uint8_t raw[kCmpEntrySize];
  if (stream->Read(raw, kCmpEntrySize) != kCmpEntrySize) return std::nullopt;
  TBytesStream in(raw, sizeof raw);
  TCompFileEntry entry;
  // All 12 characters, trimmed at both ends only (padding may be zeros or blanks).
  std::string name(reinterpret_cast<const char*>(raw), kCmpNameLength);
  entry.Name = Trim(name);
  in.Seek(kCmpNameLength);
  entry.Offset = in.ReadSignedInt();
  entry.Size = in.ReadSignedInt();
  return entry;
}

bool IsValidCmpFile(TStream& stream) {
  int64_t length = stream.Size();
  if (length < kCmpTestedEntries * kCmpEntrySize) return false;
  int64_t remembered = stream.Pos();
  stream.Seek(0);
  bool valid = true;
  for (int i = 0; i < kCmpTestedEntries && valid; ++i) {
    std::optional<TCompFileEntry> e = ReadCmpEntry(&stream);
    valid = e && e->Offset >= 0 && e->Size >= 0 && e->Offset <= length && e->Size <= length - e->Offset;
  }
  stream.Seek(remembered);
  return valid;
}

bool IsValidCmpFile(const std::string& path) {
  if (FileType(path) != TFileType::File) return false;
  auto file = TFileStream::Open(path, TFileMode::Read);
  if (!file) return false;
  bool valid = IsValidCmpFile(*file);
  file->Close();
  return valid;
}

std::vector<TCompFileEntry> ReadCmpDirectory(TStream& archive) {
  std::vector<TCompFileEntry> entries;
  archive.Seek(0);
  std::optional<TCompFileEntry> first = ReadCmpEntry(&archive);
  if (!first || (first->Offset == 0 && first->Size == 0)) return entries;
  int64_t count = first->Offset / kCmpEntrySize;
  entries.push_back(*first);
  for (int64_t i = 1; i < count; ++i) {
    // ReadCmpEntry stops at the end of the stream, so a huge first offset
    // cannot make the list outgrow the file.
    std::optional<TCompFileEntry> e = ReadCmpEntry(&archive);
    if (!e || (e->Offset == 0 && e->Size == 0)) break;
    entries.push_back(*e);
  }
  return entries;
}

bool IsSafeEntryName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A zero byte would end the name early on the file system (".\0x" is ".").
  return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

namespace {
void Note(std::vector<std::string>& list, const std::string& text) {
  LogLine("  " + text);
  list.push_back(text);
}
}  // namespace

int ExtractCmpFile(const std::string& archivePath, const std::string& destinationFolder, bool ask,
                   TExtractReport* report) {
  TExtractReport local;
  TExtractReport& out = report ? *report : local;
  std::string destination = destinationFolder.empty() ? ProgramDir() : destinationFolder;
  if (FileType(archivePath) != TFileType::File) return -1;
  auto archive = TFileStream::Open(archivePath, TFileMode::Read);
  if (!archive) return -1;
  std::vector<TCompFileEntry> entries = ReadCmpDirectory(*archive);
  if (ask && !Confirm("Extract all files from " + StripDir(archivePath) + " to folder " + destination +
                      "?\n\nWARNING: This might overwrite existing files without further notification!")) {
    archive->Close();
    return -1;
  }
  const std::string folder = WithTrailingSeparator(destination);
  if (!FolderWritable(destination)) {
    Note(out.failed, "cannot write into the folder " + destination);
    archive->Close();
    return 0;
  }
  const int64_t archiveSize = archive->Size();
  int written = 0;
  std::vector<std::string> taken;  // upper-cased, as the game-file lookup compares them
  std::vector<uint8_t> block(65536);
  for (const TCompFileEntry& e : entries) {
    if (e.Name.empty()) continue;  // an entry not in use: no file to write
    // A crafted name must never reach outside the destination folder.
    if (!IsSafeEntryName(e.Name)) {
      LogLine("  skipping archive entry with unsafe name \"" + e.Name + "\"");
      out.skipped.push_back("skipped unsafe entry name \"" + e.Name + "\"");
      continue;
    }
    const std::string target = folder + e.Name;
    // The archive finds the first of two names that differ only in case; a
    // second file would hide it from the case-insensitive loose lookup.
    const std::string key = UpperCase(e.Name);
    if (std::find(taken.begin(), taken.end(), key) != taken.end()) {
      Note(out.skipped, "skipped \"" + e.Name + "\": an earlier entry has the same name but for letter case");
      continue;
    }
    taken.push_back(key);
    if (IsSameFile(target, archivePath)) {
      Note(out.skipped, "skipped \"" + e.Name + "\": it would replace the archive being extracted");
      continue;
    }
    // Copy what the archive holds of the entry; never more than its size.
    int64_t size = 0;
    if (e.Offset >= 0 && e.Size > 0 && e.Offset <= archiveSize)
      size = std::min<int64_t>(e.Size, archiveSize - e.Offset);
    std::string why;
    bool ok = SaveFileAtomically(
        target,
        [&](TStream& file) {
          archive->Seek(e.Offset);
          for (int64_t left = size; left > 0;) {
            int64_t n = archive->Read(block.data(), std::min<int64_t>(left, static_cast<int64_t>(block.size())));
            if (n <= 0) return false;
            file.WriteBytes(block.data(), n);
            left -= n;
          }
          return !file.WriteFailed();
        },
        &why, TSaveLinks::Replace);
    if (ok)
      ++written;
    else
      Note(out.failed, why.empty() ? "could not write " + target : why);
  }
  archive->Close();
  return written;
}

std::string ExtractReportText(const TExtractReport& report) {
  if (report.failed.empty() && report.skipped.empty()) return "";
  // A box holds a screenful; the log has every line.
  constexpr size_t kShown = 8;
  std::string text = report.failed.empty() ? "WARNING: Some files were not extracted!\n"
                                           : "ERROR: Some files could not be extracted!\n";
  std::vector<std::string> lines = report.failed;
  lines.insert(lines.end(), report.skipped.begin(), report.skipped.end());
  for (size_t i = 0; i < lines.size() && i < kShown; ++i) text += "\n" + lines[i];
  if (lines.size() > kShown) text += "\n... and " + std::to_string(lines.size() - kShown) + " more (see the log)";
  return text;
}
