// krantel-cli level info / level resave.
#include <cstdio>

#include "base/glyphs.h"
#include "cli/cli.h"
#include "gamedata/game_files.h"
#include "gamedata/level_file.h"
#include "graphics/czone.h"
#include "leveleditor/level_graphics.h"
#include "leveleditor/level_scan.h"
#include "leveleditor/mapshot.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/script.h"
#include "sprites/actor_images.h"
#include "sprites/sprite_set.h"

std::shared_ptr<TDuke2Map> LoadCliLevel(const std::string& path) {
  if (FileType(path) != TFileType::File) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    return nullptr;
  }
  auto file = OpenLevelFile(path);
  const TLevelHeaderParse header = file ? ParseLevelHeader(*file) : TLevelHeaderParse{};
  // Told here, in the console's words, instead of the reader's notice.
  if (!file || !header.error.empty()) {
    std::fprintf(stderr, "%s is not a valid Duke Nukem II level file\n", path.c_str());
    return nullptr;
  }
  auto map = LoadMap(*file, header, path);
  file->Close();
  if (!map) std::fprintf(stderr, "%s cannot be loaded (see --log)\n", path.c_str());
  return map;
}

bool SaveCliLevel(const TDuke2Map& level, const std::string& path, const std::string& prefix) {
  std::string why;
  const uint8_t result = level.SaveMap(path, 0, &why);
  if (result == kSaveNotWritable) {
    std::fprintf(stderr, "%sthe level cannot be written (more than %d actors)\n", prefix.c_str(), kMaxMapActors);
    return false;
  }
  if (result != kSaveOk) {
    std::fprintf(stderr, "%scannot write %s: %s\n", prefix.c_str(), path.c_str(), why.c_str());
    return false;
  }
  return true;
}

