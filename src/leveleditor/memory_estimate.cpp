#include "leveleditor/memory_estimate.h"

#include <array>
#include <string>

#include "base/console.h"
#include "base/report.h"
#include "gamedata/actor_catalogue.h"
#include "gamedata/game_files.h"
#include "gamedata/level_file.h"
#include "sprites/sprite_set.h"

namespace {

// Sprites counted for every level, whatever it places.
constexpr int kAlwaysNeeded[] = {77, 290, 291, 292, 293, 294};
constexpr int kWeaponTypes[] = {19, 20, 23};

bool IsBoss(int type) { return type == 101 || type == 200 || type == 265 || type == 279; }

struct TDependencyRow {
  std::vector<int> types;
  std::vector<int> sprites;
};

// Expands the rows into one list per actor type, once, on the first call. The numbers in both
// columns serve unchecked as indices into arrays of kActorTypeCount entries, so a new row must
// stay below that. A type listed in two rows would keep only the later one.
const std::array<std::vector<int>, kActorTypeCount>& DependencyTable() {
  static const std::array<std::vector<int>, kActorTypeCount> table = [] {
    const TDependencyRow rows[] = {
        {{0, 115}, {0, 12, 13, 96}},
        {{5, 6}, {5, 6, 26, 27, 33, 34, 35, 36, 71}},
        {{14, 75}, {14, 15, 16, 17, 18}},
        {{19}, {2, 7, 8, 9, 10, 11, 162}},
        {{20}, {21, 204, 205, 206, 162}},
        {{22}, {162}},
        {{23}, {24, 25, 162}},
        {{28}, {164}},
        {{31, 32}, {31, 32, 94}},
        {{37}, {161}},
        {{38}, {40}},
        {{39}, {41}},
        {{42}, {65, 163}},
        {{45, 46, 47, 48}, {44, 72, 73}},
        {{50}, {51}},
        {{53}, {52}},
        {{54}, {55, 56, 57}},
        {{58}, {49, 59, 60, 61}},
        {{62}, {43, 63}},
        {{66}, {85, 86}},
        {{67, 68}, {67, 70, 94}},
        {{81}, {94}},
        {{87}, {88, 91, 92}},
        {{95}, {43, 96}},
        {{98}, {99, 100}},
        {{114}, {161, 221}},
        {{117}, {118}},
        {{121}, {161}},
        {{130}, {260}},
        {{131, 151}, {136, 147, 148}},
        {{144}, {96, 149}},
        {{150}, {152, 153}},
        {{155, 156, 157, 158, 187}, {164}},
        {{159, 171, 217}, {136, 147, 148, 159}},
        {{160, 172, 173, 181, 182, 183, 184, 185, 186, 274, 275}, {164}},
        {{168, 174}, {163, 169, 170}},
        {{176}, {94}},
        {{189}, {4, 94, 192, 193, 194, 195}},
        {{190}, {94, 191, 196, 197, 198, 199}},
        {{201}, {163, 202}},
        {{213, 214, 215, 216, 220}, {107, 108, 109, 110, 111, 112, 113}},
        {{227}, {226}},
        {{239}, {238}},
        {{253}, {255}},
        {{254}, {1}},
        {{279}, {280}},
        {{299}, {300}},
    };
    std::array<std::vector<int>, kActorTypeCount> t;
    for (const auto& row : rows)
      for (int type : row.types) t[size_t(type)] = row.sprites;
    return t;
  }();
  return table;
}

}  // namespace

const std::vector<int>& SpriteDependencies(int actorType) {
  static const std::vector<int> none;
  if (actorType < 0 || actorType >= kActorTypeCount) return none;
  return DependencyTable()[size_t(actorType)];
}

int32_t EstimateMemoryUsage(const TDuke2Map& level, const TImageInfo& sprites, bool withWeapons,
                            const std::function<int64_t(const std::string&)>& fileSize) {
  enum : uint8_t { kUnused, kByWeapons, kPlaced };
  std::array<uint8_t, kActorTypeCount> used{};
  std::array<bool, kActorTypeCount> needed{};
  // Weapons are marked before the plane is read, so that kPlaced overwrites kByWeapons and the
  // last weapon step can still tell the two apart.
  if (withWeapons)
    for (int k : kWeaponTypes) used[size_t(k)] = kByWeapons;
  bool boss = false;
  // Every cell of the plane counts, also those beyond the level rectangle.
  for (uint16_t value : level.Planes[kPlaneActors]) {
    // A cell can hold values past the last actor type; they would index outside the array.
    if (value < kActorTypeCount) used[value] = kPlaced;
    if (IsBoss(value)) boss = true;
  }
  for (int s : kAlwaysNeeded) needed[size_t(s)] = true;
  for (int i = 0; i < kActorTypeCount; ++i) {
    if (used[size_t(i)] == kUnused) continue;
    needed[size_t(i)] = true;
    // One step only: the rows of the dependencies themselves are not followed. A placed type 189
    // brings in 189, 4, 94 and 192 to 195.
    for (int s : SpriteDependencies(i)) needed[size_t(s)] = true;
  }
  // A weapon's own sprite counts only when the level places it; its
  // projectiles and effects count either way.
  if (withWeapons)
    for (int k : kWeaponTypes) needed[size_t(k)] = used[size_t(k)] == kPlaced;

  int64_t sum = 0;
  // A missing file reports -1, which must not lower the sum.
  if (int64_t music = fileSize(level.MusicName); music > 0) sum += music;
  if (boss)
    if (int64_t calm = fileSize("CALM.IMF"); calm > 0) sum += calm;
  const int count = static_cast<int>(sprites.FImageEntries.size());
  // The set may hold fewer sprites than there are actor types, hence both bounds. Frames that are
  // null add nothing.
  for (int s = 0; s < kActorTypeCount && s < count; ++s) {
    if (!needed[size_t(s)]) continue;
    for (const auto& frame : sprites.FImageEntries[size_t(s)])
      if (frame) sum += frame->DataSize(IsTwoPlaneSprite(s));
  }
  return static_cast<int32_t>(sum);
}

int32_t EstimateMemoryUsage(const TDuke2Map& level, bool withWeapons) {
  if (!SpriteState().sprites) LoadSprites();
  if (!SpriteState().sprites) {
    // The estimate goes on as 0; the user learns why it says nothing.
    ReportMessage("Cannot load sprites to calculate memory usage!", false);
    return 0;
  }
  const int32_t sum = EstimateMemoryUsage(level, *SpriteState().sprites, withWeapons,
                                          [](const std::string& name) -> int64_t { return GameFileSize(name); });
  ConsoleDetail("Memory Usage: " + std::to_string(sum) + " bytes\n");
  return sum;
}
