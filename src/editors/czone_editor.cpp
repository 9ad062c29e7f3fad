#include "editors/czone_editor.h"

#include <algorithm>
#include <array>

#include "base/log.h"
#include "base/text_util.h"
#include "editors/pixel_editor.h"
#include "editors/tile_attribute_dialog.h"
#include "gamedata/game_files.h"
#include "pictures/picture_file.h"
#include "platform/files.h"
#include "platform/input.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/kept_view.h"
#include "ui/menu_list.h"
#include "ui/menu_screen.h"
#include "ui/screen.h"
#include "ui/screen_help.h"

namespace {
const char* const kCZoneFilter = "Duke Nukem II Data Files (*.MNI):MNI;All files:*";
const char* const kImportFilter = "Image Files (*.BMP *.GIF *.PNG):BMP,PNG,GIF";
const char* const kExportFilter =
    "Portable Network Graphics (*.PNG):PNG;Bitmap (*.BMP):BMP;Graphics Interchange Format (*.GIF):GIF";
const char* const kTransparentSolidQuestion =
    "The edited CZone image uses transparent pixels\nin the solid tiles area.\n\nDo you wish to use the image "
    "anyway and thus\nlose the transparency information?\n\nSelect \"No\" to keep editing the image.";

constexpr int kEditCols = 40, kEditRows = 33;
// 40 x 29 tiles of 8 pixels make exactly 1160, so each pixel of the area belongs to a tile.
constexpr int kAreaWidth = 320, kAreaHeight = 232;
constexpr int kMaskedTiles = kCZoneTiles - kCZoneSolidTiles;
// 1000 solid tiles of 64 pixels. At 40 tiles a row they fill 25 whole rows, so in a picture 320
// wide they are its first 64000 pixels.
constexpr int kSolidPixels = 64000;
constexpr uint32_t kTileAreaColour = 0x61569D;

// Empty until SetCZoneSavedHook sets it, so it has to be tested before the call.
std::function<void(const std::string&)>& SavedHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

// The attribute symbols of every tile in one image, made again only when
// the words (or the font) change: drawing them glyph by glyph would cost up
// to sixteen draws a tile.
struct TOverlayCache {
  // Holding the pointer keeps that tileset alive, so a new one cannot appear at the same address
  // and pass for it.
  TCZonePtr tileset;
  std::array<uint16_t, kCZoneAttributeWords> words{};
  TImagePtr font;
  TImagePtr image;  // kCZoneTiles frames of 8x8
};
TOverlayCache& OverlayCache() {
  static TOverlayCache cache;
  return cache;
}

const TImagePtr& AttributeOverlay() {
  const auto& s = CZoneEditor();
  auto& c = OverlayCache();
  const TImagePtr font = FontImage();
  // Comparing all the words at each draw means that no edit has to report itself to the cache. The
  // tileset is used without a test, so the caller must have one.
  if (c.image && c.tileset == s.tileset && c.font == font && c.words == s.tileset->Attributes) return c.image;
  c.tileset = s.tileset;
  c.font = font;
  c.words = s.tileset->Attributes;
  const TPixmapPtr symbols = s.tileset->ExportAttributePixmap();
  // When this fails the image stays null, and the next call tries again even if nothing has
  // changed.
  c.image = symbols ? TImage::FromPixmap(symbols, 8, 8, kCZoneTiles) : nullptr;
  return c.image;
}

// The tile under a screen position in edit mode, or -1.
int TileAt(int x, int y) {
  const TCZoneEditLayout l = CZoneEditLayout();
  const int ax = x - l.left, ay = y - l.TilesTop();
  // Negative offsets must go before the division, which rounds toward zero: -3 / 8 is 0 and would
  // hit the first column. An offset of 25, 50 gives 3 + 40 * 6 = tile 243.
  if (ax < 0 || ay < 0 || ax >= kAreaWidth || ay >= kAreaHeight) return -1;
  return ax / 8 + 40 * (ay / 8);
}

// Where the file requesters open: beside the tileset, else in the game folder.
std::string RequesterStart() {
  const auto& s = CZoneEditor();
  return s.fileName.empty() ? GameFileAccess().gameFolder : s.fileName;
}

bool UsesTransparentSolidPixels(const TIndexedImage& picture) {
  // The limit keeps the search inside a picture with fewer pixels than the solid area.
  const size_t solid = std::min(picture.fPixels.size(), static_cast<size_t>(kSolidPixels));
  // Indices 0 to 15 are the colours a solid tile can hold; any higher one counts as transparent.
  return std::any_of(picture.fPixels.begin(), picture.fPixels.begin() + static_cast<std::ptrdiff_t>(solid),
                     [](uint8_t index) { return index > 15; });
}

bool ImportTileGraphics() {
  const std::string path = AskFile("Import Tile Graphics", kImportFilter, false, "");
  if (path.empty()) return false;
  MessageStrip("Importing tile graphics...");
  auto& s = CZoneEditor();
  const TTileImportResult read = ImportTilePicture(*s.tileset, path);
  switch (read.result) {
    case TTileImport::Unreadable:
      OkBox(TileImportProblem(read, path), true);
      return false;
    case TTileImport::WrongTileCount:
      OkBox("ERROR: image must consist of 1160 8x8 pixel tiles!", true);
      return false;
    case TTileImport::Imported:
      break;
  }
  if (read.inexact > 0) OkBox(InexactPixelsMessage(read.inexact, "game colour"), false);
  RebuildTileImages();
  s.changed = true;
  return true;
}

bool NewCZone() {
  if (!ConfirmDiscardCZone()) return false;
  auto& s = CZoneEditor();
  // The copy shares the old tileset instead of duplicating it. That is enough, because the import
  // below goes into a new object, and one assignment brings back tileset, images, name and flag.
  const TCZoneEditorState previous = s;
  s.tileset = std::make_shared<TCZone>();
  if (!ImportTileGraphics()) {
    s = previous;
    return false;
  }
  // Without a name, Save asks for one instead of writing over the previous tileset's file.
  s.fileName.clear();
  s.changed = true;
  return true;
}

void ExportTileGraphics() {
  const std::string path = AskFile("Export Tile Graphics", kExportFilter, true, "");
  if (path.empty()) return;
  MessageStrip("Exporting tile graphics...");
  // A name without a picture extension has been answered with its own box.
  if (!ExportTilePicture(*CZoneEditor().tileset, path) && IsPictureExtension(ExtractExt(path)))
    OkBox("An error occured while writing " + StripDir(path), true);
}

void EditTileGraphics() {
  auto& s = CZoneEditor();
  const TIndexedImagePtr picture = s.tileset->ExportImage();
  bool modified = false;
  for (;;) {
    if (!EditImage(picture, TSwatchBar::Sixteen, modified)) return;
    auto takePicture = [&] {
      if (UsesTransparentSolidPixels(*picture) && !YesNoBox(kTransparentSolidQuestion, true)) return false;
      s.tileset->ImportImage(picture);
      RebuildTileImages();
      s.changed = true;
      return true;
    };
    // A close request that ended the pixel editor waits until the user has
    // answered and the picture is in the tileset; then the menu asks about it.
    const TCloseAnswer close = TakeCloseRequest(TCloseTo::Owner, takePicture);
    if (close == TCloseAnswer::Allowed || (close == TCloseAnswer::NoRequest && takePicture())) return;
    modified = true;  // back to the picture, which still holds the edits
  }
}

void EditAttributes(int tile) {
  auto& s = CZoneEditor();
  const bool solid = tile < kCZoneSolidTiles;
  const auto word = static_cast<uint16_t>(tile);
  // The dialog gets an image and a frame in it, and masked frames count from 0 again: tile 1005 is
  // masked frame 5. An empty result changes nothing.
  if (auto edited = TileAttributeDialog(s.tileset->GetAttributes(word), solid ? s.solidTiles : s.maskedTiles,
                                        solid ? tile : tile - kCZoneSolidTiles)) {
    s.tileset->SetAttributes(word, *edited);
    // No RebuildTileImages is needed, since attributes are not part of the tile images and the
    // overlay compares the words itself.
    s.changed = true;
  }
}

// The arrow keys move the mark over the grid of tiles; the first key
// without a mark puts it on tile 0. True when it moved.
bool MoveSelectedTile(int& tile) {
  const bool left = KeyRepeat(KEY_LEFT, 20, 4), right = KeyRepeat(KEY_RIGHT, 20, 4);
  const bool up = KeyRepeat(KEY_UP, 20, 4), down = KeyRepeat(KEY_DOWN, 20, 4);
  if (!left && !right && !up && !down) return false;
  int to = 0;
  if (tile >= 0) {
    to = std::clamp(tile + (right ? 1 : 0) - (left ? 1 : 0), 0, kCZoneTiles - 1);
    if (up && to >= kEditCols) to -= kEditCols;
    if (down && to + kEditCols < kCZoneTiles) to += kEditCols;
  }
  const bool moved = to != tile;
  tile = to;
  return moved;
}

void EditMode() {
  auto& s = CZoneEditor();
  if (!s.tileset) return;
  TCZoneEditView& view = KeepViewFor(CZoneEditView(), s.tileset);
  FlushInput();
  bool redraw = true;
  int hovered = TileAt(MouseX(), MouseY());
  // The dialog opens on the tile and marks it; afterwards the tile under
  // the mouse is taken anew, as the mouse moved over the dialog.
  auto edit = [&](int tile) {
    view.selectedTile = tile;
    EditAttributes(tile);
    hovered = TileAt(MouseX(), MouseY());
    redraw = true;
  };
  for (;;) {
    PollSystem();
    if (KeyRepeat(KEY_TAB, 20, 4)) {
      view.attributeOverlay = !view.attributeOverlay;
      redraw = true;
    }
    if (ScreenHelpKey(TScreenHelp::CZoneEditMode)) redraw = true;
    if (MoveSelectedTile(view.selectedTile)) redraw = true;
    const bool click = MouseHit(MOUSE_LEFT) > 0;
    const int pointed = TileAt(MouseX(), MouseY());
    if (pointed != hovered) {
      hovered = pointed;
      redraw = true;
    }
    if (click && pointed >= 0) edit(pointed);
    const bool enter = KeyHit(KEY_RETURN) > 0;
    if (AltEnterToggled(enter)) {
      redraw = true;
    } else if (enter && view.selectedTile >= 0) {
      edit(view.selectedTile);
    }
    if (KeyHit(KEY_ESCAPE) > 0) break;
    EndProgramOnCloseRequest(ConfirmDiscardCZone, redraw);
    PresentOrIdle(redraw, DrawCZoneEditMode);
  }
  FlushInput();
}
}  // namespace

