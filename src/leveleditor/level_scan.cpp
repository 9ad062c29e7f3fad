#include "leveleditor/level_scan.h"

#include <algorithm>
#include <array>

#include "gamedata/actor_catalogue.h"
#include "gamedata/game_files.h"
#include "gamedata/level_file.h"
#include "graphics/czone.h"
#include "leveleditor/engine_notes.h"
#include "leveleditor/memory_estimate.h"
#include "sprites/sprite_set.h"

namespace {

// Both limits are inclusive: an estimate of exactly 225000 already warns, and exactly 230840 is an
// error.
constexpr int32_t kMemoryWarning = 225000;
constexpr int32_t kMemoryError = 230840;
constexpr int kMaxActors = 450;
constexpr int kMaxRadars = 9;
constexpr int kCameraWidth = 32;
constexpr int kCameraHeight = 20;
// The largest row count that cannot break the tile limit: 20 rows of 12 make 240, within 252,
// while 20 rows of 13 make 260. It has to be worked out again if the camera height or the tile
// limit changes.
constexpr int kRowWindowLimit = 12;
constexpr int kMaxForegroundTiles = 252;
constexpr uint16_t kForegroundBit = 0x20;

constexpr int kBosses[] = {101, 200, 265, 279};
constexpr int kEnemies[] = {0,   31,  32,  38,  39,  49,  54,  58,  62,  64,  67,  68,  78,  81,  97,  98,  115, 131,
                            134, 150, 151, 154, 159, 171, 176, 189, 190, 203, 217, 244, 253, 271, 272, 273, 299};
constexpr int kHealthItems[] = {28, 168, 174, 201};
// Runs parallel to kLetterNames and TCounts::letters: index 0 is type 155 and 'N', index 4 is type
// 187 and 'M'. The order must stay the same in all three.
constexpr int kLetters[] = {155, 156, 157, 158, 187};
constexpr char kLetterNames[] = {'N', 'U', 'K', 'E', 'M'};
constexpr int kWallBlocks[] = {102, 106, 116, 137, 138, 142, 143};

template <size_t N>
bool In(const int (&list)[N], int value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// Zero takes the plural too, so the summary reads "0 ERRORS".
std::string Plural(int count) { return count == 1 ? "" : "S"; }

// Totals over the whole level. An actor can raise several of them: type 101 counts as object,
// actor, boss and enemy.
struct TCounts {
  int objects = 0, actors = 0, medium = 0, hard = 0, exitFlags = 0, validExits = 0, radars = 0, bosses = 0, enemies = 0,
      health = 0, players = 0, wallBlocks = 0, companion103 = 0, companion104 = 0;
  std::array<int, 5> letters{};
};

std::string Location(int x, int y) { return "X=" + std::to_string(x) + ", Y=" + std::to_string(y); }

// The listing as it grows: each check adds its lines and counts what it found.
class TLevelScan {
 public:
  TLevelScan(const TDuke2Map& level, const TCZone* tileset, const TLevelScanServices& services)
      : level_(level), tileset_(tileset), services_(services) {}

  void Introduction() {
    out_ = {
        "This is a list of warnings and errors for the current level.",
        "You can re-view this listing by pressing F2 while you are in",
        "Edit Mode.",
        " ",
        "An error means that some information may be lost when saving",
        "the level or the game will crash or freeze while loading the",
        "level. Some level design issues that make it impossible to",
        "beat the level also cause errors.",
        " ",
        "Warnings indicate that some aspects of the level might not",
        "work the way they were intended to. You should still be able",
        "to play the level, though.",
        " ",
        std::string(60, '-'),
        "",  // the summary, filled in at the end
        std::string(60, '-'),
        " ",
    };
  }

  void CheckMemory() {
    memory_ = services_.memory ? services_.memory(false) : 0;
    if (memory_ >= kMemoryError) {
      Error({"ERROR: the game might run out of memory and crash", "  while loading the level!"}, "");
    } else if (memory_ >= kMemoryWarning) {
      Warning({"WARNING: the game may run out of memory and crash!"}, "");
    } else if (services_.memory && services_.memory(true) >= kMemoryWarning) {
      Warning({"WARNING: depending on the player's weapon, the game", "  may run out of memory and crash!"}, "");
    }
  }

  void CheckAlternativeBackdrop() {
    if (level_.AltBackdrop == 0) return;
    const std::string n = std::to_string(level_.AltBackdrop);
    if (!services_.fileSize || services_.fileSize("drop" + n + ".mni") == -1)
      Error({"ERROR: alternative backdrop file DROP" + n + ".MNI does not exist!"}, "");
  }

  // One pass over the cells, row by row: what is wrong in a cell is listed
  // where it stands; the actors and foreground tiles are counted for the
  // checks after it.
  void CheckCells() {
    const int w = level_.Width, h = level_.Height;
    const auto& solid = level_.Planes[kPlaneSolid];
    const auto& masked = level_.Planes[kPlaneMasked];
    const auto& actors = level_.Planes[kPlaneActors];
    for (int y = 0; y < h; ++y) {
      int window = 0;
      for (int x = 0; x < w; ++x) {
        const size_t i = size_t(y) * size_t(w) + size_t(x);
        if (i >= solid.size() || i >= masked.size() || i >= actors.size()) break;
        CheckTiles(solid[i], masked[i], x, y);
        CountForeground(window, x, y);
        CheckActor(actors[i], x, y);
      }
    }
  }

  // Foreground tiles seen by the camera. When no row holds more than 12 in
  // any 32 columns, 20 rows cannot exceed 252, so the pass is skipped. The
  // last positions count too: the camera stops flush with the right and
  // bottom edges.
  void CheckCameraForeground() {
    if (largestWindow_ <= kRowWindowLimit) return;
    const int w = level_.Width, h = level_.Height;
    for (int u = 0; u <= w - kCameraWidth; ++u)
      for (int t = 0; t <= h - kCameraHeight; ++t) {
        int sum = 0;
        for (int r = t; r < t + kCameraHeight; ++r) {
          const size_t start = size_t(r) * size_t(w) + size_t(u);
          if (start < windows_.size()) sum += windows_[start];
        }
        if (sum > kMaxForegroundTiles)
          Error({"ERROR:  " + std::to_string(sum) + " masked foreground tiles visible at camera",
                 "  position " + Location(u, t), "  Only up to 252 tiles are allowed - THE GAME WILL FREEZE!)"});
      }
  }

  void CheckActorCount() {
    if (c_.actors > kMaxActors)
      Error({"ERROR: there are too many actors!", "  Only up to 450 actors are allowed - THE GAME WILL FREEZE!"});
  }

  void CheckPlayers() {
    if (c_.players == 0)
      Error({"ERROR: there is NO player in this level!"});
    else if (c_.players > 1)
      Warning({"WARNING: there are " + std::to_string(c_.players) + " players in this level!"});
  }

  void CheckLetters() {
    bool anyLetter = false;
    for (int n : c_.letters) anyLetter = anyLetter || n > 0;
    if (!anyLetter) {
      out_.emplace_back("INFO: \"NUKEM\" letters are missing.");
      out_.emplace_back(" ");
      return;
    }
    for (int l = 0; l < 5; ++l) {
      const std::string letter(1, kLetterNames[l]);
      const int n = c_.letters[size_t(l)];
      if (n == 0)
        Warning({"WARNING: \"NUKEM\" letter " + letter + " is missing!"});
      else if (n > 1)
        Warning({"WARNING: \"NUKEM\" letter " + letter + " is used " + std::to_string(n) + " times!"});
    }
  }

  void CheckExits() {
    if (c_.exitFlags == 0 && c_.bosses == 0) {
      Error({"ERROR: there is NO exit in this level!"});
    } else if (c_.exitFlags > 0 && c_.validExits == 0) {
      Error({"ERROR: there is no VALID exit in this level!", "  Exits must be placed on X-coordinates > 1"});
    } else if (c_.exitFlags > 0 && c_.bosses > 0) {
      Warning({"WARNING: there are bosses AND normal exits in this level!"});
    }
  }

  void CheckBosses() {
    if (c_.bosses > 1) Warning({"WARNING: there are " + std::to_string(c_.bosses) + " bosses in this level!"});
  }

  void CheckRadars() {
    if (c_.radars > kMaxRadars)
      Error({"ERROR: there are " + std::to_string(c_.radars) + " radar units in this level!",
             "  Only up to 9 units are supported - THE GAME WILL FREEZE!"});
  }

  void CheckWallBlocks() {
    if (c_.wallBlocks != c_.companion103 || c_.wallBlocks != c_.companion104)
      Warning({"WARNING: there are unfinished wall blocks!"});
  }

  // One warning for every cell the pass found.
  void CheckIgnoredAttributes() {
    if (ignoredAttributes_.empty()) return;
    ++warnings_;
    out_.emplace_back("WARNING: some tile attributes will be ignored by the game!");
    out_.emplace_back("The game cannot use tile attributes if both layers are used.");
    out_.emplace_back("Remove either the solid or the masked tile to fix this.");
    out_.insert(out_.end(), ignoredAttributes_.begin(), ignoredAttributes_.end());
    out_.emplace_back("");
  }

  void Statistics() {
    const std::string rule(60, '-');
    out_.insert(out_.end(), {" ", rule, "STATISTICS:", rule, " "});
    out_.push_back("Objects total          : " + std::to_string(c_.objects));
    out_.push_back("Number of actors       : " + std::to_string(c_.actors));
    out_.push_back("Medium skill flags     : " + std::to_string(c_.medium));
    out_.push_back("Hard skill flags       : " + std::to_string(c_.hard));
    out_.push_back("Number of exit flags   : " + std::to_string(c_.exitFlags));
    out_.push_back("Number of radar units  : " + std::to_string(c_.radars));
    out_.push_back("Number of enemies      : " + std::to_string(c_.enemies));
    out_.push_back("Number of bosses       : " + std::to_string(c_.bosses));
    out_.push_back("Number of health items : " + std::to_string(c_.health));
    out_.push_back(" ");
    out_.push_back("Predicted Memory Usage : " + std::to_string(memory_) + " bytes");
  }

  // The summary in its place, and the engine's notes after the listing.
  TLevelScanReport Finish() {
    out_[kSummaryLine] = ScanSummary(errors_, warnings_);
    std::vector<std::string> notes = EngineNotes(
        level_, {services_.levelFile, services_.sprites ? services_.sprites() : nullptr, services_.fileRecords});
    if (!notes.empty()) {
      out_.insert(out_.end(), {" ", "Engine notes:"});
      out_.insert(out_.end(), notes.begin(), notes.end());
    }
    return {std::move(out_), errors_, warnings_, std::move(notes)};
  }

 private:
  static constexpr size_t kSummaryLine = 14;

  void Error(std::initializer_list<std::string> lines, const char* after = " ") {
    ++errors_;
    Add(lines, after);
  }
  void Warning(std::initializer_list<std::string> lines, const char* after = " ") {
    ++warnings_;
    Add(lines, after);
  }
  void Add(std::initializer_list<std::string> lines, const char* after) {
    out_.insert(out_.end(), lines);
    if (after) out_.emplace_back(after);
  }
  uint16_t Attributes(uint16_t tile) const { return tileset_ ? tileset_->GetAttributes(tile) : 0; }

  void CheckTiles(uint16_t s, uint16_t k, int x, int y) {
    const std::string at = "; Location: " + Location(x, y);
    if (s >= 1000)
      Error({"ERROR: masked tile in solid plane! (How did you do that!?)", "  Tile: " + std::to_string(s) + at});
    if (k != 0 && k < 1000)
      Error({"ERROR:  solid tile in masked plane! (How did you do that!?)", "  Tile: " + std::to_string(k) + at});
    if (s != 0 && k > 1127)
      Error({"ERROR: masked tile cannot be higher than 1127 here!", "  Tile: " + std::to_string(k) + at});
    if (s != 0 && k != 0 && (Attributes(s) != 0 || (Attributes(k) & ~kForegroundBit) != 0))
      ignoredAttributes_.push_back("  Tiles: " + std::to_string(s) + " and " + std::to_string(k) + at);
  }

  // The foreground tiles among the 32 columns that end at (x, y), kept per
  // window start.
  void CountForeground(int& window, int x, int y) {
    const auto& masked = level_.Planes[kPlaneMasked];
    const size_t w = size_t(level_.Width);
    if (Attributes(masked[size_t(y) * w + size_t(x)]) & kForegroundBit) ++window;
    if (x >= kCameraWidth) {
      const size_t leaving = size_t(y) * w + size_t(x - kCameraWidth);
      if (Attributes(masked[leaving]) & kForegroundBit) --window;
    }
    if (x >= kCameraWidth - 1) {
      const size_t start = size_t(y) * w + size_t(x - (kCameraWidth - 1));
      if (start < windows_.size()) windows_[start] = static_cast<uint8_t>(window);
      largestWindow_ = std::max(largestWindow_, window);
    }
  }

  void CheckActor(uint16_t a, int x, int y) {
    if (a >= kActorTypeCount) return;
    ++c_.objects;
    if (a != 82 && a != 83 && a != 103 && a != 104) ++c_.actors;
    if (a == 82) ++c_.medium;
    if (a == 83) ++c_.hard;
    if (a == 236) ++c_.radars;
    if (In(kBosses, a)) ++c_.bosses;
    if (In(kEnemies, a) || In(kBosses, a)) ++c_.enemies;
    if (In(kHealthItems, a)) ++c_.health;
    if (a == 5 || a == 6) ++c_.players;
    for (int l = 0; l < 5; ++l)
      if (a == kLetters[l]) ++c_.letters[size_t(l)];
    if (In(kWallBlocks, a)) ++c_.wallBlocks;
    if (a == 103) ++c_.companion103;
    if (a == 104) ++c_.companion104;
    if (a == 139) {
      ++c_.exitFlags;
      if (x <= 1)
        Warning({"WARNING: Exit at " + Location(x, y) + " has no effect!"});
      else
        ++c_.validExits;
    }
    if (a == 137 && (level_.Flags & kEarthquakeFlag) == 0)
      Warning({"WARNING: wall block is triggered by earthquake, but the level", "  has no earthquake!",
               "  Location: " + Location(x, y)});
  }

  const TDuke2Map& level_;
  const TCZone* tileset_;
  const TLevelScanServices& services_;
  std::vector<std::string> out_;
  int errors_ = 0, warnings_ = 0;
  int32_t memory_ = 0;  // the estimate without weapons, for the statistics
  TCounts c_;
  std::vector<std::string> ignoredAttributes_;
  // One byte per window start: foreground tiles among 32 columns of a row.
  std::vector<uint8_t> windows_ = std::vector<uint8_t>(32768, 0);
  int largestWindow_ = 0;
};

}  // namespace

std::string ScanSummary(int errors, int warnings) {
  return "Found " + std::to_string(errors) + " ERROR" + Plural(errors) + " and " + std::to_string(warnings) +
         " WARNING" + Plural(warnings);
}

std::string ScanSummary(const TLevelScanReport& report) {
  std::string summary = ScanSummary(report.errors, report.warnings);
  const size_t n = report.notes.size();
  if (n > 0) summary += ", " + std::to_string(n) + " engine note" + (n == 1 ? "" : "s") + " (F2 lists them)";
  return summary;
}

TLevelScanReport ScanLevel(const TDuke2Map& level, const TCZone* tileset, const TLevelScanServices& services) {
  TLevelScan scan(level, tileset, services);
  scan.Introduction();
  scan.CheckMemory();
  scan.CheckAlternativeBackdrop();
  scan.CheckCells();
  scan.CheckCameraForeground();
  scan.CheckActorCount();
  scan.CheckPlayers();
  scan.CheckLetters();
  scan.CheckExits();
  scan.CheckBosses();
  scan.CheckRadars();
  scan.CheckWallBlocks();
  scan.CheckIgnoredAttributes();
  scan.Statistics();
  return scan.Finish();
}

TLevelScanReport ScanLevel(const TDuke2Map& level, const TCZone* tileset, const std::string& levelFile,
                           const std::vector<TDuke2Actor>* fileRecords) {
  TLevelScanServices services;
  // Without a sprite set the first estimate has said so; the second would
  // only try to load it again and repeat the message.
  services.memory = [&level, noSprites = false](bool withWeapons) mutable -> int32_t {
    if (noSprites) return 0;
    const int32_t sum = EstimateMemoryUsage(level, withWeapons);
    noSprites = !SpriteState().sprites;
    return sum;
  };
  services.fileSize = [](const std::string& name) -> int64_t { return GameFileSize(name); };
  services.levelFile = levelFile;
  services.fileRecords = fileRecords;
  services.sprites = [] { return SpriteState().sprites.get(); };
  return ScanLevel(level, tileset, services);
}
