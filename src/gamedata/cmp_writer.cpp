#include "gamedata/cmp_writer.h"

#include <algorithm>
#include <set>

#include "base/text_util.h"
#include "gamedata/cmp_archive.h"
#include "gamedata/memory_stream.h"
#include "platform/files.h"

bool CanStoreInCmp(const std::vector<TCmpFile>& files) {
  std::set<std::string> seen;
  for (const TCmpFile& f : files) {
    if (f.Name.empty() || f.Name.size() > static_cast<size_t>(kCmpNameLength)) return false;
    // The reader trims codes 0..32 at both ends: such a name would not come back.
    if (Trim(f.Name) != f.Name || !IsSafeEntryName(f.Name)) return false;
    // Names are compared in capitals, so "a.mni" after "A.MNI" is a duplicate and refuses the
    // list.
    if (!seen.insert(UpperCase(f.Name)).second) return false;
  }
  return true;
}

std::vector<uint8_t> EncodeCmpArchive(const std::vector<TCmpFile>& files, int directoryEntries) {
  if (!CanStoreInCmp(files)) return {};
  // One more entry than files for the end marker, and never fewer than the
  // validity test reads.
  int64_t entries = std::max<int64_t>({directoryEntries, kCmpTestedEntries, int64_t(files.size()) + 1});
  // Summed in 64 bits so the check below sees the true total; the reader holds offsets and sizes
  // as signed 32-bit values.
  int64_t total = entries * kCmpEntrySize;
  for (const TCmpFile& f : files) total += static_cast<int64_t>(f.Data.size());
  if (total > INT32_MAX) return {};

  TBytesStream out;
  // Data starts right after the directory, and the reader takes the directory's size from this
  // first offset. With 200 entries it is 200 * 20 = 4000, so files of 10 and 5 bytes get offsets
  // 4000 and 4010.
  int64_t offset = entries * kCmpEntrySize;
  auto writeEntry = [&](const std::string& name, int64_t entryOffset, int64_t size) {
    std::string field = name;
    // A name of 12 characters fills the field and leaves no zero byte after it.
    field.resize(kCmpNameLength, '\0');
    out.Write(field.data(), kCmpNameLength);
    out.WriteInt(static_cast<uint32_t>(entryOffset));
    out.WriteInt(static_cast<uint32_t>(size));
  };
  for (const TCmpFile& f : files) {
    writeEntry(f.Name, offset, static_cast<int64_t>(f.Data.size()));
    offset += static_cast<int64_t>(f.Data.size());
  }
  writeEntry(std::to_string(files.size()), 0, 0);
  for (int64_t i = int64_t(files.size()) + 1; i < entries; ++i) writeEntry("", 0, 0);
  for (const TCmpFile& f : files) out.WriteVector(f.Data);
  return std::move(out.Bytes());
}

bool SaveCmpArchive(const std::string& path, const std::vector<TCmpFile>& files, int directoryEntries) {
  std::vector<uint8_t> bytes = EncodeCmpArchive(files, directoryEntries);
  // A successful encoding holds at least the 4000 directory bytes, so an empty result can only
  // mean refusal.
  if (bytes.empty()) return false;
  return SaveFileAtomically(
      path, [&](TStream& s) { return s.Write(bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size()); });
}

bool CollectCmpFiles(const std::string& folder, std::vector<TCmpFile>& files, std::vector<std::string>& refused,
                     std::vector<std::string>* skipped, const std::string& archivePath) {
  if (FileType(folder) != TFileType::Folder) return false;
  const std::string dir = WithTrailingSeparator(folder);
  // The order of the entries is that of the names they get.
  std::vector<std::pair<std::string, std::string>> names;  // capitals, as listed
  for (const std::string& name : ListFolder(folder)) names.emplace_back(UpperCase(name), name);
  std::sort(names.begin(), names.end());
  const std::string archiveName = UpperCase(StripDir(archivePath));
  auto skip = [&](const std::string& name, const char* why) {
    if (skipped) skipped->push_back(name + ": " + why);
  };
  std::set<std::string> seen;
  for (const auto& [entry, name] : names) {
    const std::string path = dir + name;
    // Checked before the kind of file: a link out of the folder is refused
    // whatever it names.
    if (LinkLeavesFolder(path, folder)) {
      skip(name, "a symbolic link out of the folder");
      continue;
    }
    const TFileType type = FileType(path);
    if (type == TFileType::Folder) {
      skip(name, "a folder");
      continue;
    }
    if (type != TFileType::File) {
      skip(name, IsSpecialFile(path) ? "not a regular file (a FIFO or a device)" : "cannot be read");
      continue;
    }
    // The archive being written, or an older one of its name, would nest
    // one archive in the next at every repack.
    if (!archivePath.empty() &&
        (IsSameFile(path, archivePath) || IsSameFile(archivePath, path) || entry == archiveName)) {
      skip(name, "the archive itself");
      continue;
    }
    if (entry.size() > static_cast<size_t>(kCmpNameLength)) {
      refused.push_back(name + ": longer than 12 characters");
      continue;
    }
    if (Trim(entry) != entry || !IsSafeEntryName(entry)) {
      refused.push_back(name + ": not a name the archive can hold");
      continue;
    }
    if (!seen.insert(entry).second) {
      refused.push_back(name + ": another file has this name in capitals");
      continue;
    }
    TCmpFile file{entry, {}};
    if (!ReadFileBytes(path, file.Data)) return false;
    files.push_back(std::move(file));
  }
  return true;
}

bool ReadCmpFiles(const std::string& archivePath, std::vector<TCmpFile>& files) {
  if (!IsValidCmpFile(archivePath)) return false;
  auto archive = TFileStream::Open(archivePath, TFileMode::Read);
  if (!archive) return false;
  for (const TCompFileEntry& e : ReadCmpDirectory(*archive)) {
    if (e.Name.empty()) continue;
    // A null stream below counts as failure, so a file of size 0 is added here without asking for
    // one.
    if (e.Size == 0) {
      files.push_back({e.Name, {}});
      continue;
    }
    auto data = CreateMemoryStreamFrom(*archive, e.Offset, e.Size);
    if (!data) return false;
    files.push_back({e.Name, data->ReadVector(e.Size)});
  }
  return true;
}

void ReplaceCmpFiles(std::vector<TCmpFile>& archive, const std::vector<TCmpFile>& files) {
  for (const TCmpFile& f : files) {
    auto same = std::find_if(archive.begin(), archive.end(),
                             [&](const TCmpFile& a) { return UpperCase(a.Name) == UpperCase(f.Name); });
    if (same != archive.end())
      same->Data = f.Data;
    else
      archive.push_back(f);
  }
}

std::vector<std::string> CmpOverflow(const std::vector<TCmpFile>& files, int directoryEntries) {
  std::vector<std::string> names;
  // One entry stays for the end marker: 200 entries leave room for 199 files, and names from index
  // 199 on are returned.
  const size_t room = directoryEntries > 0 ? static_cast<size_t>(directoryEntries - 1) : 0;
  for (size_t i = room; i < files.size(); ++i) names.push_back(files[i].Name);
  return names;
}
