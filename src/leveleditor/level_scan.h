// The check of a level against the game's limits: errors (data loss,
// freezes, crashes, unbeatable levels), warnings and statistics, as lines
// for the list viewer and the batch command.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDuke2Map;
class TCZone;
class TImageInfo;
struct TDuke2Actor;

struct TLevelScanServices {
  // What the engine notes need: the level's file name, and the sprite set
  // (asked for after the memory estimates, which may load it; null: none).
  std::string levelFile;
  std::function<const TImageInfo*()> sprites;
  // The records in the file's order, for the check of a level file as it
  // stands (see TEngineNoteContext); null for a level being edited.
  const std::vector<TDuke2Actor>* fileRecords = nullptr;
  // The two memory estimates (without and with the player's weapons).
  std::function<int32_t(bool withWeapons)> memory;
  // A game file's size, -1 when missing.
  std::function<int64_t(const std::string& name)> fileSize;
};

// The listing's two lines on F2 of edit mode, from this index.
constexpr size_t kScanHintLine = 1;

// What the check found: the lines for the list viewer, with the summary
// line among them, and the two counts. The engine notes follow the
// check's own lines under "Engine notes:" and count as neither.
struct TLevelScanReport {
  std::vector<std::string> lines;
  int errors = 0;
  int warnings = 0;
  std::vector<std::string> notes;
};

// The scan itself over explicit services (tests, benchmarks, the CLI).
// tileset null: every attribute word reads 0.
TLevelScanReport ScanLevel(const TDuke2Map& level, const TCZone* tileset, const TLevelScanServices& services);
// Over the game files and the sprite set (loaded when missing); levelFile
// names the level for the engine notes.
TLevelScanReport ScanLevel(const TDuke2Map& level, const TCZone* tileset, const std::string& levelFile = "",
                           const std::vector<TDuke2Actor>* fileRecords = nullptr);

// "Found 1 ERROR and 0 WARNINGS"
std::string ScanSummary(int errors, int warnings);
// The summary and, when there are engine notes, ", 2 engine notes (F2 lists them)".
std::string ScanSummary(const TLevelScanReport& report);
