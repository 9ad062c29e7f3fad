#include "editors/image_converter.h"

#include <string>
#include <vector>

#include "editors/pixel_editor.h"
#include "graphics/picture_conversion.h"
#include "pictures/bmp_file.h"
#include "pictures/palette_mapping.h"
#include "pictures/png_file.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/pixmap_io.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/menu_list.h"
#include "ui/menu_screen.h"
#include "ui/screen.h"

namespace {
constexpr int kPictureWidth = 320, kPictureHeight = 200;
constexpr int kBoxCols = 40;
// Three rows between the entries and the picture plus the picture's 25. With four entries the box
// has 32 rows and the picture fills rows 7 to 31.
constexpr int kPreviewRows = 28;  // the box's rows beyond its entries
const char* const kMNIFilter = "Duke Nukem II File (*.MNI):MNI";

// A box 40 cells wide with the entries from its second row and the
// preview area below them.
TMenuList ConverterBox(std::vector<std::string> entries) {
  TMenuList menu;
  menu.rows = static_cast<int>(entries.size()) + kPreviewRows;
  menu.cols = kBoxCols;
  menu.entries = std::move(entries);
  menu.left = (GraphicsWidth() - 8 * menu.cols) / 2;
  menu.top = (GraphicsHeight() - 8 * menu.rows) / 2;
  return menu;
}

// A row of frame glyphs across the box two rows under the last entry, and
// the picture 24 pixels under it, filling the rest of the box.
void DrawPreviewArea(const TMenuList& menu, const TImagePtr& preview) {
  const int count = static_cast<int>(menu.entries.size());
  const int separatorY = menu.top + 8 * (count + 2);
  DrawGlyph(GLYPH_T_RIGHT, menu.left - 8, separatorY);
  for (int i = 0; i < menu.cols; ++i) DrawGlyph(GLYPH_HORIZONTAL, menu.left + 8 * i, separatorY);
  DrawGlyph(GLYPH_T_LEFT, menu.left + 8 * menu.cols, separatorY);
  const int pictureY = menu.top + 8 * (count + 3);
  if (preview) {
    // The blend mode stays in force for later drawing, so Mask is put back once the picture is
    // drawn.
    SetBlend(TBlend::Alpha);
    SetAlpha(1);
    DrawImage(*preview, static_cast<float>(menu.left), static_cast<float>(pictureY));
    SetBlend(TBlend::Mask);
  } else {
    // Centred in the 320x200 area: 20 characters of 8 pixels take 160, which leaves 80 on either
    // side, and 96 pixels above the line leave 96 below it.
    DrawFontText("no preview available", menu.left + 80, pictureY + 96);
  }
}

void RebuildPreview() {
  auto& s = ImageConverter();
  // Without a picture the old preview is dropped too, and DrawPreviewArea shows its text instead.
  s.preview = s.picture ? s.picture->ToImage(true) : nullptr;
}

std::string SizeError(int width, int height) {
  return "ERROR: Image is sized " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels!\n\nImages must be sized 320x200 pixels.";
}

void ImportImage() {
  if (!ConfirmDiscardImage()) return;
  const std::string path = AskFile("Import Image", "Supported Image Files:BMP,MNI,PNG,GIF;All files:*", false, "");
  if (path.empty()) return;
  auto& s = ImageConverter();
  const TConvertInput in = LoadConvertiblePicture(path, 0);
  if (in.image) {
    if (in.image->fWidth == kPictureWidth && in.image->fHeight == kPictureHeight) {
      s.picture = in.image;
      s.changed = false;
      if (in.inexact > 0) OkBox(InexactPixelsMessage(in.inexact, "game colour"), false);
    } else
      OkBox(SizeError(in.image->fWidth, in.image->fHeight), true);
  } else if (in.pictureFile) {
    OkBox("ERROR: " + StripDir(path) + " " + in.problem, true);
  } else {
    OkBox("ERROR: " + StripDir(path) + " is in unknown format!", true);
  }
  RebuildPreview();
}

// The values are the row numbers in ChooseExport's menu and the indices of its previews, so all
// three must keep the same order.
enum TExportChoice { kBitmap, kPNG, kTiles, kSixteen, kVGA, kCancel };

// The six choices with a preview each; the chosen one, or kCancel.
int ChooseExport(const TIndexedImage& picture, const TImagePtr& shown) {
  // All previews are made before the menu opens, so moving the selection just picks another image.
  // BMP and PNG keep the picture as it is and share the one already shown, and "Cancel" has none.
  const std::vector<TImagePtr> previews = {
      shown,
      shown,
      GameLayoutPreview(picture, TGameLayout::Backdrop)->ToImage(true),
      GameLayoutPreview(picture, TGameLayout::FullScreen)->ToImage(true),
      GameLayoutPreview(picture, TGameLayout::VGA)->ToImage(true),
      nullptr,
  };
  TMenuList menu = ConverterBox({"Export As Bitmap", "Export As PNG", "Export As 16-Color Tiles (Backdrop)",
                                 "Export As 16-Color Image", "Export As 256-Color Image", "Cancel"});
  menu.preview = [&](const TMenuList& m) { DrawPreviewArea(m, previews[static_cast<size_t>(m.selected)]); };
  OpenMenuList(menu);
  // Escape and a close request leave the loop with this value, so ExportImage has a single case
  // for giving up.
  int chosen = kCancel;
  for (;;) {
    PollSystem();
    const TMenuEvent event = UpdateMenuList(menu);
    if (event == TMenuEvent::Chosen) {
      chosen = menu.selected;
      break;
    }
    if (event == TMenuEvent::Cancelled || BoxCloseRequested()) break;
    PresentMenuScreen(menu);
  }
  FlushInput();
  return chosen;
}

// The writer's result as the user sees it: an exported picture counts as
// saved, a failed one says so.
void Exported(bool written, const std::string& path) {
  if (written) {
    ImageConverter().changed = false;
    return;
  }
  OkBox("An error occured while writing " + StripDir(path) + "\n\nThe image was NOT exported!", true);
}

void ExportImage() {
  auto& s = ImageConverter();
  // Dereferenced without a check: RunImageConverter lets this be called only when a picture is
  // loaded.
  const TIndexedImagePtr picture = s.picture;
  const bool manyColours = picture->fColorTable.size() > 16;
  std::string path;
  switch (ChooseExport(*picture, s.preview)) {
    case kBitmap:
      path = AskFile("Export Bitmap...", "Bitmap (*.BMP):BMP", true, "");
      // Up to 16 colours are written with 4 bits per pixel, 17 or more with 8. An empty path means
      // the dialog was cancelled, and the changed flag then stays as it was.
      if (!path.empty()) Exported(SaveIndexedBMP(picture, path, manyColours ? 8 : 4, true), path);
      break;
    case kPNG:
      path = AskFile("Export PNG...", "Portable Network Graphics (*.PNG):PNG", true, "");
      if (!path.empty()) Exported(SaveIndexedPNG(picture, path, false), path);
      break;
    case kTiles:
      // Asked whatever the number of colours, because this layout loses the colour table in any
      // case; index 18, for instance, is stored as 2.
      if (!YesNoBox("Tiled Images will be saved without a color table.\nOnly the color indices (modulo 16) are "
                    "stored.\n\nDo you want to export anyway?",
                    true))
        break;
      path = AskFile("Export 16-color Tiles...", kMNIFilter, true, "");
      if (!path.empty()) Exported(SaveGameLayoutPicture(*picture, TGameLayout::Backdrop, path), path);
      break;
    case kSixteen:
      // A picture of 16 colours or fewer loses nothing here, so it goes straight to the file
      // dialog.
      if (manyColours && !YesNoBox("The image has more than 16 colors! Only the\nfirst 16 colors in the palette "
                                   "will be kept\nand color indices will be truncated (modulo 16)\nwhen exporting "
                                   "as a 16-color image, thus\nleading to a loss of color information.\n\nDo you "
                                   "want to export anyway?",
                                   true))
        break;
      path = AskFile("Export 16-color Image...", kMNIFilter, true, "");
      if (!path.empty()) Exported(SaveGameLayoutPicture(*picture, TGameLayout::FullScreen, path), path);
      break;
    case kVGA:
      path = AskFile("Export 256-color Image...", kMNIFilter, true, "");
      if (!path.empty()) Exported(SaveGameLayoutPicture(*picture, TGameLayout::VGA, path), path);
      break;
    default:
      break;
  }
}

void EditPicture() {
  auto& s = ImageConverter();
  // Set but not cleared here: leaving the editor without a new change must not hide an earlier one
  // that was never exported.
  if (EditImage(s.picture, TSwatchBar::Sixteen, false)) s.changed = true;
  RebuildPreview();
}
}  // namespace

