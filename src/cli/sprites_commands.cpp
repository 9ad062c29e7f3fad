// krantel-cli sprites: every frame of ACTRINFO.MNI/ACTORS.MNI as indexed PNG
// pictures, and back.
#include <cstdio>
#include <string>
#include <vector>

#include "base/report.h"
#include "cli/cli.h"
#include "gamedata/game_files.h"
#include "platform/files.h"
#include "sprites/sprite_pictures.h"
#include "sprites/sprite_set.h"

namespace {

// Loads the game folder's sprites with every box and question answered
// on the console: errors to stderr, questions answered yes (the command
// line is the user's answer).
bool LoadGameSprites(const std::string& command, const std::string& gameDir) {
  // Failure here or in LoadSprites makes both commands end with status 1 before they touch any
  // picture.
  if (!PrepareGameFolder("sprites " + command, gameDir)) return false;
  TReporter reporter;
  // command is captured by value because the reporter stays set after this function returns. The
  // import and save steps that follow can still report through it, when the caller's temporary
  // string is gone.
  reporter.ask = [command](const std::string& text, bool) {
    // rfind with position 0 can match at the very start only, which makes this a prefix test. The
    // question is still answered yes below; the warning just leaves a trace of it.
    if (text.rfind("WARNING: The ACTRINFO.MNI", 0) == 0)
      std::fprintf(stderr, "sprites %s: warning: ACTRINFO.MNI becomes larger than 131070 bytes\n", command.c_str());
    return true;
  };
  reporter.message = [command](const std::string& text, bool) {
    std::fprintf(stderr, "sprites %s: %s\n", command.c_str(), text.c_str());
  };
  // Set before LoadSprites so that whatever loading reports already goes to stderr.
  SetReporter(reporter);
  if (!LoadSprites()) {
    std::fprintf(stderr, "sprites %s: cannot read ACTRINFO.MNI and ACTORS.MNI from %s (see the log)\n", command.c_str(),
                 gameDir.c_str());
    return false;
  }
  return true;
}

// A frame that fails does not stop the export: the failures are collected in the result and listed
// afterwards, and one of them is enough for status 1 even though the other frames were written.
int Export(const std::vector<std::string>& args) {
  if (args.size() != 2) return CliUsage("sprites", "export");
  if (!LoadGameSprites("export", args[0])) return 1;
  // An existing folder is used as it is. Creating one comes after loading, so a wrong GAMEDIR does
  // not leave an empty OUTDIR behind.
  if (FileType(args[1]) != TFileType::Folder && !CreateFolder(args[1])) {
    std::fprintf(stderr, "sprites export: cannot create %s\n", args[1].c_str());
    return 1;
  }
  TSpriteExportResult result = ExportSpritePictures(*SpriteState().sprites, args[1]);
  for (const auto& name : result.undecodable)
    std::fprintf(stderr, "sprites export: SE_SpriteToImage failed! (%s)\n", name.c_str());
  for (const auto& path : result.unwritable) std::fprintf(stderr, "sprites export: cannot write %s\n", path.c_str());
  std::printf("exported %d frame%s\n", result.written, result.written == 1 ? "" : "s");
  return result.undecodable.empty() && result.unwritable.empty() ? 0 : 1;
}

int Import(const std::vector<std::string>& args) {
  if (args.size() != 2) return CliUsage("sprites", "import");
  if (FileType(args[1]) != TFileType::Folder) {
    std::fprintf(stderr, "sprites import: %s is not a folder\n", args[1].c_str());
    return 1;
  }
  if (!LoadGameSprites("import", args[0])) return 1;
  auto& state = SpriteState();
  TSpriteImportResult result = ImportSpritePictures(*state.sprites, args[1]);
  for (const auto& name : result.encodeFailures)
    std::fprintf(stderr, "sprites import: SE_ImageToSprite failed! (%s)\n", name.c_str());
  const std::string message = SpriteImportMessage(result, args[1]);
  if (result.imported == 0) {
    std::fprintf(stderr, "sprites import: %s\n", message.c_str());
    return 1;
  }
  // What was skipped, on stderr; the summary follows on stdout.
  if (!result.notes.empty() || !result.encodeFailures.empty())
    std::fprintf(stderr, "sprites import: %s\n", message.c_str());
  if (result.inexact > 0)
    std::fprintf(stderr, "sprites import: %s\n", InexactPixelsMessage(result.inexact, "game colour").c_str());
  state.spritesModified = true;
  if (result.layoutChanged) state.layoutChanged = true;
  // The save writes frames in place only into a loose ACTORS.MNI.
  const bool rewritten = state.layoutChanged || FindFileNoCase(args[0], kActorDataFile).empty();
  if (!SaveSprites()) {
    std::fprintf(stderr, "sprites import: the sprite files were not saved\n");
    return 1;
  }
  std::printf("imported %d frame%s, %d skipped, %d without a picture kept as they were\n", result.imported,
              result.imported == 1 ? "" : "s", static_cast<int>(result.notes.size() + result.encodeFailures.size()),
              result.missing);
  std::printf("saved ACTRINFO.MNI and ACTORS.MNI (%s)\n", rewritten ? "ACTORS.MNI written anew" : "frames in place");
  return result.notes.empty() && result.encodeFailures.empty() ? 0 : 1;
}

const TCliRegistrar kExport({"sprites", "export", "GAMEDIR OUTDIR", "every sprite frame as an indexed PNG",
                             "Reads ACTRINFO.MNI and ACTORS.MNI of the game folder GAMEDIR (loose files or\n"
                             "archive entries) and writes every frame of every sprite into OUTDIR as an\n"
                             "indexed PNG named S<sprite>_F<frame>.png, with the sprite's palette; indices\n"
                             "16-31 (2-3 for sprite 29) are the transparent pixels.",
                             Export});
const TCliRegistrar kImport({"sprites", "import", "GAMEDIR INDIR", "sprite frames back from indexed PNGs",
                             "Reads S<sprite>_F<frame>.png pictures from INDIR into the sprite set of\n"
                             "GAMEDIR and saves ACTRINFO.MNI and ACTORS.MNI into GAMEDIR. Pictures that are\n"
                             "missing leave their frames as they were. When every frame keeps its data\n"
                             "size the frames are written in place in the loose ACTORS.MNI; otherwise\n"
                             "ACTORS.MNI is written anew without gaps. Pictures that cannot be used (not\n"
                             "an indexed PNG, not of 8x8 tiles, an empty file, a folder or a FIFO of a\n"
                             "frame's name) are named on stderr. Exit status 1 when no frame was imported,\n"
                             "a picture was unusable, or the files could not be saved.",
                             Import});

}  // namespace
