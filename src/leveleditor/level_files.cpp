#include "leveleditor/level_files.h"

#include "base/log.h"
#include "base/text_util.h"
#include "gamedata/game_files.h"
#include "gamedata/level_file.h"
#include "graphics/palette.h"
#include "leveleditor/current_level_scan.h"
#include "leveleditor/edit_view.h"
#include "leveleditor/engine_notes.h"
#include "leveleditor/level_document.h"
#include "leveleditor/level_scan.h"
#include "leveleditor/map_settings.h"
#include "leveleditor/tiled_files.h"
#include "platform/files.h"
#include "sprites/sprite_set.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/game_folder.h"
#include "ui/screen.h"

namespace {
const char* const kLevelFilter = "Duke Nukem II Data Files (*.MNI):MNI;All files:*";
const char* const kTiledFilter = "Tiled maps (*.TMX, *.TMJ, *.JSON):TMX,TMJ,JSON;All files:*";

void LoadActorImagesOnce() {
  auto& s = LevelEditor();
  if (s.spritesLoaded) return;
  s.spritesLoaded = true;
  // Said once: the level is still editable, its actors drawn as icons.
  if (!LoadLevelEditorSprites())
    OkBox(std::string("ERROR: Could not load sprites!\n\n") + kActorInfoFile + " or " + kActorDataFile +
              " cannot be read.\nActors are drawn as icons.",
          true);
}

// A skill flag applies to the record after it in the file; saving writes
// the records cell by cell, so a file in another order gives some flags
// other actors once saved. Said once, on loading.
void WarnOfMovingSkillFlags(const TDuke2Map& level, const std::string& path) {
  const std::vector<std::string> moves = SkillFlagMoves(level, ReadActorRecords(path));
  if (moves.empty()) return;
  for (const std::string& move : moves) LogLine("WARNING: " + move + "; saving writes the records cell by cell");
  constexpr size_t kShown = 6;
  std::string text =
      "WARNING: The level's actor records are not in the order saving writes them (cell by cell). "
      "Once saved, these skill flags apply to other actors:\n";
  for (size_t i = 0; i < moves.size() && i < kShown; ++i) text += "\n" + moves[i];
  if (moves.size() > kShown) text += "\n... and " + std::to_string(moves.size() - kShown) + " more";
  OkBox(text, true);
}
}  // namespace

bool ConfirmDiscardLevel() {
  auto& s = LevelEditor();
  if (!s.level || !s.modified) return true;
  int answer = YesNoAbortBox("Level has been changed.\n\nSave changes before proceeding?", true);
  // A level that has no path yet passes an empty string, which makes SaveLevel ask for a name.
  if (answer == 1) return SaveLevel(CurrentLevelPath());
  return answer == 0;
}

bool NewLevel() {
  if (!EnsureGameFolder()) return false;
  if (auto stream = OpenGameFile("GAMEPAL.PAL")) {
    TColorTable table = LoadPaletteFile(*stream);
    stream->Close();
    if (!table.empty()) SetGamePalette(table);
  }
  auto& s = LevelEditor();
  // The stacks are kept by moving their contents aside.
  auto oldLevel = s.level;
  bool oldModified = s.modified;
  TUndoStack<TDuke2Map> oldUndo, oldRedo;
  oldUndo.Swap(s.undo);
  oldRedo.Swap(s.redo);
  s.level = NewMap();
  if (MapSettingsDialog(true)) {
    CurrentLevelPath().clear();
    s.modified = true;
    LoadActorImagesOnce();
    SetSideBarMode(false);
    s.scanResults.clear();
    FlushInput();
    return true;
  }
  s.level = oldLevel;
  s.modified = oldModified;
  oldUndo.Swap(s.undo);
  oldRedo.Swap(s.redo);
  // Only the dialog's OK replaces the graphics; when it failed on an
  // unreadable tileset the old level's graphics are gone and come back.
  if (s.level && !s.graphics.tileImage) LoadCurrentLevelGraphics();
  FlushInput();
  return false;
}

