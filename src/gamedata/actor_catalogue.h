// The catalogue of actor types: a name per type number and the ordered
// palette the level editor offers. Read once at start from actors.txt (a
// file in the working folder replaces the built-in copy).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/level_file.h"
#include "platform/stream.h"

constexpr int kActorTypeCount = 304;   // type numbers 0..303, one icon each
constexpr int kActorPaletteRow = 40;   // the side bar shows the palette in rows of 40
constexpr int kMaxActorPalette = 320;  // no-actor entry plus at most 319 catalogue lines

struct TActorCatalogue {
  bool loaded = false;
  // Entry 0 is kNoActor, then the catalogue's types in file order, then
  // kNoActor up to a multiple of 40 entries.
  std::vector<uint16_t> palette;
  // Meaningful palette entries, the no-actor entry included.
  int count = 0;
  // Indexed by type number; "" for types without a line. The name begins
  // with the category word ("ENEMY  replicable droid").
  std::vector<std::string> names;
};

TActorCatalogue& ActorCatalogue();
void ResetActorCatalogue();

// Reads ./actors.txt, or the built-in copy when there is none.
void LoadActorCatalogue();
// Reads the catalogue from the stream; null means none could be opened
// (every type then appears in the palette, without names).
void LoadActorCatalogueFrom(TStream* source);

// Accessors load the catalogue on first use.
const std::vector<uint16_t>& ActorPalette();
uint16_t ActorPaletteEntry(int index);  // kNoActor outside the palette
std::string ActorName(int type);        // "" outside 0..303 or without a line
// The first word of the name (ENEMY, DECO, DUKE, BOX, BONUS, SPECIAL, PLAT,
// HAZARD, FLAG, SCREEN in the built-in copy); "" without a name.
std::string ActorCategory(int type);
// What a typed filter finds: a number the types whose number begins with
// it, other text the names holding it in any letter case.
bool ActorMatchesFilter(uint16_t type, const std::string& text);
// The palette narrowed to what the filter finds, in palette order: the
// no-actor entry stays first and the length stays, filled with kNoActor.
std::vector<uint16_t> FilterActorPalette(const std::string& text);
