#include "gamedata/game_files.h"

#include <algorithm>
#include <set>

#include "base/settings.h"
#include "base/text_util.h"
#include "gamedata/cmp_archive.h"
#include "gamedata/memory_stream.h"
#include "platform/files.h"
#include "platform/requesters.h"

namespace {
std::string Key(const std::string& name) { return UpperCase(Trim(name)); }

// The loose file's name as the folder spells it, or "" when there is no
// plain file of that name.
std::string LooseName(const std::string& name) {
  const std::string& folder = GameFileAccess().gameFolder;
  std::string found = FindFileNoCase(folder, name);
  // A subfolder of that name gives "" as well, so it does not hide an archive entry.
  if (found.empty() || FileType(folder + found) != TFileType::File) return "";
  return found;
}

// The result points into entries, so the caller must keep that vector alive and unchanged while
// using it. The first match wins.
const TCompFileEntry* FindEntry(const std::vector<TCompFileEntry>& entries, const std::string& name) {
  std::string key = Key(name);
  if (key.empty()) return nullptr;  // empty entries are never files
  for (const TCompFileEntry& e : entries)
    if (UpperCase(e.Name) == key) return &e;
  return nullptr;
}
}  // namespace

TGameFileAccess& GameFileAccess() {
  // One object for the whole program, created at the first call; callers get a reference and can
  // change it in place.
  static TGameFileAccess state;
  return state;
}

void ResetGameFileAccess() {
  GameFileAccess() = TGameFileAccess();
  SetRequesterStartFolder("");
}

void SetGameFolder(const std::string& folder, const std::string& archiveName) {
  TGameFileAccess& s = GameFileAccess();
  s.gameFolder = folder.empty() ? folder : WithTrailingSeparator(folder);
  std::string name = FindFileNoCase(s.gameFolder, archiveName);
  if (name.empty()) name = archiveName;
  s.archivePath = IsValidCmpFile(s.gameFolder + name) ? s.gameFolder + name : "";
  SetRequesterStartFolder(s.gameFolder);
}

std::unique_ptr<TStream> OpenGameFile(const std::string& name) {
  const TGameFileAccess& s = GameFileAccess();
  std::string loose = LooseName(name);
  if (!loose.empty()) return TFileStream::Open(s.gameFolder + loose, TFileMode::Read);
  if (s.archivePath.empty() || name.size() > static_cast<size_t>(kCmpNameLength)) return nullptr;
  if (FileType(s.archivePath) != TFileType::File) return nullptr;
  auto archive = TFileStream::Open(s.archivePath, TFileMode::Read);
  if (!archive) return nullptr;
  std::unique_ptr<TStream> result;
  // Tested again on the open stream, because the file may have changed since SetGameFolder
  // accepted it.
  if (IsValidCmpFile(*archive)) {
    std::vector<TCompFileEntry> entries = ReadCmpDirectory(*archive);
    // The entry's bytes are copied into a stream of their own, so the result stays usable once the
    // archive is closed.
    if (const TCompFileEntry* e = FindEntry(entries, name))
      result = CreateMemoryStreamFrom(*archive, e->Offset, e->Size);
  }
  archive->Close();
  return result;
}

std::vector<TCompFileEntry> GameArchiveDirectory() {
  const std::string& path = GameFileAccess().archivePath;
  if (path.empty() || FileType(path) != TFileType::File) return {};
  auto file = TFileStream::Open(path, TFileMode::Read);
  if (!file) return {};
  std::vector<TCompFileEntry> entries = ReadCmpDirectory(*file);
  file->Close();
  return entries;
}

// An empty archive entry gives 0 here while OpenGameFile returns null for it, so a size of 0 does
// not promise a stream.
int32_t GameFileSize(const std::string& name) {
  std::string loose = LooseName(name);
  if (!loose.empty()) return static_cast<int32_t>(FileSize(GameFileAccess().gameFolder + loose));
  std::vector<TCompFileEntry> entries = GameArchiveDirectory();
  if (const TCompFileEntry* e = FindEntry(entries, name)) return e->Size;
  return -1;
}

std::vector<std::string> ListGameFiles(const TGameFileFilter& filter, int32_t size,
                                       const std::vector<std::string>& excluded) {
  const TGameFileAccess& s = GameFileAccess();
  std::vector<std::string> names;

  // The folder is listed once; a loose file shadows the entry of the same
  // name whatever its case.
  std::vector<std::string> folderNames = ListFolder(s.gameFolder);
  std::set<std::string> looseKeys;
  for (const std::string& n : folderNames)
    if (FileType(s.gameFolder + n) == TFileType::File) looseKeys.insert(UpperCase(n));

  if (!s.archivePath.empty()) {
    for (const TCompFileEntry& e : GameArchiveDirectory()) {
      if (e.Name.empty() || looseKeys.count(UpperCase(e.Name)) || NameInList(e.Name, excluded)) continue;
      // The filter runs before the size test and so also sees entries of other sizes. An entry
      // that yields no stream is dropped here, but only when a filter is given.
      if (filter) {
        auto stream = CreateMemoryStreamFrom(s.archivePath, e.Offset, e.Size);
        if (!stream || !filter(*stream)) continue;
      }
      if (size != -1 && e.Size != size) continue;
      names.push_back(e.Name);
    }
  }

  for (const std::string& n : folderNames) {
    std::string path = s.gameFolder + n;
    if (FileType(path) != TFileType::File || !IsDosFileName(n) || NameInList(n, excluded)) continue;
    if (filter) {
      auto stream = TFileStream::Open(path, TFileMode::Read);
      if (!stream || !filter(*stream)) continue;
    }
    if (size != -1 && FileSize(path) != size) continue;
    names.push_back(n);
  }

  // Entries and loose files were gathered as two groups; sorting merges them into one order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string GameFolderCaseTwin(const std::string& path) {
  const std::string& folder = GameFileAccess().gameFolder;
  const std::string name = StripDir(path), dir = ExtractDir(path);
  // Where the file system ignores case itself, the name is that file already.
  if (kNamesIgnoreCase || folder.empty() || name.empty() || dir.empty() ||
      !IsSameFile(WithTrailingSeparator(dir), folder))
    return "";
  for (const std::string& entry : ListFolder(folder))
    if (entry != name && UpperCase(entry) == UpperCase(name)) return folder + entry;
  return "";
}

bool IsDosFileName(const std::string& name) {
  if (name.size() > 12 || name.find(' ') != std::string::npos) return false;
  // The last dot splits the name: "L1.MNI" has its dot at 2, so the stem is 2 long and the
  // extension 6 - 2 - 1 = 3. Without a dot the whole name is the stem and may have 8 characters at
  // most.
  size_t dot = name.rfind('.');
  size_t stem = dot == std::string::npos ? name.size() : dot;
  size_t ext = dot == std::string::npos ? 0 : name.size() - dot - 1;
  return ext <= 3 && stem <= 8;
}

bool NameInList(const std::string& name, const std::vector<std::string>& names) {
  std::string key = Key(name);
  for (const std::string& n : names)
    if (Key(n) == key) return true;
  return false;
}

void UseGameFolder(const std::string& folder) {
  SetGameFolder(WithTrailingSeparator(folder), Settings().GetString("GAME", "cmp", "NUKEM2.CMP"));
}
