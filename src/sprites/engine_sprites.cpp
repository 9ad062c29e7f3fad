#include "sprites/engine_sprites.h"

#include <sstream>

#include "platform/resources.h"
#include "platform/stream.h"
#include "sprites/sprite_file.h"

std::vector<TEngineSpriteRule> ParseEngineSpriteRules(TStream& stream) {
  std::vector<TEngineSpriteRule> rules;
  while (!stream.Eof()) {
    const std::string line = stream.ReadLine();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    TEngineSpriteRule rule;
    std::string kind;
    if (!(words >> rule.sprite >> kind >> rule.frames)) continue;
    if ((kind != "exactly" && kind != "at-least") || rule.sprite < 0 || rule.frames < 1) continue;
    rule.exact = kind == "exactly";
    std::getline(words >> std::ws, rule.name);
    while (!rule.name.empty() && (rule.name.back() == '\r' || rule.name.back() == ' ')) rule.name.pop_back();
    rules.push_back(rule);
  }
  return rules;
}

const std::vector<TEngineSpriteRule>& EngineSpriteRules() {
  static const std::vector<TEngineSpriteRule> rules = [] {
    std::unique_ptr<TStream> table = OpenResource("engine_sprites.txt");
    return table ? ParseEngineSpriteRules(*table) : std::vector<TEngineSpriteRule>();
  }();
  return rules;
}

std::vector<std::string> EngineSpriteProblems(const TImageInfo& set) {
  std::vector<std::string> problems;
  for (const TEngineSpriteRule& rule : EngineSpriteRules()) {
    const size_t sprite = static_cast<size_t>(rule.sprite);
    const int frames = sprite < set.FImageEntries.size() ? static_cast<int>(set.FImageEntries[sprite].size()) : 0;
    if (rule.exact ? frames == rule.frames : frames >= rule.frames) continue;
    std::string line = "sprite " + std::to_string(rule.sprite);
    if (!rule.name.empty()) line += " (" + rule.name + ")";
    line += " has " + std::to_string(frames) + (frames == 1 ? " frame" : " frames") + "; the engine draws ";
    line += rule.exact ? "exactly " + std::to_string(rule.frames) : "frames 0 to " + std::to_string(rule.frames - 1);
    problems.push_back(line);
  }
  return problems;
}
