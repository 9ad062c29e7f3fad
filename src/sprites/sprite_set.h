// The sprite set the sprite editor works on, shared with the level views
// and the memory estimate: loaded from the game folder, saved back with the
// questions that guard the game's sprite data.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics.h"
#include "platform/stream.h"
#include "sprites/sprite_file.h"

struct TSpriteState {
  TImageInfoPtr sprites;  // null until loaded
  bool spritesModified = false;
  bool layoutChanged = false;  // ACTORS.MNI must be written anew
};
TSpriteState& SpriteState();
// Forgets the sprite set and the actor image set.
void ResetSpriteState();

// The sprite files come from the game folder and the game-file access
// (gamedata/game_files.h); messages and questions go through the program's
// reporter.

// The game file of that name (ACTRINFO.MNI), loose or from the archive.
TImageInfoPtr ReadActorInfo(const std::string& name);

// Builds the actor image set (sprites/actor_images.h) from the game's
// sprite files; leaves it unbuilt (with a log warning, false) when either
// file is missing or unreadable.
bool LoadLevelEditorSprites();

// Loads both files into a new current set with a report of irregular
// layouts in the log; false (with a log line) when they cannot be read or
// no game folder is known.
bool LoadSprites();
// Asks, then writes both files into the game folder through temporary
// files; the actor image set follows the saved frames.
bool SaveSprites();

// The current set's frame as a drawable image with transparency.
TImagePtr SpriteFrameImage(int sprite, int frame);
