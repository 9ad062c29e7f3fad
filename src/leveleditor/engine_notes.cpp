#include "leveleditor/engine_notes.h"

#include <algorithm>
#include <map>

#include "base/text_util.h"
#include "gamedata/actor_catalogue.h"
#include "gamedata/level_file.h"
#include "platform/files.h"
#include "sprites/engine_sprites.h"
#include "sprites/sprite_file.h"

namespace {
constexpr uint16_t kMediumFlag = 82, kHardFlag = 83, kTopRightMarker = 103, kBottomRightMarker = 104;
constexpr uint16_t kTeleporterA = 50, kTeleporterB = 51, kKeyDoor = 116, kKeyhole = 122, kQuakeBlock = 141;
constexpr uint16_t kBosses[] = {101, 200, 265, 279};
// The blocks that become moving map parts, and those of them that explode.
constexpr uint16_t kMapPartBlocks[] = {102, 106, 116, 137, 138, 142, 143};
constexpr uint16_t kExplodingBlocks[] = {106, 137, 142};
// Sprites that exist only as parts of another actor (the memory estimate
// loads them with it) and that the catalogue does not offer, and the
// explosion: the game's spawn code has no case for them.
constexpr uint16_t kNeverSpawned[] = {
    1,   2,   4,   7,   8,   9,   10,  11,  12,  13,  15,  16,  17,  18,  21,  24,  25,  26,  27,  33,  34,
    35,  36,  40,  41,  43,  44,  52,  55,  56,  57,  59,  60,  61,  63,  65,  70,  71,  72,  73,  85,  86,
    88,  91,  92,  94,  96,  99,  100, 107, 108, 109, 110, 111, 112, 113, 136, 147, 148, 149, 152, 153, 169,
    170, 191, 192, 193, 194, 195, 196, 197, 198, 199, 204, 205, 206, 226, 238, 255, 260, 280};
constexpr int kHeaderBuffer = 3002, kHeaderFixed = 47, kHeaderRecord = 6;
constexpr int kActorSlots = 448, kDebrisEntries = 700, kMapParts = 70;

template <size_t N>
bool In(const uint16_t (&list)[N], uint16_t value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

std::string At(int x, int y) { return " at X=" + std::to_string(x) + ", Y=" + std::to_string(y); }

struct TRecord {
  int x, y;
  uint16_t type;
};

// These types take a place in the record list but are not actors, so they are left out of the
// spawn total and cannot be the target of a skill flag.
bool IsFlagOrMarker(uint16_t t) {
  return t == kMediumFlag || t == kHardFlag || t == kTopRightMarker || t == kBottomRightMarker;
}

std::vector<TRecord> RecordsOf(const std::vector<TDuke2Actor>& actors) {
  std::vector<TRecord> records;
  records.reserve(actors.size());
  for (const TDuke2Actor& a : actors) records.push_back({a.PosX, a.PosY, a.ActorType});
  return records;
}

std::string Record(const TDuke2Actor* a) {
  return a ? "actor " + std::to_string(a->ActorType) + At(a->PosX, a->PosY) : "no actor";
}

// The level's number within its episode (1..8) from a game level name such
// as "N3.MNI"; 0 for any other name.
int LevelNumber(const std::string& file) {
  // Folder and letter case do not matter: "maps/n3.mni" becomes "N3.MNI" and gives 3, while
  // "P3.MNI" and "N9.MNI" give 0. The length is tested first, so the single characters below can
  // be read without further checks.
  const std::string name = UpperCase(StripDir(file));
  if (name.size() != 6 || name.substr(2) != ".MNI") return 0;
  if (name[0] < 'L' || name[0] > 'O' || name[1] < '1' || name[1] > '8') return 0;
  return name[1] - '0';
}
}  // namespace

std::vector<std::string> EngineNotes(const TDuke2Map& level, const TEngineNoteContext& context) {
  std::vector<std::string> notes;
  const int w = level.Width, h = level.Height;
  const auto& actors = level.Planes[kPlaneActors];
  const auto& solid = level.Planes[kPlaneSolid];
  const auto& masked = level.Planes[kPlaneMasked];

  const int widths[] = {32, 64, 128, 256, 512, 1024};
  if (std::find(std::begin(widths), std::end(widths), w) == std::end(widths))
    notes.push_back("NOTE: the level is " + std::to_string(w) +
                    " tiles wide; the game finds a tile by shifting its row by the width's logarithm, so only "
                    "32, 64, 128, 256, 512 and 1024 work for tile lookup and collisions");

  // The records as the file holds them: row by row.
  std::vector<TRecord> records;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
      if (i < actors.size() && actors[i] < kActorTypeCount) records.push_back({x, y, actors[i]});
    }
  std::map<uint16_t, int> count;
  for (const TRecord& r : records) ++count[r.type];

