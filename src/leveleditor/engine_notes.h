// What the game's engine needs beyond the level check's limits: a level
// that breaks these loads in the editor and misbehaves in the game. Each
// finding is one line beginning "NOTE: "; they count as neither errors nor
// warnings.
#pragma once

#include <string>
#include <vector>

class TDuke2Map;
class TImageInfo;
struct TDuke2Actor;

struct TEngineNoteContext {
  std::string levelFile;                // the level's file name, "" for a new level
  const TImageInfo* sprites = nullptr;  // the sprite set, when loaded
  // The actor records in the order the level's file holds them; null: the
  // order saving writes (cell by cell), as for a level being edited.
  const std::vector<TDuke2Actor>* fileRecords = nullptr;
};

std::vector<std::string> EngineNotes(const TDuke2Map& level, const TEngineNoteContext& context);

// A skill flag applies to the record after it. Saving writes the records
// cell by cell, so a file in another order can give a flag another actor
// once saved: one line per such flag, "skill flag 82 at X=30, Y=10 applies
// to actor 14 at X=30, Y=11 in the file, and to actor 14 at X=40, Y=10 once
// saved".
std::vector<std::string> SkillFlagMoves(const TDuke2Map& level, const std::vector<TDuke2Actor>& fileRecords);
