/*
 * Walks a level's three planes once, gathering totals and per-cell complaints, then holds the
 * totals against the game's limits and appends statistics and engine notes. The messages go into
 * one growing list of lines whose summary slot is reserved at the start and filled when the counts
 * are final. The same walk stores how many foreground tiles lie in 32-column stretches of a row,
 * so the camera check afterwards adds up 20 stored numbers per position instead of revisiting
 * tiles. One ScanLevel does the work through callbacks; the other binds them to the game files and
 * the shared sprite state and forwards to it.
 */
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

}  // namespace

std::string ScanSummary(int errors, int warnings) {
  return "Found " + std::to_string(errors) + " ERROR" + Plural(errors) + " and " + std::to_string(warnings) +
         " WARNING" + Plural(warnings);
}

TLevelScanReport ScanLevel(const TDuke2Map& level, const TCZone* tileset, const TLevelScanServices& services) {
  int errors = 0, warnings = 0;
  std::vector<std::string> out = {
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
  // Index of the empty string between the two dashed rules above. Adding or removing a line before
  // it means changing this number, or the summary overwrites another line.
  const size_t summaryLine = 14;
  // Counts one error per call, however many lines the message has. A null after leaves out the
  // separator line.
  auto error = [&](std::initializer_list<std::string> lines, const char* after = " ") {
    ++errors;
    out.insert(out.end(), lines);
    if (after) out.emplace_back(after);
  };
  auto warning = [&](std::initializer_list<std::string> lines, const char* after = " ") {
    ++warnings;
    out.insert(out.end(), lines);
    if (after) out.emplace_back(after);
  };
  // Without a tileset this yields 0, so the ignored-attributes check finds nothing and no
  // foreground tile is counted, which also keeps the camera pass from running.
  auto attributes = [&](uint16_t tile) -> uint16_t { return tileset ? tileset->GetAttributes(tile) : 0; };

  // Memory.
  const int32_t m0 = services.memory ? services.memory(false) : 0;
  // At most one memory message comes out of this chain. The estimate with weapons is asked for
  // when the plain one stays below the warning limit, and it can lead to a warning but not to an
  // error.
  if (m0 >= kMemoryError) {
    error({"ERROR: the game might run out of memory and crash", "  while loading the level!"}, "");
  } else if (m0 >= kMemoryWarning) {
    warning({"WARNING: the game may run out of memory and crash!"}, "");
  } else if (services.memory && services.memory(true) >= kMemoryWarning) {
    warning({"WARNING: depending on the player's weapon, the game", "  may run out of memory and crash!"}, "");
  }

  // Alternative backdrop.
  if (level.AltBackdrop != 0) {
    const std::string n = std::to_string(level.AltBackdrop);
    // The number goes into the name without padding: backdrop 3 looks for "drop3.mni". Having no
    // fileSize service counts as a missing file.
    if (!services.fileSize || services.fileSize("drop" + n + ".mni") == -1)
      error({"ERROR: alternative backdrop file DROP" + n + ".MNI does not exist!"}, "");
  }

  // Cells.
  const int w = level.Width, h = level.Height;
  const auto& solid = level.Planes[kPlaneSolid];
  const auto& masked = level.Planes[kPlaneMasked];
  const auto& actors = level.Planes[kPlaneActors];
  const bool earthquake = (level.Flags & kEarthquakeFlag) != 0;
  TCounts c;
  std::vector<std::string> ignoredAttributes;
  // One byte per window start: foreground tiles among 32 columns of a row.
  std::vector<uint8_t> windows(32768, 0);
  int largestWindow = 0;
  for (int y = 0; y < h; ++y) {
    // Running count of foreground tiles in the last 32 columns, started afresh for every row so
    // that a window does not reach across the row's end.
    int window = 0;
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      // Planes may hold fewer cells than width times height; the rest of the row is then skipped.
      if (i >= solid.size() || i >= masked.size() || i >= actors.size()) break;
      const uint16_t s = solid[i], k = masked[i], a = actors[i];
      const std::string at = "; Location: X=" + std::to_string(x) + ", Y=" + std::to_string(y);
      // Tile numbers below 1000 belong to the solid plane and those from 1000 up to the masked
      // one. The three tests are independent, so one cell can produce more than one error.
      if (s >= 1000)
        error({"ERROR: masked tile in solid plane! (How did you do that!?)", "  Tile: " + std::to_string(s) + at});
      if (k != 0 && k < 1000)
        error({"ERROR:  solid tile in masked plane! (How did you do that!?)", "  Tile: " + std::to_string(k) + at});
      // The upper bound applies where a solid tile shares the cell; a masked tile on its own may
      // be higher.
      if (s != 0 && k > 1127)
        error({"ERROR: masked tile cannot be higher than 1127 here!", "  Tile: " + std::to_string(k) + at});
      // The foreground bit of the masked tile is exempt: a masked attribute of 0x20 over a plain
      // solid tile passes, 0x21 is listed. On the solid tile any attribute at all counts.
      if (s != 0 && k != 0 && (attributes(s) != 0 || (attributes(k) & ~kForegroundBit) != 0))
        ignoredAttributes.push_back("  Tiles: " + std::to_string(s) + " and " + std::to_string(k) + at);

      if (attributes(k) & kForegroundBit) ++window;
      // The column that has just dropped out of the window is taken off again. At x = 32 that is
      // column 0, leaving columns 1 to 32.
      if (x >= kCameraWidth) {
        const size_t leaving = size_t(y) * size_t(w) + size_t(x - kCameraWidth);
        if (attributes(masked[leaving]) & kForegroundBit) --window;
      }
      // The window is first full at x = 31 and is stored under its leftmost cell, column 0. Rows
      // narrower than 32 store nothing, and a count of at most 32 fits the byte.
      if (x >= kCameraWidth - 1) {
        const size_t start = size_t(y) * size_t(w) + size_t(x - (kCameraWidth - 1));
        if (start < windows.size()) windows[start] = static_cast<uint8_t>(window);
        largestWindow = std::max(largestWindow, window);
      }

      // Values outside the catalogue are not counted as objects. Zero is a real type, listed among
      // the enemies, so it must not be treated as an empty cell.
      if (a >= kActorTypeCount) continue;
      ++c.objects;
      // Skill flags (82, 83) and the wall block companions (103, 104) are objects but do not use
      // up the 450 actors.
      if (a != 82 && a != 83 && a != 103 && a != 104) ++c.actors;
      if (a == 82) ++c.medium;
      if (a == 83) ++c.hard;
      if (a == 236) ++c.radars;
      if (In(kBosses, a)) ++c.bosses;
      if (In(kEnemies, a) || In(kBosses, a)) ++c.enemies;
      if (In(kHealthItems, a)) ++c.health;
      if (a == 5 || a == 6) ++c.players;
      for (int l = 0; l < 5; ++l)
        if (a == kLetters[l]) ++c.letters[size_t(l)];
      if (In(kWallBlocks, a)) ++c.wallBlocks;
      if (a == 103) ++c.companion103;
      if (a == 104) ++c.companion104;
      if (a == 139) {
        ++c.exitFlags;
        // Such an exit still raises exitFlags but not validExits, which lets the exit check below
        // tell "no exit" from "no valid exit".
        if (x <= 1)
          warning({"WARNING: Exit at X=" + std::to_string(x) + ", Y=" + std::to_string(y) + " has no effect!"});
        else
          ++c.validExits;
      }
      if (a == 137 && !earthquake)
        warning({"WARNING: wall block is triggered by earthquake, but the level", "  has no earthquake!",
                 "  Location: X=" + std::to_string(x) + ", Y=" + std::to_string(y)});
    }
  }

  // Foreground tiles seen by the camera. When no row holds more than 12 in
  // any 32 columns, 20 rows cannot exceed 252, so the pass is skipped. The
  // last positions count too: the camera stops flush with the right and
  // bottom edges.
  if (largestWindow > kRowWindowLimit) {
    // Both bounds are inclusive: a level 128 wide is tried at u = 0 to 96. A level narrower than
    // 32 or lower than 20 has no position to try.
    for (int u = 0; u <= w - kCameraWidth; ++u)
      for (int t = 0; t <= h - kCameraHeight; ++t) {
        int sum = 0;
        for (int r = t; r < t + kCameraHeight; ++r) {
          const size_t start = size_t(r) * size_t(w) + size_t(u);
          if (start < windows.size()) sum += windows[start];
        }
        // Every position over the limit reports its own error, so one dense area can add many.
        if (sum > kMaxForegroundTiles)
          error({"ERROR:  " + std::to_string(sum) + " masked foreground tiles visible at camera",
                 "  position X=" + std::to_string(u) + ", Y=" + std::to_string(t),
                 "  Only up to 252 tiles are allowed - THE GAME WILL FREEZE!)"});
      }
  }

  if (c.actors > kMaxActors)
    error({"ERROR: there are too many actors!", "  Only up to 450 actors are allowed - THE GAME WILL FREEZE!"});
  if (c.players == 0)
    error({"ERROR: there is NO player in this level!"});
  else if (c.players > 1)
    warning({"WARNING: there are " + std::to_string(c.players) + " players in this level!"});

  bool anyLetter = false;
  for (int n : c.letters) anyLetter = anyLetter || n > 0;
  // Letters are judged as a set: one placed letter makes each absent one a warning, while a level
  // with none gets an INFO line that counts as neither error nor warning.
  if (anyLetter) {
    for (int l = 0; l < 5; ++l) {
      const std::string letter(1, kLetterNames[l]);
      const int n = c.letters[size_t(l)];
      if (n == 0)
        warning({"WARNING: \"NUKEM\" letter " + letter + " is missing!"});
      else if (n > 1)
        warning({"WARNING: \"NUKEM\" letter " + letter + " is used " + std::to_string(n) + " times!"});
    }
  } else {
    out.emplace_back("INFO: \"NUKEM\" letters are missing.");
    out.emplace_back(" ");
  }

  // A boss counts as a way to end the level when there is no exit flag. Once flags exist, at least
  // one must be valid, boss or not.
  if (c.exitFlags == 0 && c.bosses == 0) {
    error({"ERROR: there is NO exit in this level!"});
  } else if (c.exitFlags > 0 && c.validExits == 0) {
    error({"ERROR: there is no VALID exit in this level!", "  Exits must be placed on X-coordinates > 1"});
  } else if (c.exitFlags > 0 && c.bosses > 0) {
    warning({"WARNING: there are bosses AND normal exits in this level!"});
  }

  if (c.bosses > 1) warning({"WARNING: there are " + std::to_string(c.bosses) + " bosses in this level!"});
  if (c.radars > kMaxRadars)
    error({"ERROR: there are " + std::to_string(c.radars) + " radar units in this level!",
           "  Only up to 9 units are supported - THE GAME WILL FREEZE!"});
  // Compares totals, not positions: two wall blocks need two of type 103 and two of type 104
  // somewhere in the level.
  if (c.wallBlocks != c.companion103 || c.wallBlocks != c.companion104)
    warning({"WARNING: there are unfinished wall blocks!"});

  if (!ignoredAttributes.empty()) {
    // The whole list is one warning, however many cells it names. It is built by hand because the
    // warning helper takes a fixed list of lines.
    ++warnings;
    out.emplace_back("WARNING: some tile attributes will be ignored by the game!");
    out.emplace_back("The game cannot use tile attributes if both layers are used.");
    out.emplace_back("Remove either the solid or the masked tile to fix this.");
    out.insert(out.end(), ignoredAttributes.begin(), ignoredAttributes.end());
    out.emplace_back("");
  }

  const std::string rule(60, '-');
  out.insert(out.end(), {" ", rule, "STATISTICS:", rule, " "});
  out.push_back("Objects total          : " + std::to_string(c.objects));
  out.push_back("Number of actors       : " + std::to_string(c.actors));
  out.push_back("Medium skill flags     : " + std::to_string(c.medium));
  out.push_back("Hard skill flags       : " + std::to_string(c.hard));
  out.push_back("Number of exit flags   : " + std::to_string(c.exitFlags));
  out.push_back("Number of radar units  : " + std::to_string(c.radars));
  out.push_back("Number of enemies      : " + std::to_string(c.enemies));
  out.push_back("Number of bosses       : " + std::to_string(c.bosses));
  out.push_back("Number of health items : " + std::to_string(c.health));
  out.push_back(" ");
  out.push_back("Predicted Memory Usage : " + std::to_string(m0) + " bytes");
  // Must follow the last check, when both counts are final. Lines are only appended up to here, so
  // the index still points at the placeholder.
  out[summaryLine] = ScanSummary(errors, warnings);
  std::vector<std::string> notes =
      EngineNotes(level, {services.levelFile, services.sprites ? services.sprites() : nullptr});
  if (!notes.empty()) {
    out.insert(out.end(), {" ", "Engine notes:"});
    out.insert(out.end(), notes.begin(), notes.end());
  }
  // The notes were copied into the lines above, so moving them out here leaves both members
  // filled.
  return {std::move(out), errors, warnings, std::move(notes)};
}

TLevelScanReport ScanLevel(const TDuke2Map& level, const TCZone* tileset, const std::string& levelFile) {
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
  // Fetches the pointer when called rather than now, since the memory estimate may load the sprite
  // set in between.
  services.sprites = [] { return SpriteState().sprites.get(); };
  return ScanLevel(level, tileset, services);
}
