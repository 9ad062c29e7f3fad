#include "leveleditor/map_settings.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "base/text_util.h"
#include "gamedata/game_files.h"
#include "graphics/czone.h"
#include "graphics/planar.h"
#include "leveleditor/edit_view.h"
#include "leveleditor/level_document.h"
#include "music/imf_song.h"
#include "platform/files.h"
#include "platform/input.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/menu_list.h"
#include "ui/screen.h"
#include "ui/screen_help.h"
#include "ui/song_playback.h"

namespace {
constexpr int kRows = 10;
constexpr int kRowOk = 8, kRowCancel = 9;
constexpr uint32_t kDialogFill = 0x000000;
constexpr uint32_t kInputColour = 0x000080;
constexpr int64_t kMaxMapWidth = 32749;

const char* const kLabels[8] = {"Map Size",       "Tileset",    "Backdrop",           "Music",
                                "Scrolling Type", "Earthquake", "Backdrop switching", "Alternative Backdrop"};

// Indexed by row. The empty entries belong to rows 1, 2 and 7, where Draw shows a picture instead
// of text.
const char* const kHelp[8] = {
    "You can only change the level's width. The height value is auto-calculated.\n\n\n\nSupported width values "
    "are:\n\n32, 64, 128, 256, 512 and 1024\n\nOther values might not work correctly.",
    "",
    "",
    "Press ENTER to select a music file.\n\nPress SPACE to play the music file.",
    "You can use the following values:\n\n  0 : no scrolling\n  1 : x- and y-scrolling\n  2 : x-scrolling\n  8 : "
    "permanent movement \x1f\n 16 : permanent movement \x1d",
    "Press ENTER to toggle.",
    "You can use the following values:\n\n 0 : no switching\n 1 : switch when force field is\n     destroyed\n 2 : "
    "switch when teleporter is used",
    "",
};

// Pixel offset of the values: 8 per character of the longest label, plus 40 for the margin, the
// colon and the gaps. "Alternative Backdrop" has 20 characters, which gives 200.
int LabelColumn() {
  size_t longest = 0;
  for (const char* l : kLabels) longest = std::max(longest, std::string(l).size());
  return 8 * static_cast<int>(longest) + 40;
}

// Passes null through, so an unreadable file ends up as "no preview available" when drawn.
TImagePtr ImageOf(const TPixmapPtr& p) { return p ? TImage::FromPixmap(p) : nullptr; }

TPixmapPtr BackdropPixmap(const std::string& name) {
  auto stream = OpenGameFile(name);
  if (!stream) return nullptr;
  TPixmapPtr p = LoadBackdropPixmap(*stream);
  stream->Close();
  return p;
}

TPixmapPtr TilesetPixmap(const std::string& name) {
  auto stream = OpenGameFile(name);
  if (!stream) return nullptr;
  TCZonePtr zone = LoadCZone(*stream);
  stream->Close();
  return zone ? zone->ExportPixmap() : nullptr;
}

void Text(const std::string& text, int x, int y) {
  SetColorRGB(kWhite);
  DrawFontText(text, x, y);
}

// --- the pickers -----------------------------------------------------------------

enum class TPreviewKind { None, Tileset, Backdrop };

std::string RunPicker(const std::vector<std::string>& names, int cols, int rows, int visible, const std::string& title,
                      TPreviewKind preview, bool music) {
  TMenuList menu;
  menu.entries = names;
  menu.cols = cols, menu.rows = rows;
  menu.left = (GraphicsWidth() - 8 * cols) / 2, menu.top = (GraphicsHeight() - 8 * rows) / 2;
  menu.firstRow = 3;
  menu.visibleRows = visible;
  menu.fillColour = kDialogFill;
  UsePickerBehaviour(menu);
  menu.hitWidth = preview == TPreviewKind::None ? 0 : 152;
  menu.scrollArrows = false;
  std::map<int, TImagePtr> pictures;  // decoded on first selection, null when unreadable
  menu.preview = [&](const TMenuList& m) {
    const int left = m.left, top = m.top;
    Text(title, left + 8, top + 8);
    if (preview != TPreviewKind::None) {
      for (int y = 0; y < 8 * rows; y += 8) DrawGlyph(GLYPH_VERTICAL, left + 152, top + y);
      auto it = pictures.find(m.selected);
      if (it == pictures.end()) {
        const std::string& name = names[static_cast<size_t>(m.selected)];
        it = pictures
                 .emplace(m.selected,
                          ImageOf(preview == TPreviewKind::Tileset ? TilesetPixmap(name) : BackdropPixmap(name)))
                 .first;
      }
      if (preview == TPreviewKind::Tileset) {
        SetColorRGB(kPanelColour);
        DrawRect(static_cast<float>(left + 160), static_cast<float>(top), 320, 232);
        SetColorRGB(kWhite);
      }
      if (it->second)
        DrawImage(*it->second, static_cast<float>(left + 160), static_cast<float>(top));
      else
        Text("no preview available", left + 240, top + 112);
    }
    if (music) Text("SPACE: play music", left + 8, top + 216);
  };
  OpenMenuList(menu);
  std::string result;
  for (;;) {
    PollSystem();
    if (ScreenHelpKey(TScreenHelp::FilePicker)) menu.redraw = true;
    TMenuEvent event = UpdateMenuList(menu);
    if (event == TMenuEvent::Chosen) {
      result = names[static_cast<size_t>(menu.selected)];
      break;
    }
    if (event == TMenuEvent::Cancelled || BoxCloseRequested()) break;
    if (music && KeyHit(KEY_SPACE) > 0) {
      IMF_PlayGameSong(names[static_cast<size_t>(menu.selected)]);
      menu.redraw = true;
    }
    PresentMenuScreen(menu);
  }
  FlushInput();
  return result;
}

// Callers narrow the search either by exact size with no filter (tilesets, backdrops) or by a
// filter that looks into the file with size -1 (music). The names come back sorted.
std::vector<std::string> FindFiles(const std::string& strip, const TGameFileFilter& filter, int32_t size,
                                   const std::vector<std::string>& excluded) {
  MessageStrip(strip);
  auto names = ListGameFiles(filter, size, excluded);
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

std::string PickTileset() {
  auto names = FindFiles("Looking for CZone files...", nullptr, static_cast<int32_t>(kCZoneFileSize), {});
  if (names.empty()) {
    OkBox("ERROR: No CZone files were found!", true);
    return "";
  }
  // The 60 columns make 480 pixels: 160 for the list and 320 for the picture.
  return RunPicker(names, 60, 29, 25, "SELECT TILESET:", TPreviewKind::Tileset, false);
}

std::string PickBackdrop() {
  auto names =
      FindFiles("Looking for Backdrop files...", nullptr, static_cast<int32_t>(kBackdropPictureSize), {"STATUS.MNI"});
  if (names.empty()) {
    OkBox("ERROR: No backdrop files were found!", true);
    return "";
  }
  return RunPicker(names, 60, 25, 21, "SELECT BACKDROP:", TPreviewKind::Backdrop, false);
}

std::string PickMusic() {
  auto names = FindFiles("Looking for music files...", [](TStream& s) { return IMF_IsValidFile(s); }, -1, {});
  if (names.empty()) {
    OkBox("ERROR: No music files were found!", true);
    return "";
  }
  // Without a picture 19 columns are enough, 152 pixels, the width the list part has in the other
  // pickers.
  return RunPicker(names, 19, 29, 23, "SELECT MUSIC:", TPreviewKind::None, true);
}

namespace {

// The dialog over a working copy of the level's settings: Update reads a
// pass's input, Apply acts on a row, Draw shows it all.
class TMapSettingsDialog {
 public:
  explicit TMapSettingsDialog(bool newLevel) : newLevel_(newLevel) {
    w_ = *LevelEditor().level;
    RebuildTileset();
    RebuildBackdrop();
    RebuildAlt();
    left_ = (GraphicsWidth() - 8 * kCols) / 2;
    top_ = (GraphicsHeight() - 8 * kBoxRows) / 2;
    valueX_ = left_ + LabelColumn();
  }

  // One pass's keys and mouse; Act means Enter or a click on the selected row.
  TDialogStep Update();
  // Acts on the selected row. Returns true when the dialog is done, with
  // confirmed telling whether OK changed the level.
  bool Apply(bool& confirmed);
  void Draw() const;
  void Zoom() const { ZoomBox(left_, top_, kCols, kBoxRows, kWhite, kDialogFill); }

  bool redraw = true;

 private:
  // In 8-pixel cells, so 320 by 344 pixels. The settings take the top 104 and the preview area the
  // remaining 240.
  static constexpr int kCols = 40, kBoxRows = 43;

  std::vector<std::string> Values() const;
  // The typed value when it is a number within low..high; otherwise none
  // (a cancel, or the box that tells the range).
  std::optional<int64_t> Edit(std::string text, int row, const std::string& name, int64_t low, int64_t high);
  bool Confirm();
  void RebuildTileset() {
    tilesUpper_ = tilesLower_ = nullptr;
    if (TPixmapPtr p = w_.CZoneName.empty() ? nullptr : TilesetPixmap(w_.CZoneName)) {
      tilesUpper_ = ImageOf(p->Window(0, 0, 320, 200)->Copy());
      tilesLower_ = ImageOf(p->Window(0, 200, 320, 32)->Copy());
    }
  }
  void RebuildBackdrop() { backdrop_ = w_.BackdropName.empty() ? nullptr : ImageOf(BackdropPixmap(w_.BackdropName)); }
  void RebuildAlt() { altBackdrop_ = ImageOf(BackdropPixmap("drop" + std::to_string(w_.AltBackdrop) + ".mni")); }

  bool newLevel_;
  TLevelHeader w_;  // the working copy, the level's own on OK
  TImagePtr tilesUpper_, tilesLower_, backdrop_, altBackdrop_;
  int left_ = 0, top_ = 0, valueX_ = 0;
  int selected_ = 0;
  bool told_ = false;  // a refused value's box covers the dialog
};

std::vector<std::string> TMapSettingsDialog::Values() const {
  std::vector<std::string> v(8);
  v[0] = std::to_string(w_.Width) + " x " + std::to_string(w_.Height);
  v[1] = w_.CZoneName;
  v[2] = w_.BackdropName;
  v[3] = w_.MusicName;
  v[4] = std::to_string(w_.Flags & 0x1F);
  v[5] = (w_.Flags & kEarthquakeFlag) ? "yes" : "no";
  v[6] = std::to_string(w_.Flags >> 6);
  v[7] = std::to_string(w_.AltBackdrop);
  return v;
}

std::optional<int64_t> TMapSettingsDialog::Edit(std::string text, int row, const std::string& name, int64_t low,
                                                int64_t high) {
  bool ok = TextInput(text, valueX_, top_ + 8 + 8 * row, 12, kInputColour);
  FlushInput();
  if (!ok) return std::nullopt;
  auto value = NumberInRange(text, name, low, high);
  told_ = told_ || !value;
  return value;
}

TDialogStep TMapSettingsDialog::Update() {
  if (KeyHit(KEY_F1) > 0) {
    ScreenHelpViewer(TScreenHelp::MapSettings);
    redraw = true;
  }
  if (KeyHit(KEY_SPACE) > 0 && selected_ == 3 && !w_.MusicName.empty()) {
    IMF_PlayGameSong(w_.MusicName);
    redraw = true;
  }
  // Rows 0-7 on the box's cell rows 1-8, OK and CANCEL side by side on row 10.
  // A close request cancels; the level editor that opened the dialog then
  // asks about the level on screen.
  return UpdateDialogRows(
      selected_, kRows,
      [&](int x, int y) {
        int mx = x - left_, my = y - top_;
        if (mx < 0 || mx >= 8 * kCols || my < 0 || my >= 8 * kBoxRows) return -1;
        int t = my / 8;
        if (t >= 1 && t <= 8) return t - 1;
        if (t == 10) return mx / 8 < 20 ? kRowOk : kRowCancel;
        return -1;
      },
      redraw);
}

bool TMapSettingsDialog::Confirm() {
  std::string missing;
  int firstMissing = -1;
  if (w_.CZoneName.empty()) missing += "\n- Tileset", firstMissing = 1;
  if (w_.BackdropName.empty()) missing += "\n- Backdrop", firstMissing = firstMissing < 0 ? 2 : firstMissing;
  if (w_.MusicName.empty()) missing += "\n- Music", firstMissing = firstMissing < 0 ? 3 : firstMissing;
  if (!missing.empty()) {
    OkBox("You need to pick a value for the following\nsettings before you can proceed:\n" + missing, true);
    selected_ = firstMissing;
    return false;
  }
  auto& s = LevelEditor();
  auto before = s.level->Clone();
  // The redo history goes with a successful change only.
  TUndoStack<TDuke2Map> redoBefore;
  redoBefore.Swap(s.redo);
  if (!newLevel_) PushUndo();
  static_cast<TLevelHeader&>(*s.level) = w_;
  SetZoom(s.zoom);
  if (!LoadLevelAssets()) {
    // A tileset that cannot be read: the level keeps its settings and the
    // dialog stays open.
    if (!newLevel_) s.undo.Pop();
    s.redo.Swap(redoBefore);
    *s.level = *before;
    SetZoom(s.zoom);
    if (!newLevel_) LoadLevelAssets();
    return false;
  }
  s.modified = true;
  return true;
}

bool TMapSettingsDialog::Apply(bool& confirmed) {
  confirmed = false;
  redraw = true;
  bool boxShown = selected_ >= 1 && selected_ <= 3;
  told_ = false;
  auto shown = Values();
  // The byte fields take what a byte holds; scrolling type and backdrop
  // switching then keep only their bits.
  switch (selected_) {
    case 0: {
      if (auto v = Edit(std::to_string(w_.Width), 0, "Map width", 1, kMaxMapWidth))
        w_.Width = static_cast<uint16_t>(*v);
      w_.Height = static_cast<uint16_t>(kMapCells / w_.Width);
      break;
    }
    case 1:
      if (std::string name = PickTileset(); !name.empty()) {
        w_.CZoneName = name;
        RebuildTileset();
      }
      break;
    case 2:
      if (std::string name = PickBackdrop(); !name.empty()) {
        w_.BackdropName = name;
        RebuildBackdrop();
      }
      break;
    case 3:
      if (std::string name = PickMusic(); !name.empty()) w_.MusicName = name;
      break;
    case 4:
      if (auto v = Edit(shown[4], 4, "Scrolling type", 0, 255))
        w_.Flags = static_cast<uint8_t>((w_.Flags & 0xE0) | (*v & 31));
      break;
    case 5:
      w_.Flags ^= kEarthquakeFlag;
      break;
    case 6:
      if (auto v = Edit(shown[6], 6, "Backdrop switching", 0, 255))
        w_.Flags = static_cast<uint8_t>((w_.Flags & 0x3F) | ((*v & 3) << 6));
      break;
    case 7:
      if (auto v = Edit(shown[7], 7, "Alternative backdrop", 0, 255)) {
        w_.AltBackdrop = static_cast<uint8_t>(*v & 0xFF);
        RebuildAlt();
      }
      break;
    case kRowOk:
      if (Confirm()) {
        confirmed = true;
        return true;
      }
      boxShown = true;  // the message, or a tileset that could not be read
      break;
    case kRowCancel:
      return true;
  }
  // After a picker or a message box the dialog opens again.
  if (boxShown || told_) Zoom();
  FlushInput();
  return false;
}

void TMapSettingsDialog::Draw() const {
  const int left = left_, top = top_;
  Cls();
  DrawMenuBackdrop();
  DrawFrameBox(left, top, kCols, kBoxRows, kWhite, kDialogFill);
  auto shown = Values();
  for (int r = 0; r < 8; ++r) {
    int y = top + 8 + 8 * r;
    Text(kLabels[r], left + 16, y);
    Text(":", valueX_ - 16, y);
    Text(shown[static_cast<size_t>(r)], valueX_, y);
  }
  // The arrow marks the setting rows; a selected button gets a glyph on both sides instead.
  if (selected_ < 8) DrawGlyph(GLYPH_ARROW_RIGHT, left + 8, top + 8 + 8 * selected_);
  // The buttons sit on cell row 10, at columns 13 and 21, to agree with the hit test in Update. A
  // selected caption starts 8 pixels earlier to make room for its glyph, so the word itself does
  // not move.
  const int okX = left + 104, cancelX = left + 168, buttonY = top + 80;
  if (selected_ == kRowOk)
    Text("\x1eOK\x1f", okX - 8, buttonY);
  else
    Text("OK", okX, buttonY);
  // The literal is split after the escape because C and A are hexadecimal digits and would
  // otherwise be read as part of it.
  if (selected_ == kRowCancel)
    Text(
        "\x1e"
        "CANCEL\x1f",
        cancelX - 8, buttonY);
  else
    Text("CANCEL", cancelX, buttonY);
  const int previewTop = top + 104;
  DrawFrameBox(left, previewTop, 40, 25, kWhite, kDialogFill);
  Text("Press F1 for more help.", left + 68, previewTop + 220);
  TImagePtr picture;
  bool isPreview = selected_ == 1 || selected_ == 2 || selected_ == 7;
  if (selected_ == 1) picture = tilesUpper_;
  if (selected_ == 2) picture = backdrop_;
  if (selected_ == 7) picture = altBackdrop_;
  if (isPreview) {
    if (picture)
      DrawImage(*picture, static_cast<float>(left), static_cast<float>(previewTop));
    else
      Text("no preview available", left + 80, previewTop + 96);
    if (selected_ == 1) {
      SetColorRGB(kPanelColour);
      DrawRect(static_cast<float>(left), static_cast<float>(previewTop + 208), 320, 32);
      SetColorRGB(kWhite);
      if (tilesLower_) DrawImage(*tilesLower_, static_cast<float>(left), static_cast<float>(previewTop + 208));
    }
  } else if (selected_ < 8) {
    // 38 characters leave one column free on either side of the 40-column box.
    auto lines = WrapText(kHelp[selected_], 38);
    for (size_t i = 0; i < lines.size(); ++i) Text(lines[i], left + 8, previewTop + 8 + 8 * static_cast<int>(i));
  }
}

}  // namespace

// Returns false without opening anything when no level is loaded. Otherwise it loops until Update
// reports a cancel or Apply says the dialog is done.
bool MapSettingsDialog(bool newLevel) {
  if (!LevelEditor().level) return false;
  TMapSettingsDialog dialog(newLevel);
  dialog.Zoom();
  FlushInput();
  for (;;) {
    PollSystem();
    TDialogStep step = dialog.Update();
    if (step == TDialogStep::Cancel) {
      FlushInput();
      return false;
    }
    bool confirmed = false;
    // Apply returning false keeps the dialog open, as after an edit or a failed OK. When it
    // returns true, confirmed separates OK from CANCEL.
    if (step == TDialogStep::Act && dialog.Apply(confirmed)) {
      FlushInput();
      return confirmed;
    }
    PresentOrIdle(dialog.redraw, [&] { dialog.Draw(); });
  }
}
