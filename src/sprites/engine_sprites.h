// Sprites whose frame count the game's engine relies on (resources/
// engine_sprites.txt), and the check of a sprite set against them.
#pragma once

#include <string>
#include <vector>

class TImageInfo;
class TStream;

struct TEngineSpriteRule {
  int sprite = 0;
  bool exact = false;  // exactly `frames`; otherwise at least
  int frames = 0;
  std::string name;
};

// The rules of a table in the resource's format; lines that are not a rule
// are skipped. The built-in table is read once.
std::vector<TEngineSpriteRule> ParseEngineSpriteRules(TStream& stream);
const std::vector<TEngineSpriteRule>& EngineSpriteRules();

// One line per sprite the set breaks, e.g. "sprite 29 (the menu font) has 1
// frame; the engine draws exactly 67". A sprite the set does not hold at all
// counts as having 0 frames.
std::vector<std::string> EngineSpriteProblems(const TImageInfo& set);