TCZoneEditorState& CZoneEditor() {
  static TCZoneEditorState state;
  return state;
}

TCZoneEditView& CZoneEditView() {
  static TCZoneEditView view;
  return view;
}

void ResetCZoneEditor() {
  CZoneEditor() = TCZoneEditorState{};
  CZoneEditView() = TCZoneEditView{};
  OverlayCache() = TOverlayCache{};
}

void SetCZoneSavedHook(std::function<void(const std::string& path)> hook) { SavedHook() = std::move(hook); }

// Computed at each call, so it follows the current screen size. The box is 320 x 264 pixels: on
// 640 x 480 it starts at 160, 108.
TCZoneEditLayout CZoneEditLayout() {
  TCZoneEditLayout l;
  l.left = (GraphicsWidth() - 8 * kEditCols) / 2;
  l.top = (GraphicsHeight() - 8 * kEditRows) / 2;
  return l;
}

void RebuildTileImages() {
  auto& s = CZoneEditor();
  // Cleared first, so a missing picture leaves a null image, which drawing skips, and not the
  // frames of an earlier tileset.
  s.solidTiles = s.maskedTiles = nullptr;
  if (!s.tileset) return;
  if (s.tileset->SolidImg)
    s.solidTiles = TImage::FromPixmap(s.tileset->SolidImg->ToPixmap(true), 8, 8, kCZoneSolidTiles);
  if (s.tileset->MaskedImg)
    s.maskedTiles = TImage::FromPixmap(s.tileset->MaskedImg->ToPixmap(true), 8, 8, kMaskedTiles);
}

