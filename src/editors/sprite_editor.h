// The sprite editor: its menu (loading and saving the sprite files, every
// frame out to pictures and back) and the editing screen with a column of
// sprites, one of the selected sprite's frames and one of the frame's
// properties beside a preview of the frame.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics.h"

class TImageInfo;

// The menu screen, from the main menu; returns when the user goes back to
// it. openEditor: with a sprite set loaded, the editing screen opens first.
void SpriteEditorMenu(bool openEditor);
// True when nothing is unsaved, or after the user saved or chose to discard
// the changes; false when the user stays (Cancel, or a failed save).
bool AskSaveSprites();
// The editing screen over the loaded sprite set; returns to the menu.
void SpriteEditor();
// Every frame as S<sprite>_F<frame>.png in the folder, and back.
void ExportAllSprites(const std::string& folder);
void ImportAllSprites(const std::string& folder);

// Where the editing screen stands; it is kept for the next visit while the
// same sprite set is loaded.
struct TSpriteEditorView {
  int focus = 0;     // 0 sprites, 1 frames, 2 properties
  int sprite = -1;   // -1: the sprite-count line
  int frame = -2;    // -2: the frame-count line, -1: the draw-index line
  int property = 0;  // 0-5: Handle X, Handle Y, Unknown Data, Import, Export, Edit
  int spriteScroll = 0, frameScroll = 0;
  double zoom = 1;
  TImagePtr preview;  // the selected frame, or none
  // The set the view was made for (ui/kept_view.h).
  std::weak_ptr<TImageInfo> document;
};
TSpriteEditorView& SpriteEditorView();

// The game spawns actors only in its passes for these draw indices.
constexpr int kFirstSpawnedDrawIndex = -1, kLastSpawnedDrawIndex = 3;
constexpr const char* kDrawIndexNote = "NOTE: the game spawns only draw indices -1 to 3";

// The editing screen drawn without its loop, as it opens on the current
// sprite set (benchmarks). Select moves to a sprite and frame as the keys
// would.
class TSpriteEditorScreen;
class TSpriteEditorFrame {
 public:
  TSpriteEditorFrame();
  ~TSpriteEditorFrame();
  void Select(int sprite, int frame);
  void Draw();

 private:
  std::unique_ptr<TSpriteEditorScreen> screen_;
};
