// krantel-cli level export-tmx / level import-tmx: levels to and from Tiled.
#include <cstdio>

#include "base/glyphs.h"
#include "cli/cli.h"
#include "gamedata/game_files.h"
#include "gamedata/level_file.h"
#include "graphics/czone.h"
#include "leveleditor/level_scan.h"
#include "leveleditor/tiled_files.h"
#include "platform/files.h"
#include "sprites/sprite_set.h"

namespace {

// Without --game, the folder the level file lies in.
std::string GameFolderFor(const std::string& option, const std::string& file) {
  if (!option.empty()) return option;
  const std::string dir = ExtractDir(file);
  return dir.empty() ? "." : dir;
}

TCZonePtr GameTileset(const std::string& name) {
  auto stream = OpenGameFile(name);
  return stream ? LoadCZone(*stream) : nullptr;
}

int RunExport(std::vector<std::string> args) {
  std::string game;
  if (!TakeOption(args, "--game", game) || args.size() != 2) return CliUsage("level", "export-tmx");
  auto map = LoadCliLevel(args[0]);
  if (!map) return 1;
  if (!PrepareGameFolder("level export-tmx", GameFolderFor(game, args[0]))) return 1;
  TCZonePtr tileset = GameTileset(map->CZoneName);
  if (!tileset) {
    std::fprintf(stderr, "level export-tmx: tileset %s not found in the game folder\n", map->CZoneName.c_str());
    return 1;
  }
  // The actor pictures as the level editor composes them.
  LoadGlyphImages();
  LoadLevelEditorSprites();
  std::string why;
  if (!ExportTiledMap(*map, *tileset, args[1], &why)) {
    std::fprintf(stderr, "level export-tmx: cannot write %s: %s\n", args[1].c_str(), why.c_str());
    return 1;
  }
  return 0;
}

int RunImport(std::vector<std::string> args) {
  std::string game;
  if (!TakeOption(args, "--game", game) || args.size() != 2) return CliUsage("level", "import-tmx");
  TTiledReadResult read = ImportTiledMap(args[0]);
  if (!read.level) {
    std::fprintf(stderr, "level import-tmx: %s: %s\n", args[0].c_str(), read.error.c_str());
    return 1;
  }
  if (!SaveCliLevel(*read.level, args[1], "level import-tmx: ")) return 1;
  // The level check, as saving in the editor runs it.
  if (!PrepareGameFolder("level import-tmx", GameFolderFor(game, args[1]))) return 1;
  TCZonePtr tileset = GameTileset(read.level->CZoneName);
  const TLevelScanReport report = ScanLevel(*read.level, tileset.get(), args[1]);
  std::printf("%s\n", ScanSummary(report.errors, report.warnings).c_str());
  return 0;
}

TCliRegistrar exportReg({"level", "export-tmx", "LEVEL OUT.tmx [--game DIR]", "the level as a Tiled map",
                         "Writes the level as a Tiled map OUT.tmx (orthogonal, 8x8 tiles): the tile layers\n"
                         "\"solid\" and \"masked\", the object layer \"actors\" (one tile object per actor,\n"
                         "named from the actor catalogue, with the property \"actor type\"), and map\n"
                         "properties for every other value of the level file. Beside it go OUT-tiles.png\n"
                         "(the level's tileset) and the folder OUT-actors (one picture per actor type).\n"
                         "Tileset and sprites come from the game folder DIR (default: the level's folder).",
                         [](const std::vector<std::string>& args) { return RunExport(args); }});
TCliRegistrar importReg({"level", "import-tmx", "IN.tmx OUT.MNI [--game DIR]", "a Tiled map back into a level file",
                         "Reads a Tiled map written by export-tmx and edited in Tiled (TMX, or Tiled's JSON\n"
                         "map; layer data in CSV, XML or base64, plain, zlib, gzip or zstd; fixed or\n"
                         "infinite) and writes the level file OUT.MNI. An actor stands in the cell under its\n"
                         "picture's anchor. What a level cannot hold (a tile of another tileset, a cell\n"
                         "outside the level, a size other than a level's) is refused with its position and\n"
                         "nothing is written. Then the level check runs with the game folder DIR (default:\n"
                         "OUT.MNI's folder) and its summary is printed.",
                         [](const std::vector<std::string>& args) { return RunImport(args); }});

}  // namespace