  // Every record the game reads: the file's, or all that saving writes
  // (cells below the last full row too).
  const int headerRecords = context.fileRecords ? static_cast<int>(context.fileRecords->size()) : level.ActorCount();
  if (kHeaderFixed + kHeaderRecord * headerRecords >= kHeaderBuffer)
    notes.push_back("NOTE: " + std::to_string(headerRecords) +
                    " header records (actors, skill flags and markers); the game copies the header into a " +
                    std::to_string(kHeaderBuffer) + "-byte buffer that holds 492");

  // What the game would never put into an actor slot.
  auto beyondSprites = [&](uint16_t t) { return context.sprites && t >= context.sprites->FCount; };
  auto badDrawIndex = [&](uint16_t t) {
    if (!context.sprites || beyondSprites(t) || t >= context.sprites->FUnknowns.size()) return false;
    const int drawIndex = context.sprites->FUnknowns[t];
    return drawIndex < -1 || drawIndex > 3;
  };
  auto spawns = [&](uint16_t t) {
    return !IsFlagOrMarker(t) && !In(kNeverSpawned, t) && !beyondSprites(t) && !badDrawIndex(t);
  };
  int hardest = 0;
  for (const TRecord& r : records) hardest += spawns(r.type);
  if (hardest > kActorSlots)
    notes.push_back("NOTE: " + std::to_string(hardest) + " actors spawn on the hardest difficulty; the game has " +
                    std::to_string(kActorSlots) + " actor slots and does not check them");

  // A skill flag applies to the record after it in the file, wherever it is.
  const std::vector<TRecord> order = RecordsOf(context.fileRecords ? *context.fileRecords : level.Actors());
  for (size_t k = 0; k < order.size(); ++k) {
    const TRecord& flag = order[k];
    if (flag.type != kMediumFlag && flag.type != kHardFlag) continue;
    const std::string what = "NOTE: skill flag " + std::to_string(flag.type) + At(flag.x, flag.y);
    if (k + 1 == order.size()) {
      notes.push_back(what + " is the last record and applies to no actor");
      continue;
    }
    const TRecord& next = order[k + 1];
    if (IsFlagOrMarker(next.type))
      notes.push_back(what + " is followed by " + std::to_string(next.type) + At(next.x, next.y) +
                      "; the actor after them appears on every difficulty");
    else if (next.y != flag.y || next.x != flag.x + 1)
      notes.push_back(what + " applies to actor " + std::to_string(next.type) + At(next.x, next.y) +
                      ", the next record, not to the cell right of it");
  }
  if (context.fileRecords)
    for (const std::string& move : SkillFlagMoves(level, *context.fileRecords))
      notes.push_back("NOTE: " + move + "; saving writes the records cell by cell");

  const bool earthquake = (level.Flags & kEarthquakeFlag) != 0;
  for (const TRecord& r : records) {
    if (In(kNeverSpawned, r.type))
      notes.push_back("NOTE: actor " + std::to_string(r.type) + At(r.x, r.y) +
                      " is a part of another actor; the game never spawns it");
    else if (beyondSprites(r.type))
      notes.push_back("NOTE: actor " + std::to_string(r.type) + At(r.x, r.y) + " lies beyond the sprite set's " +
                      std::to_string(context.sprites->FCount) + " actor entries; the game never spawns it");
    else if (badDrawIndex(r.type))
      notes.push_back("NOTE: actor " + std::to_string(r.type) + At(r.x, r.y) + " has draw index " +
                      std::to_string(context.sprites->FUnknowns[r.type]) +
                      "; the game spawns only draw indices -1 to 3");
    if (r.type == kQuakeBlock && !earthquake)
      notes.push_back("NOTE: actor 141" + At(r.x, r.y) + " waits for an earthquake, but the level has none");
  }