namespace {

// The length makes trailing blanks visible, and an empty name shows up as length 0.
void PrintName(const char* key, const std::string& name) {
  std::printf("%s: %s\n%s length: %zu\n", key, name.c_str(), key, name.size());
}

int RunInfo(const std::vector<std::string>& args) {
  if (args.size() != 1) return CliUsage("level", "info");
  auto map = LoadCliLevel(args[0]);
  if (!map) return 1;
  PrintName("czone", map->CZoneName);
  PrintName("backdrop", map->BackdropName);
  PrintName("music", map->MusicName);
  PrintName("attr name", map->AttrName);
  PrintName("tile name", map->TileName);
  PrintName("mask name", map->MaskName);
  std::printf("flags: %d\n", map->Flags);
  std::printf("scrolling type: %d\n", map->Flags & 0x1F);
  std::printf("earthquake: %s\n", (map->Flags & kEarthquakeFlag) ? "yes" : "no");
  std::printf("backdrop switching: %d\n", map->Flags >> 6);
  std::printf("alternative backdrop: %d\n", map->AltBackdrop);
  std::printf("unknown2: %d\n", map->unknown2);
  std::printf("width: %d\n", map->Width);
  std::printf("height: %d\n", map->Height);
  std::printf("actor count: %d\n", map->ActorCount());
  return 0;
}

int RunResave(const std::vector<std::string>& args) {
  if (args.size() != 2) return CliUsage("level", "resave");
  auto map = LoadCliLevel(args[0]);
  if (!map) return 1;
  return SaveCliLevel(*map, args[1], "") ? 0 : 1;
}

int RunScan(std::vector<std::string> args) {
  const bool strict = TakeFlag(args, "--strict");
  std::string game;
  if (!TakeOption(args, "--game", game) || game.empty() || args.size() != 1) return CliUsage("level", "scan");
  if (!PrepareGameFolder("level scan", game)) return 1;
  auto map = LoadCliLevel(args[0]);
  if (!map) return 1;
  TCZonePtr tileset;
  if (auto stream = OpenGameFile(map->CZoneName)) tileset = LoadCZone(*stream);
  if (!tileset)
    std::fprintf(stderr, "level scan: tileset %s not found in %s; tile attributes read as 0\n", map->CZoneName.c_str(),
                 game.c_str());
  // The file as the game reads it: its records in their own order.
  const std::vector<TDuke2Actor> records = ReadActorRecords(args[0]);
  const TLevelScanReport report = ScanLevel(*map, tileset.get(), args[0], &records);
  for (size_t i = 0; i < report.lines.size(); ++i) {
    // The listing's hint on F2 is for the editor's edit mode.
    if (i == kScanHintLine || i == kScanHintLine + 1) continue;
    std::printf("%s\n", report.lines[i].c_str());
  }
  return report.errors > 0 || (strict && !report.notes.empty()) ? 1 : 0;
}

int RunMapshot(std::vector<std::string> args) {
  std::string game;
  const bool noActors = TakeFlag(args, "--no-actors");
  if (!TakeOption(args, "--game", game) || game.empty() || args.size() != 2) return CliUsage("level", "mapshot");
  if (!PrepareGameFolder("level mapshot", game)) return 1;
  auto map = LoadCliLevel(args[0]);
  if (!map) return 1;
  // The picture is drawn the way the editor draws it, on a screen that is
  // never shown.
  bool loaded = false, saved = false, noSprites = false;
  TScript none;
  TScriptOptions options;
  options.maxFrames = 100;
  RunScripted(
      none,
      [&] {
        if (!OpenGraphics(640, 480, 0, 60)) return;
        TLevelGraphics graphics = LoadLevelGraphics(*map);
        if (!graphics.tileImage) return;
        LoadGlyphImages();
        // A picture without its actors is not what was asked for, unless it is.
        if (!noActors && !LoadLevelEditorSprites()) {
          noSprites = true;
          CloseGraphics();
          return;
        }
        loaded = true;
        saved = SaveMapshot(*map, *graphics.tileImage, args[1]);
        CloseGraphics();
      },
      options);
  if (noSprites) {
    std::fprintf(stderr,
                 "level mapshot: the sprite files %s and %s in %s cannot be read; --no-actors draws the level "
                 "without its actors\n",
                 kActorInfoFile, kActorDataFile, game.c_str());
    return 1;
  }
  if (!saved) {
    std::fprintf(
        stderr, "level mapshot: %s\n",
        loaded ? ("cannot write " + args[1]).c_str() : "the level or its graphics could not be loaded (see the log)");
    return 1;
  }
  return 0;
}

TCliRegistrar infoReg({"level", "info", "LEVEL", "names, flags, size, actor count, as \"key: value\" lines",
                       "Reads the level file and prints its names (with their lengths), the flags\n"
                       "split into scrolling type, earthquake and backdrop switching, the\n"
                       "alternative backdrop, unknown2, width, height and the number of actors.",
                       RunInfo});
TCliRegistrar resaveReg({"level", "resave", "IN OUT", "read and write a level",
                         "Reads the level IN and writes it to OUT in the game's format (through a\n"
                         "temporary file, so a failed write leaves OUT as it was).",
                         RunResave});
TCliRegistrar mapshotReg({"level", "mapshot", "LEVEL OUT.png --game DIR [--no-actors]",
                          "a PNG picture of the whole level",
                          "Draws every tile and actor of the level with the tileset and sprites of the game\n"
                          "folder DIR, one pixel per level pixel, and saves it as OUT.png. When the sprite\n"
                          "files (ACTRINFO.MNI, ACTORS.MNI) cannot be read it writes nothing and exits 1;\n"
                          "--no-actors draws the tiles alone, without reading them.",
                          [](const std::vector<std::string>& args) { return RunMapshot(args); }});
TCliRegistrar scanReg({"level", "scan", "LEVEL --game DIR [--strict]",
                       "the level check's lines; exit 1 when it finds errors",
                       "Checks the level against the game's limits with the tileset and sprites of the game\n"
                       "folder DIR (loose files or NUKEM2.CMP) and prints the list of errors, warnings and\n"
                       "statistics, then, under \"Engine notes:\", what the game's engine needs beyond\n"
                       "them (lines beginning \"NOTE: \"; not counted as errors or warnings). Exit status\n"
                       "1 when the check finds errors, and with --strict also when there are notes.",
                       [](const std::vector<std::string>& args) { return RunScan(args); }});
}  // namespace