void DrawCZoneEditMode() {
  const auto& s = CZoneEditor();
  const TCZoneEditLayout l = CZoneEditLayout();
  Cls();
  DrawMenuBackdrop();
  DrawFrameBox(l.left, l.top, kEditCols, kEditRows, kWhite, 0);
  DrawFontText(" Click on a tile to edit its attributes", l.left, l.top);
  // The tile area's frame, its corners joined to the box's sides.
  const int areaTop = l.TilesTop(), areaBottom = areaTop + kAreaHeight, right = l.left + kAreaWidth;
  DrawFrameBox(l.left, areaTop, kAreaWidth / 8, kAreaHeight / 8, kWhite, kTileAreaColour);
  for (int y : {areaTop - 8, areaBottom}) {
    DrawGlyph(GLYPH_T_RIGHT, l.left - 8, y);
    DrawGlyph(GLYPH_T_LEFT, right, y);
  }
  if (!s.tileset) return;
  for (int t = 0; t < kCZoneTiles; ++t) {
    const bool solid = t < kCZoneSolidTiles;
    const TImagePtr& tiles = solid ? s.solidTiles : s.maskedTiles;
    if (tiles)
      DrawImage(*tiles, static_cast<float>(l.TileX(t)), static_cast<float>(l.TileY(t)),
                solid ? t : t - kCZoneSolidTiles);
  }
  const TCZoneEditView& view = CZoneEditView();
  if (view.attributeOverlay)
    if (const TImagePtr& overlay = AttributeOverlay())
      for (int t = 0; t < kCZoneTiles; ++t)
        if (s.tileset->GetAttributes(static_cast<uint16_t>(t)) != 0)
          DrawImage(*overlay, static_cast<float>(l.TileX(t)), static_cast<float>(l.TileY(t)), t);
  const int selected = view.selectedTile;
  if (selected >= 0 && selected < kCZoneTiles) {
    // Black around white, so the mark shows on tiles of any colour.
    SetColorRGB(0);
    DrawOutline(l.TileX(selected) - 1, l.TileY(selected) - 1, 10, 10);
    SetColorRGB(kWhite);
    DrawOutline(l.TileX(selected), l.TileY(selected), 8, 8);
  }
  // The tile under the mouse, else the marked one.
  const int hovered = TileAt(MouseX(), MouseY());
  const int shown = hovered >= 0 ? hovered : selected;
  if (shown >= 0 && shown < kCZoneTiles) {
    DrawFontText("Tile: " + std::to_string(shown), l.left + 8, l.InfoY());
    DrawFontText("Attributes: " + HexDigits(s.tileset->GetAttributes(static_cast<uint16_t>(shown)), 4), l.left + 8 + 96,
                 l.InfoY());
  }
}