  // An exploding block spans from its cell to its top-right marker (103,
  // on its row) and that marker's bottom-right one (104, below it).
  auto cell = [&](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x); };
  for (const TRecord& r : records) {
    if (!In(kExplodingBlocks, r.type)) continue;
    int right = -1, bottom = -1;
    for (int x = r.x + 1; x < w && right < 0; ++x)
      if (actors[cell(x, r.y)] == kTopRightMarker) right = x;
    for (int y = r.y + 1; right >= 0 && y < h && bottom < 0; ++y)
      if (actors[cell(right, y)] == kBottomRightMarker) bottom = y;
    if (bottom < 0) continue;
    int tiles = 0;
    for (int y = r.y; y <= bottom; ++y)
      for (int x = r.x; x <= right; ++x) tiles += solid[cell(x, y)] != 0 || masked[cell(x, y)] != 0;
    if (tiles > kDebrisEntries)
      notes.push_back("NOTE: exploding block " + std::to_string(r.type) + At(r.x, r.y) + " holds " +
                      std::to_string(tiles) + " tiles; the game's debris table has " + std::to_string(kDebrisEntries) +
                      " entries and no bound");
  }

  int mapParts = 0, bosses = 0;
  for (const TRecord& r : records) {
    mapParts += In(kMapPartBlocks, r.type);
    bosses += In(kBosses, r.type);
  }
  if (mapParts > kMapParts)
    notes.push_back("NOTE: " + std::to_string(mapParts) + " moving map parts; the game's table holds " +
                    std::to_string(kMapParts));

  const int number = LevelNumber(context.levelFile);
  if (number != 0 && number != 8)
    for (const TRecord& r : records)
      if (In(kBosses, r.type))
        notes.push_back("NOTE: boss " + std::to_string(r.type) + At(r.x, r.y) + " in level " + std::to_string(number) +
                        " of its episode; killing any boss ends the episode");
  if (bosses > 1) notes.push_back("NOTE: " + std::to_string(bosses) + " bosses; they share one health bar");

  const int a = count[kTeleporterA], b = count[kTeleporterB];
  if ((a || b) && !(a == 1 && b == 1))
    notes.push_back("NOTE: " + std::to_string(a) + " teleporters 50 and " + std::to_string(b) +
                    " teleporters 51; they work as one 50 and one 51, and a lone teleporter acts as an exit");

  if (count[kKeyDoor] > 0 && count[kKeyhole] == 0)
    for (const TRecord& r : records)
      if (r.type == kKeyDoor) notes.push_back("NOTE: key door 116" + At(r.x, r.y) + " but no blue-key keyhole (122)");

  // Not the level's fault, but every level of the folder fails with it.
  if (context.sprites)
    for (const std::string& problem : EngineSpriteProblems(*context.sprites))
      notes.push_back("NOTE: " + problem + "; the game may stop or crash");
  return notes;
}

std::vector<std::string> SkillFlagMoves(const TDuke2Map& level, const std::vector<TDuke2Actor>& fileRecords) {
  std::vector<std::string> moves;
  if (level.Width == 0 || level.Planes[kPlaneActors].size() != static_cast<size_t>(kMapCells)) return moves;
  const std::vector<TDuke2Actor> saved = level.Actors();
  auto cellOf = [&](const TDuke2Actor& a) { return static_cast<int64_t>(a.PosY) * level.Width + a.PosX; };
  std::map<int64_t, size_t> savedAt;  // cell -> place in the saved order
  for (size_t i = 0; i < saved.size(); ++i) savedAt[cellOf(saved[i])] = i;
  auto same = [&](const TDuke2Actor* a, const TDuke2Actor* b) {
    if (!a || !b) return a == b;
    return a->ActorType == b->ActorType && cellOf(*a) == cellOf(*b);
  };
  for (size_t k = 0; k < fileRecords.size(); ++k) {
    const TDuke2Actor& flag = fileRecords[k];
    if (flag.ActorType != kMediumFlag && flag.ActorType != kHardFlag) continue;
    auto at = savedAt.find(cellOf(flag));
    // A flag dropped or overwritten on loading is not saved at all.
    if (at == savedAt.end() || saved[at->second].ActorType != flag.ActorType) continue;
    const TDuke2Actor* inFile = k + 1 < fileRecords.size() ? &fileRecords[k + 1] : nullptr;
    const TDuke2Actor* once = at->second + 1 < saved.size() ? &saved[at->second + 1] : nullptr;
    if (same(inFile, once)) continue;
    moves.push_back("skill flag " + std::to_string(flag.ActorType) + At(flag.PosX, flag.PosY) + " applies to " +
                    Record(inFile) + " in the file, and to " + Record(once) + " once saved");
  }
  return moves;
}
