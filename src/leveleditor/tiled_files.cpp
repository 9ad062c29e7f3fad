#include "leveleditor/tiled_files.h"

#include <cstdio>
#include <set>

#include "gamedata/actor_catalogue.h"
#include "platform/files.h"
#include "platform/pixmap_io.h"
#include "sprites/actor_images.h"

namespace {

constexpr int kPngCompression = 6;

std::string ActorFileName(uint16_t type) {
  char name[16];
  std::snprintf(name, sizeof name, "%03u.png", unsigned(type));
  return name;
}

TSaveFile PngFile(const std::string& path, const TPixmapPtr& pixmap) {
  return {path, [pixmap](TStream& out) { return SavePixmapPNG(*pixmap, out, kPngCompression); }};
}

}  // namespace

bool ExportTiledMap(const TDuke2Map& level, const TCZone& tileset, const std::string& tmxPath, std::string* why) {
  TPixmapPtr tiles = const_cast<TCZone&>(tileset).ExportPixmap();
  if (!tiles) {
    if (why) *why = "the tileset has no pictures";
    return false;
  }
  std::string folder = ExtractDir(tmxPath);
  if (!folder.empty()) folder = WithTrailingSeparator(folder);
  const std::string stem = StripExt(StripDir(tmxPath));
  const std::string tilesName = stem + "-tiles.png", actorsName = stem + "-actors";
  const std::string actorsFolder = folder + actorsName;
  if (FileType(actorsFolder) != TFileType::Folder && !CreateFolder(actorsFolder)) {
    if (why) *why = "cannot make the folder " + actorsFolder;
    return false;
  }

  // Every type of the catalogue, so any actor can be placed in Tiled, and
  // every other drawable type the level holds.
  std::set<uint16_t> types;
  for (uint16_t type : ActorPalette())
    if (type < kActorTypeCount) types.insert(type);
  for (uint16_t type : level.Planes[kPlaneActors])
    if (type < kActorTypeCount) types.insert(type);

  TTiledMapFiles files;
  files.tilesetImage = tilesName;
  std::vector<TSaveFile> saves;
  saves.push_back(PngFile(folder + tilesName, tiles));
  const auto& layers = ActorImages().layers;
  for (uint16_t type : types) {
    TTiledActorTile tile;
    tile.type = type;
    tile.image = actorsName + "/" + ActorFileName(type);
    TPixmapPtr picture;
    if (type < layers.size()) picture = ComposeActorLayers(layers[type], &tile.anchorX, &tile.anchorY);
    if (!picture) {
      // Actors the level views draw without a picture get an empty cell.
      picture = TPixmap::Create(kTiledCell, kTiledCell);
      picture->Clear(0);
      tile.anchorX = tile.anchorY = 0;
    }
    tile.width = picture->Width();
    tile.height = picture->Height();
    files.actors.push_back(tile);
    saves.push_back(PngFile(actorsFolder + "/" + ActorFileName(type), picture));
  }
  const std::string tmx = WriteTiledMap(level, files);
  saves.push_back(
      {tmxPath, [&tmx](TStream& out) { return out.Write(tmx.data(), int64_t(tmx.size())) == int64_t(tmx.size()); }});
  return SaveFilesAtomically(saves, why);
}

TTiledReadResult ImportTiledMap(const std::string& path) {
  if (FileType(path) != TFileType::File) return {nullptr, "cannot open " + path + " (not a file)"};
  if (FileSize(path) > kTiledMaxFileSize) return {nullptr, path + " is larger than a level's map can be"};
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes)) return {nullptr, "cannot read " + path};
  return ReadTiledMapText(std::string(bytes.begin(), bytes.end()));
}
