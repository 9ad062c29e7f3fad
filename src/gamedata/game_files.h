// Game files: a loose file in the game folder wins, otherwise the entry of
// the CMP archive is copied whole into a memory stream. The archive is
// opened, tested and its directory read afresh on every lookup.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/cmp_archive.h"
#include "platform/stream.h"

struct TGameFileAccess {
  std::string gameFolder;   // ends with a separator; "" until set
  std::string archivePath;  // gameFolder + archive name when that is a valid archive, else ""
};
TGameFileAccess& GameFileAccess();
void ResetGameFileAccess();

// Sets the game folder, and the archive path when folder + archiveName
// passes the archive test. The archive name is matched without regard to
// case (an exact match first).
void SetGameFolder(const std::string& folder, const std::string& archiveName);
// The folder with the archive name the settings give ([GAME] cmp, default
// NUKEM2.CMP): what the editor and every batch command use.
void UseGameFolder(const std::string& folder);

// The directory of the current archive (see SetGameFolder); empty when there
// is none or it cannot be opened.
std::vector<TCompFileEntry> GameArchiveDirectory();

// Loose names are looked up without regard to case on case-sensitive file
// systems, an exact match first. Archive entries match trimmed and
// upper-cased, for names of at most 12 characters. Null when missing, when
// the entry is empty, or when the archive no longer passes the test.
std::unique_ptr<TStream> OpenGameFile(const std::string& name);
// Size in bytes; -1 when the file is neither loose nor in the archive.
int32_t GameFileSize(const std::string& name);

// Answers whether a game file qualifies; gets the open file (an archive
// entry's copy, or the loose file) at position 0.
using TGameFileFilter = std::function<bool(TStream&)>;
// Names of game files (archive entries not shadowed by loose files, then
// loose files with 8.3 names), sorted by character code. size -1 = any.
std::vector<std::string> ListGameFiles(const TGameFileFilter& filter, int32_t size,
                                       const std::vector<std::string>& excluded);

// The game does not tell names apart by case, so a file saved into the game
// folder under czone1.mni beside CZONE1.MNI would leave both there and the
// game (and the editor) reading the old one. For a path in the game folder:
// the existing file whose name differs from the path's only in case, as the
// folder spells it; "" when there is none or the path is elsewhere.
std::string GameFolderCaseTwin(const std::string& path);

// At most 12 characters, an extension of at most 3 and a stem of at most 8,
// no blank.
bool IsDosFileName(const std::string& name);
// Some element of names equals name, both trimmed and upper-cased.
bool NameInList(const std::string& name, const std::vector<std::string>& names);
