// The one pixel editor of the program: the CZone editor's tile graphics,
// the image converter's picture, sprite frames and animation frames are all
// retouched here. It edits colour indices only, never the size or the
// colour table.
#pragma once

#include <memory>

#include "pictures/indexed_image.h"

// How many colours the bottom bar offers as swatches.
enum class TSwatchBar {
  Sixteen,  // pictures in 16 colours (or more, through the palette box)
  Two,      // two-colour sprites
};

// Runs the editor on a working copy of image until the user leaves it
// (Escape, or a close request, which is then handed back to the caller).
// modified: whether the caller's picture already counts as changed, so
// leaving asks even before anything is drawn.
// Returns true when the user chose to keep the changes: they are then in
// image's indices. Returns false when there was nothing to keep, the user
// declined to save, or image is null. Other frames chained to image are
// neither shown nor changed.
bool EditImage(const TIndexedImagePtr& image, TSwatchBar bar, bool modified);

// The view the editor keeps for the whole program run.
struct TPixelEditorView {
  float zoom = 8;  // screen pixels per image pixel
  bool grid = false;
  bool transparency = true;  // transparent colours over the checker
};
TPixelEditorView& PixelEditorView();
// Tests: the view as the program starts with it.
void ResetPixelEditorView();

// Zoom limits: halving or doubling stops here.
constexpr float kMinPixelEditorZoom = 0.25f;
constexpr float kMaxPixelEditorZoom = 64;

// The editor's screen for a picture, drawn without its loop: what one frame
// costs (benchmarks). The picture is shown as EditImage opens it, with the
// program's view.
class TPixelEditor;
class TPixelEditorFrame {
 public:
  TPixelEditorFrame(const TIndexedImagePtr& image, TSwatchBar bar);
  ~TPixelEditorFrame();
  void Draw();
  // The next Draw makes the picture's drawable image anew, as after a stroke.
  void PictureChanged();

 private:
  std::unique_ptr<TPixelEditor> editor_;
};
