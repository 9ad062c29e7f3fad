// How much memory the game needs to load a level: its music (and the calm
// music when a boss is placed) plus the pixel data of every sprite that the
// placed actors need, directly or through a fixed dependency table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDuke2Map;
class TImageInfo;

// The estimate itself: fileSize gives a game file's size or -1.
int32_t EstimateMemoryUsage(const TDuke2Map& level, const TImageInfo& sprites, bool withWeapons,
                            const std::function<int64_t(const std::string&)>& fileSize);
// Over the sprite editor's set (loaded when missing) and the game files;
// 0 after a message when no sprite set can be had. Prints
// "Memory Usage: N bytes" to standard output.
int32_t EstimateMemoryUsage(const TDuke2Map& level, bool withWeapons);

// The further sprites a placed actor type needs (besides its own).
const std::vector<int>& SpriteDependencies(int actorType);
