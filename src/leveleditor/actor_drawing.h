// Drawing an actor in the level views.
#pragma once

// With the actor image set (sprites) or, without it, the type's icon.
void DrawActor(int type, float x, float y, bool sprites);
