// The actor image set the level views draw actors with: per actor type an
// ordered list of layers (drawable images with handles, later ones on top),
// built from the sprite files with the level editor's compositions.
#pragma once

#include <memory>
#include <vector>

#include "gamedata/actor_catalogue.h"
#include "graphics/palette.h"
#include "platform/graphics.h"
#include "platform/stream.h"
#include "sprites/sprite_file.h"

struct TActorImageState {
  std::vector<std::vector<TImagePtr>> layers;  // kActorTypeCount lists once built
  bool built = false;
  bool paletteKept = false;
  TColorTable palette;  // SpritePalette(-1), taken on first use
  // Only while a build runs: the table and the open ACTORS.MNI.
  TImageInfoPtr info;
  std::unique_ptr<TStream> data;
};
TActorImageState& ActorImages();
void ResetActorImages();

// Builds the set over a table and an open ACTORS.MNI (which it closes);
// leaves it unbuilt (with a log warning, false) when either is missing or
// the table holds no sprite.
bool BuildActorImages(const TImageInfoPtr& info, std::unique_ptr<TStream> data);
// A frame of the build's sprite files with its handle on the actor's tile;
// null when the sprite or frame does not exist or its data cannot be read.
TImagePtr ActorFrameImage(int sprite, int frame);

// An actor type's layers composed into one picture with transparency, as
// the level views draw them over each other; *anchorX, *anchorY is where
// the top-left corner of the actor's own cell lies in it. Null when no
// layer has a picture.
TPixmapPtr ComposeActorLayers(const std::vector<TImagePtr>& layers, int* anchorX, int* anchorY);