TImageConverterState& ImageConverter() {
  // Created at the first call and shared by all callers, so the picture outlives the screen.
  static TImageConverterState state;
  return state;
}

void ResetImageConverter() { ImageConverter() = TImageConverterState{}; }

bool ConfirmDiscardImage() {
  if (!ImageConverter().picture || !ImageConverter().changed) return true;
  return YesNoBox("Image has been changed.\n\nProceed anyway?", true);
}

void RunImageConverter() {
  TMenuScreen screen;
  const char* const missing = "No image loaded!";
  // Every entry opens the box again; the picture stays for the next visit,
  // but the program may end before then: a retouched picture that was never
  // exported is asked about on leaving.
  // clang-format off
  screen.entries = {
      {"Import Image", Reopens<ImportImage>},
      {"Export Image", Reopens<ExportImage>, missing},
      {"Edit Image", Reopens<EditPicture>, missing},
      {"Back To Main Menu", LeaveMenu},
  };
  // clang-format on
  screen.loaded = [] { return ImageConverter().picture != nullptr; };
  screen.mayClose = ConfirmDiscardImage;
  screen.help = TScreenHelp::ImageConverter;
  TMenuList menu = ConverterBox(MenuTexts(screen));
  menu.preview = [](const TMenuList& m) { DrawPreviewArea(m, ImageConverter().preview); };
  if (ImageConverter().picture && !ImageConverter().preview) RebuildPreview();
  RunMenuScreen(screen, menu);
}
