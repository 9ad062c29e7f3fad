// What the game's engine needs beyond the level check's limits: a level
// that breaks these loads in the editor and misbehaves in the game. Each
// finding is one line beginning "NOTE: "; they count as neither errors nor
// warnings.
#pragma once

#include <string>
#include <vector>

class TDuke2Map;
class TImageInfo;

struct TEngineNoteContext {
  std::string levelFile;                // the level's file name, "" for a new level
  const TImageInfo* sprites = nullptr;  // the sprite set, when loaded
};

std::vector<std::string> EngineNotes(const TDuke2Map& level, const TEngineNoteContext& context);
