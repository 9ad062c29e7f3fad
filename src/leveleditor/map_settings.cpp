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
#include "leveleditor/level_editor.h"
#include "music/imf_playback.h"
#include "music/imf_song.h"
#include "platform/files.h"
#include "platform/input.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/screen.h"
#include "ui/song_playback.h"

namespace {
constexpr int kRows = 10;
constexpr int kRowOk = 8, kRowCancel = 9;
constexpr uint32_t kDialogFill = 0x000000;
constexpr uint32_t kInputColour = 0x000080;

const char* const kLabels[8] = {"Map Size",       "Tileset",    "Backdrop",           "Music",
                                "Scrolling Type", "Earthquake", "Backdrop switching", "Alternative Backdrop"};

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

struct TWorkingCopy {
  uint16_t width = 0, height = 0;
  std::string tileset, backdrop, music;
  uint8_t flags = 0;
  uint8_t altBackdrop = 0;
};

int LabelColumn() {
  size_t longest = 0;
  for (const char* l : kLabels) longest = std::max(longest, std::string(l).size());
  return 8 * static_cast<int>(longest) + 40;
}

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

void PlaySong(const std::string& name) {
  auto& hooks = MusicPlayback();
  // The playback helpers reach the game files through these.
  if (!hooks.openGameFile) hooks.openGameFile = [](const std::string& n) { return OpenGameFile(n); };
  if (!hooks.gameFilePath)
    hooks.gameFilePath = [](const std::string& n) {
      std::string folder = GameFileAccess().gameFolder;
      return folder.empty() ? std::string() : FindFileNoCase(folder, n);
    };
  if (!hooks.showMessageStrip) hooks.showMessageStrip = [](const std::string& t) { MessageStrip(t); };
  IMF_PlayGameSong(name);
}

void Text(const std::string& text, int x, int y) {
  SetColorRGB(kWhite);
  DrawFontText(text, x, y);
}

// --- the pickers -----------------------------------------------------------------

enum class TPreviewKind { None, Tileset, Backdrop };

std::string RunPicker(const std::vector<std::string>& names, int cols, int rows, int visible, const std::string& title,
                      TPreviewKind preview, bool music) {
  const int left = (GraphicsWidth() - 8 * cols) / 2, top = (GraphicsHeight() - 8 * rows) / 2;
  const int count = static_cast<int>(names.size());
  int selected = 0, first = 0;
  std::map<int, TImagePtr> pictures;  // decoded on first selection, null when unreadable
  auto keepInView = [&] {
    if (selected - first < 1 && first > 0) first = std::max(0, selected - 1);
    if (selected - first > visible - 2 && first + visible < count)
      first = std::min(count - visible, selected - visible + 2);
    first = std::max(0, std::min(first, std::max(0, count - visible)));
  };
  ZoomBox(left, top, cols, rows, kWhite, kDialogFill);
  FlushInput();
  bool redraw = true;
  std::string result;
  for (;;) {
    PollSystem();
    if (KeyRepeat(KEY_UP, 20, 4) && selected > 0) {
      --selected;
      keepInView();
      redraw = true;
    }
    if (KeyRepeat(KEY_DOWN, 20, 4) && selected < count - 1) {
      ++selected;
      keepInView();
      redraw = true;
    }
    bool click = MouseHit(MOUSE_LEFT) > 0;
    bool moved = MouseMoved();
    bool chosen = false;
    if (moved || click) {
      int mx = MouseX() - left, my = MouseY() - top;
      int listWidth = preview == TPreviewKind::None ? 8 * cols : 152;
      int row = my >= 24 ? (my - 24) / 8 : -1;
      if (mx >= 0 && mx < listWidth && row >= 0 && row < visible && first + row < count) {
        if (selected != first + row) redraw = true;
        selected = first + row;
        chosen = click;
        if (!chosen) {
          if (row == 0 && first > 0) --first, redraw = true;
          if (row == visible - 1 && first + visible < count) ++first, redraw = true;
        }
      }
    }
    if (KeyHit(KEY_RETURN) > 0) {
      if (AltDown()) {
        ToggleFullscreen();
        redraw = true;
      } else {
        chosen = true;
      }
    }
    if (chosen) {
      result = names[static_cast<size_t>(selected)];
      break;
    }
    if (KeyHit(KEY_ESCAPE) > 0 || AppTerminate()) break;
    if (music && KeyHit(KEY_SPACE) > 0) {
      PlaySong(names[static_cast<size_t>(selected)]);
      redraw = true;
    }
    if (redraw) {
      Cls();
      DrawMenuBackdrop();
      DrawFrameBox(left, top, cols, rows, kWhite, kDialogFill);
      Text(title, left + 8, top + 8);
      for (int r = 0; r < visible && first + r < count; ++r)
        Text(names[static_cast<size_t>(first + r)], left + 16, top + 24 + 8 * r);
      DrawGlyph(GLYPH_ARROW_RIGHT, left + 8, top + 24 + 8 * (selected - first));
      if (preview != TPreviewKind::None) {
        for (int y = 0; y < 8 * rows; y += 8) DrawGlyph(GLYPH_VERTICAL, left + 152, top + y);
        auto it = pictures.find(selected);
        if (it == pictures.end()) {
          const std::string& name = names[static_cast<size_t>(selected)];
          it = pictures
                   .emplace(selected,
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
      Flip();
      redraw = false;
    } else {
      redraw = IdleWait(16);
    }
  }
  FlushInput();
  return result;
}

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
  return RunPicker(names, 19, 29, 23, "SELECT MUSIC:", TPreviewKind::None, true);
}

bool MapSettingsDialog(bool newLevel) {
  auto& s = LevelEditor();
  if (!s.level) return false;
  TWorkingCopy w;
  w.width = s.level->Width;
  w.height = s.level->Height;
  w.tileset = s.level->CZoneName;
  w.backdrop = s.level->BackdropName;
  w.music = s.level->MusicName;
  w.flags = s.level->Flags;
  w.altBackdrop = s.level->AltBackdrop;

  TImagePtr tilesUpper, tilesLower, backdrop, altBackdrop;
  auto rebuildTileset = [&] {
    tilesUpper = tilesLower = nullptr;
    if (TPixmapPtr p = w.tileset.empty() ? nullptr : TilesetPixmap(w.tileset)) {
      tilesUpper = ImageOf(p->Window(0, 0, 320, 200)->Copy());
      tilesLower = ImageOf(p->Window(0, 200, 320, 32)->Copy());
    }
  };
  auto rebuildBackdrop = [&] { backdrop = w.backdrop.empty() ? nullptr : ImageOf(BackdropPixmap(w.backdrop)); };
  auto rebuildAlt = [&] { altBackdrop = ImageOf(BackdropPixmap("drop" + std::to_string(w.altBackdrop) + ".mni")); };
  rebuildTileset();
  rebuildBackdrop();
  rebuildAlt();

  const int cols = 40, rows = 43;
  const int left = (GraphicsWidth() - 8 * cols) / 2, top = (GraphicsHeight() - 8 * rows) / 2;
  const int valueX = left + LabelColumn();
  const int previewTop = top + 104;
  int selected = 0;
  auto values = [&] {
    std::vector<std::string> v(8);
    v[0] = std::to_string(w.width) + " x " + std::to_string(w.height);
    v[1] = w.tileset;
    v[2] = w.backdrop;
    v[3] = w.music;
    v[4] = std::to_string(w.flags & 0x1F);
    v[5] = (w.flags & 0x20) ? "yes" : "no";
    v[6] = std::to_string(w.flags >> 6);
    v[7] = std::to_string(w.altBackdrop);
    return v;
  };
  auto edit = [&](std::string text, int row) {
    bool ok = TextInput(text, valueX, top + 8 + 8 * row, 12, kInputColour);
    FlushInput();
    return ok ? std::optional<int64_t>(ParseInteger(text)) : std::nullopt;
  };

  ZoomBox(left, top, cols, rows, kWhite, kDialogFill);
  FlushInput();
  bool redraw = true;
  for (;;) {
    PollSystem();
    bool act = false;
    if (KeyHit(KEY_F1) > 0) {
      HelpViewer();
      redraw = true;
    }
    if (KeyRepeat(KEY_UP, 20, 4) || KeyRepeat(KEY_LEFT, 20, 4)) {
      selected = (selected + kRows - 1) % kRows;
      redraw = true;
    }
    if (KeyRepeat(KEY_DOWN, 20, 4) || KeyRepeat(KEY_RIGHT, 20, 4)) {
      selected = (selected + 1) % kRows;
      redraw = true;
    }
    if (KeyHit(KEY_SPACE) > 0 && selected == 3 && !w.music.empty()) {
      PlaySong(w.music);
      redraw = true;
    }
    bool click = MouseHit(MOUSE_LEFT) > 0;
    if (MouseMoved() || click) {
      int mx = MouseX() - left, my = MouseY() - top;
      if (mx >= 0 && mx < 8 * cols && my >= 0 && my < 8 * rows) {
        int t = my / 8, row = -1;
        if (t >= 1 && t <= 8) row = t - 1;
        if (t == 10) row = mx / 8 < 20 ? kRowOk : kRowCancel;
        if (row >= 0) {
          if (row != selected) redraw = true;
          selected = row;
          act = click;
        }
      }
    }
    if (KeyHit(KEY_RETURN) > 0) {
      if (AltDown()) {
        ToggleFullscreen();
        redraw = true;
      } else {
        act = true;
      }
    }
    if (KeyHit(KEY_ESCAPE) > 0) {
      FlushInput();
      return false;
    }
    if (AppTerminate() && ConfirmDiscardLevel()) EndProgram();
    if (act) {
      redraw = true;
      bool boxShown = selected >= 1 && selected <= 3;
      auto shown = values();
      switch (selected) {
        case 0: {
          std::string text = std::to_string(w.width);
          if (auto v = edit(text, 0); v && *v >= 1 && *v <= 32749) w.width = static_cast<uint16_t>(*v);
          w.height = static_cast<uint16_t>(kMapCells / w.width);
          break;
        }
        case 1:
          if (std::string name = PickTileset(); !name.empty()) {
            w.tileset = name;
            rebuildTileset();
          }
          break;
        case 2:
          if (std::string name = PickBackdrop(); !name.empty()) {
            w.backdrop = name;
            rebuildBackdrop();
          }
          break;
        case 3:
          if (std::string name = PickMusic(); !name.empty()) w.music = name;
          break;
        case 4:
          if (auto v = edit(shown[4], 4)) w.flags = static_cast<uint8_t>((w.flags & 0xE0) | (*v & 31));
          break;
        case 5:
          w.flags ^= 0x20;
          break;
        case 6:
          if (auto v = edit(shown[6], 6)) w.flags = static_cast<uint8_t>((w.flags & 0x3F) | ((*v & 3) << 6));
          break;
        case 7:
          if (auto v = edit(shown[7], 7)) {
            w.altBackdrop = static_cast<uint8_t>(*v & 0xFF);
            rebuildAlt();
          }
          break;
        case kRowOk: {
          std::string missing;
          int firstMissing = -1;
          if (w.tileset.empty()) missing += "\n- Tileset", firstMissing = 1;
          if (w.backdrop.empty()) missing += "\n- Backdrop", firstMissing = firstMissing < 0 ? 2 : firstMissing;
          if (w.music.empty()) missing += "\n- Music", firstMissing = firstMissing < 0 ? 3 : firstMissing;
          if (!missing.empty()) {
            OkBox("You need to pick a value for the following\nsettings before you can proceed:\n" + missing, true);
            selected = firstMissing;
            boxShown = true;
            break;
          }
          auto before = s.level->Clone();
          if (!newLevel) PushUndo();
          TDuke2Map& m = *s.level;
          m.CZoneName = w.tileset;
          m.BackdropName = w.backdrop;
          m.MusicName = w.music;
          m.AltBackdrop = w.altBackdrop;
          m.Flags = w.flags;
          m.Width = w.width;
          m.Height = w.height;
          SetZoom(s.zoom);
          if (!LoadLevelAssets()) {
            // A tileset that cannot be read: the level keeps its settings
            // and the dialog stays open.
            if (!newLevel) s.undo.Pop();
            *s.level = *before;
            SetZoom(s.zoom);
            if (!newLevel) LoadLevelAssets();
            break;
          }
          s.modified = true;
          FlushInput();
          return true;
        }
        case kRowCancel:
          FlushInput();
          return false;
      }
      // After a picker or a message box the dialog opens again.
      if (boxShown) ZoomBox(left, top, cols, rows, kWhite, kDialogFill);
      FlushInput();
    }
    if (redraw) {
      Cls();
      DrawMenuBackdrop();
      DrawFrameBox(left, top, cols, rows, kWhite, kDialogFill);
      auto shown = values();
      for (int r = 0; r < 8; ++r) {
        int y = top + 8 + 8 * r;
        Text(kLabels[r], left + 16, y);
        Text(":", valueX - 16, y);
        Text(shown[static_cast<size_t>(r)], valueX, y);
      }
      if (selected < 8) DrawGlyph(GLYPH_ARROW_RIGHT, left + 8, top + 8 + 8 * selected);
      const int okX = left + 104, cancelX = left + 168, buttonY = top + 80;
      if (selected == kRowOk) {
        Text("\x1eOK\x1f", okX - 8, buttonY);
      } else {
        Text("OK", okX, buttonY);
      }
      if (selected == kRowCancel) {
        Text(
            "\x1e"
            "CANCEL\x1f",
            cancelX - 8, buttonY);
      } else {
        Text("CANCEL", cancelX, buttonY);
      }
      DrawFrameBox(left, previewTop, 40, 25, kWhite, kDialogFill);
      Text("Press F1 for more help.", left + 68, previewTop + 220);
      TImagePtr picture;
      bool isPreview = selected == 1 || selected == 2 || selected == 7;
      if (selected == 1) picture = tilesUpper;
      if (selected == 2) picture = backdrop;
      if (selected == 7) picture = altBackdrop;
      if (isPreview) {
        if (picture)
          DrawImage(*picture, static_cast<float>(left), static_cast<float>(previewTop));
        else
          Text("no preview available", left + 80, previewTop + 96);
        if (selected == 1) {
          SetColorRGB(kPanelColour);
          DrawRect(static_cast<float>(left), static_cast<float>(previewTop + 208), 320, 32);
          SetColorRGB(kWhite);
          if (tilesLower) DrawImage(*tilesLower, static_cast<float>(left), static_cast<float>(previewTop + 208));
        }
      } else if (selected < 8) {
        auto lines = WrapText(kHelp[selected], 38);
        for (size_t i = 0; i < lines.size(); ++i) Text(lines[i], left + 8, previewTop + 8 + 8 * static_cast<int>(i));
      }
      Flip();
      redraw = false;
    } else {
      redraw = IdleWait(16);
    }
  }
}