bool ConfirmDiscardCZone() {
  auto& s = CZoneEditor();
  if (!s.changed) return true;
  const int answer = YesNoAbortBox("CZone has been changed.\n\nSave changes before proceeding?", true);
  // A new tileset has an empty name, so the save asks for one. Cancelling that request or failing
  // to write gives false, and the caller must not go on.
  if (answer == 1) return SaveCZoneFile(s.fileName);
  return answer == 0;
}

// Does not ask about unsaved changes; a caller that may have some must call ConfirmDiscardCZone
// first, as the menu does.
bool LoadCZoneFile(const std::string& requested) {
  std::string path = requested;
  if (path.empty()) {
    path = AskFile("Open CZone file", kCZoneFilter, false, RequesterStart());
    if (path.empty()) return false;
  }
  if (FileType(path) != TFileType::File || FileSize(path) != kCZoneFileSize) {
    OkBox(StripDir(path) + " is not a valid Duke Nukem II CZone file!", true);
    return false;
  }
  MessageStrip("Loading CZone...");
  LogLine("Loading CZone from " + path);
  LogLine("");
  // Read into a local first, so that a failure leaves the current tileset, name and flag in place.
  TCZonePtr zone = LoadCZone(path);
  if (!zone) {
    OkBox("An error occured while reading " + StripDir(path), true);
    return false;
  }
  auto& s = CZoneEditor();
  s.tileset = zone;
  s.fileName = path;
  s.changed = false;
  // Has to come after the new tileset is stored, because it reads the tileset from the state.
  RebuildTileImages();
  return true;
}

bool SaveCZoneFile(const std::string& requested) {
  auto& s = CZoneEditor();
  if (!s.tileset) return false;
  std::string path = requested;
  if (path.empty()) {
    path = AskFile("Save CZone as...", kCZoneFilter, true, RequesterStart());
    if (path.empty()) return false;
  }
  MessageStrip("Saving CZone...");
  LogLine("Saving CZone to " + path);
  LogLine("");
  std::string why;
  if (!s.tileset->SaveCZone(path, &why)) {
    if (!why.empty()) LogLine("ERROR: " + why);
    OkBox("An error occured while writing " + StripDir(path) + "\n\nCZone was NOT saved!", true);
    return false;
  }
  s.fileName = path;
  s.changed = false;
  if (SavedHook()) SavedHook()(path);
  ShowStatusNote("Saved " + StripDir(path));
  return true;
}

namespace {
bool LoadEntry() { return ConfirmDiscardCZone() && LoadCZoneFile(""); }
bool SaveEntry() { return SaveCZoneFile(CZoneEditor().fileName); }
bool SaveAsEntry() { return SaveCZoneFile(""); }
}  // namespace

void RunCZoneEditor(bool startInEditMode) {
  TMenuScreen screen;
  const char* const missing = "No CZone loaded!";
  // Every entry opens the box again.
  // clang-format off
  screen.entries = {
      {"New CZone", ThenScreen<NewCZone, EditMode>},
      {"Load CZone", ThenScreen<LoadEntry, EditMode>},
      {"Save CZone", ThenScreen<SaveEntry, EditMode>, missing},
      {"Save CZone As", ThenScreen<SaveAsEntry, EditMode>, missing},
      {"Import Tile Graphics", ThenScreen<ImportTileGraphics, EditMode>, missing},
      {"Export Tile Graphics", Reopens<ExportTileGraphics>, missing},
      {"Edit Tile Graphics", Reopens<EditTileGraphics>, missing},
      {"Back To Edit Mode", Reopens<EditMode>, missing},
      {"Back To Main Menu", LeaveMenu},
  };
  // clang-format on
  screen.loaded = [] { return CZoneEditor().tileset != nullptr; };
  screen.mayClose = ConfirmDiscardCZone;
  screen.editScreen = EditMode;
  screen.help = TScreenHelp::CZoneMenu;
  if (startInEditMode && CZoneEditor().tileset) EditMode();
  RunMenuScreen(screen, 40);
}
