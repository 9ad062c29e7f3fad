// The check of a level against the game's limits: errors (data loss,
// freezes, crashes, unbeatable levels), warnings and statistics, as lines
// for the list viewer. The latest result stays for F2 in edit mode.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDuke2Map;
class TCZone;

struct TLevelScanServices {
  // The two memory estimates (without and with the player's weapons).
  std::function<int32_t(bool withWeapons)> memory;
  // A game file's size, -1 when missing.
  std::function<int64_t(const std::string& name)> fileSize;
};

// The scan itself over explicit services (tests, benchmarks, the CLI).
// tileset null: every attribute word reads 0.
std::vector<std::string> ScanLevel(const TDuke2Map& level, const TCZone* tileset, const TLevelScanServices& services,
                                   int& errors, int& warnings);
// Over the game files and the sprite editor's set; stores the latest results.
void ScanLevel(const TDuke2Map& level, const TCZone* tileset, int& errors, int& warnings);
// Scans, then offers to show the results.
void ScanLevelAndAsk(const TDuke2Map& level, const TCZone* tileset);

const std::vector<std::string>& LatestScanResults();
void ResetLatestScanResults();

// "Found 1 ERROR and 0 WARNINGS"
std::string ScanSummary(int errors, int warnings);
