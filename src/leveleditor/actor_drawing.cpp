#include "leveleditor/actor_drawing.h"

#include "gamedata/actor_catalogue.h"
#include "sprites/actor_images.h"
#include "ui/screen.h"

void DrawActor(int type, float x, float y, bool sprites) {
  if (type < 0 || type >= kActorTypeCount) return;
  if (sprites) {
    auto& set = ActorImages();
    if (set.built && static_cast<size_t>(type) < set.layers.size()) {
      const auto& layers = set.layers[static_cast<size_t>(type)];
      if (!layers.empty() && layers.front()) {
        for (const auto& image : layers)
          if (image) DrawImage(*image, x, y, 0);
        return;
      }
    }
  }
  if (TImagePtr icons = IconImage()) DrawImage(*icons, x, y, type);
}