namespace {
// A level read from a file becomes the current one with its graphics; when
// they cannot be loaded, the previous level comes back.
bool TakeLevel(const std::shared_ptr<TDuke2Map>& map, const std::string& path, bool modified) {
  map->CZoneName = Trim(map->CZoneName);
  map->BackdropName = Trim(map->BackdropName);
  map->MusicName = Trim(map->MusicName);
  auto& s = LevelEditor();
  auto previous = s.level;
  s.level = map;
  if (!LoadLevelAssets()) {
    // The previous level comes back with its own graphics.
    s.level = previous;
    if (previous) LoadCurrentLevelGraphics();
    return false;
  }
  LoadActorImagesOnce();
  WarnOfMovingSkillFlags(*map, path);
  SetSideBarMode(false);
  s.modified = modified;
  s.scanResults.clear();
  CurrentLevelPath() = path;
  s.undo.Clear();
  s.redo.Clear();
  return true;
}
}  // namespace

bool LoadLevel(const std::string& requested) {
  std::string path = requested;
  if (path.empty()) {
    path = AskFile("Open level file", kLevelFilter, false, CurrentLevelPath());
    if (path.empty()) return false;
  }
  auto file = OpenLevelFile(path);
  const TLevelHeaderParse header = file ? ParseLevelHeader(*file) : TLevelHeaderParse{};
  if (!file || !header.error.empty()) {
    // Told here, in the editor's words, instead of the reader's notice.
    OkBox(StripDir(path) + " is not a valid Duke Nukem II level file!", true);
    return false;
  }
  MessageStrip("Loading level...");
  LogLine("Loading level from " + path);
  LogLine("");
  auto map = LoadMap(*file, header, path);
  file->Close();
  if (!map) {
    OkBox("An error occured while reading " + StripDir(path), true);
    return false;
  }
  return TakeLevel(map, path, false);
}

bool ExportTiledLevel() {
  auto& s = LevelEditor();
  if (!s.level || !s.graphics.tileset) return false;
  const std::string path = AskFile("Export to Tiled...", kTiledFilter, true, "");
  if (path.empty()) return false;
  MessageStrip("Exporting to Tiled...");
  LogLine("Exporting level to " + path);
  LoadActorImagesOnce();
  std::string why;
  if (!ExportTiledMap(*s.level, *s.graphics.tileset, path, &why)) {
    if (!why.empty()) LogLine("ERROR: " + why);
    OkBox("An error occured while writing " + StripDir(path) + "\n\nThe map was NOT exported!", true);
    return false;
  }
  return true;
}

bool ImportTiledLevel(const std::string& requested) {
  std::string path = requested;
  if (path.empty()) {
    path = AskFile("Import from Tiled...", kTiledFilter, false, "");
    if (path.empty()) return false;
  }
  MessageStrip("Importing level...");
  LogLine("Importing level from " + path);
  LogLine("");
  TTiledReadResult read = ImportTiledMap(path);
  if (!read.level) {
    LogLine("ERROR: " + read.error);
    OkBox(StripDir(path) + " cannot be imported:\n\n" + read.error, true);
    return false;
  }
  // Not saved yet: the level has no file, and Save asks for one.
  if (!TakeLevel(read.level, "", true)) return false;
  const TLevelScanReport report = RunLevelScan();
  OkBox("Level imported from " + StripDir(path) + ".\n\n" + ScanSummary(report), report.errors > 0);
  return true;
}

bool SaveLevel(const std::string& requested) {
  auto& s = LevelEditor();
  if (!s.level) return false;
  std::string path = requested;
  if (path.empty()) {
    path = AskFile("Save level as...", kLevelFilter, true, CurrentLevelPath());
    if (path.empty()) return false;
  }
  if (RunLevelScan().errors > 0 && !YesNoBox("Errors were found in the level!\n\nDo you want to save it anyway?", true))
    return false;
  MessageStrip("Saving level...");
  LogLine("Saving level to " + path);
  LogLine("");
  std::string why;
  if (s.level->SaveMap(path, 0, &why) != kSaveOk) {
    if (!why.empty()) LogLine("ERROR: " + why);
    OkBox("An error occured while writing " + StripDir(path) + "\n\nLevel was NOT saved!", true);
    return false;
  }
  CurrentLevelPath() = path;
  s.modified = false;
  ShowStatusNote("Saved " + StripDir(path));
  return true;
}
