#include "demo/demo_game.h"

#include <algorithm>

#include "base/text_util.h"
#include "demo/demo_graphics.h"
#include "demo/demo_level.h"
#include "demo/demo_sound.h"
#include "demo/demo_sprites.h"
#include "demo/demo_texts.h"
#include "gamedata/cmp_writer.h"
#include "platform/files.h"

bool WriteDemoGame(const std::string& folderIn, std::string& error) {
  if (folderIn.empty()) {
    error = "no folder given";
    return false;
  }
  std::string folder = WithTrailingSeparator(folderIn);
  if (FileType(folderIn) == TFileType::None && !CreateFolder(folderIn)) {
    error = "cannot create the folder " + folderIn;
    return false;
  }
  if (FileType(folderIn) != TFileType::Folder) {
    error = folderIn + " is not a folder";
    return false;
  }

  std::vector<TDemoFile> files;
  for (auto part : {MakeDemoGraphics, MakeDemoSprites, MakeDemoLevel, MakeDemoMusic, MakeDemoSounds, MakeDemoTexts}) {
    std::vector<TDemoFile> made = part();
    if (made.empty()) {
      error = "a demo file could not be made";
      return false;
    }
    for (TDemoFile& f : made) files.push_back(std::move(f));
  }

  // Never overwrite what is there: the folder may be someone's game.
  for (const std::string& existing : ListFolder(folder)) {
    std::string upper = UpperCase(existing);
    if (upper == "NUKEM2.CMP" ||
        std::any_of(files.begin(), files.end(), [&](const TDemoFile& f) { return UpperCase(f.name) == upper; })) {
      error = folder + " already holds " + existing + "; give an empty or new folder";
      return false;
    }
  }

  std::vector<TCmpFile> archived;
  for (const TDemoFile& f : files)
    if (f.inArchive) archived.push_back({f.name, f.bytes});
  if (!SaveCmpArchive(folder + "NUKEM2.CMP", archived)) {
    error = "cannot write " + folder + "NUKEM2.CMP";
    return false;
  }
  // Loose beside the archive as well, as a modder's folder looks after
  // extraction: the level can be opened from the folder and saved in place.
  for (const TDemoFile& f : files) {
    bool ok = SaveFileAtomically(folder + f.name, [&](TStream& s) {
      return s.Write(f.bytes.data(), int64_t(f.bytes.size())) == int64_t(f.bytes.size());
    });
    if (!ok) {
      error = "cannot write " + folder + f.name;
      return false;
    }
  }
  return true;
}
