#include "sprites/sprite_set.h"

#include "base/log.h"
#include "base/report.h"
#include "gamedata/game_files.h"
#include "graphics/palette.h"
#include "platform/files.h"
#include "sprites/actor_images.h"
#include "sprites/engine_sprites.h"

namespace {

constexpr const char* kExperimentalQuestion =
    "WARNING: THIS FEATURE IS EXPERIMENTAL!\n\nSome parts of the Duke Nukem II Sprite format are still unknown.\n"
    "Modifying the sprite file might cause the game to crash.\n\nAre you ABSOLUTELY SURE you want to modify the "
    "sprite file?";
constexpr const char* kTooManyError = "ERROR: Too many sprites or frames!\n\nThe sprites cannot be saved.";
constexpr const char* kLargeTableQuestion =
    "WARNING: The ACTRINFO.MNI file will become larger than 131070 bytes!\n\nAre you ABSOLUTELY SURE you want to "
    "save the sprite file?";
constexpr const char* kWriteDataError = "ERROR: could not write ACTORS.MNI";
constexpr const char* kWriteTableError = "ERROR: could not write ACTRINFO.MNI";

}  // namespace

TSpriteState& SpriteState() {
  static TSpriteState state;
  return state;
}

void ResetSpriteState() {
  SpriteState() = TSpriteState();
  ResetActorImages();
}

TImageInfoPtr ReadActorInfo(const std::string& name) {
  auto stream = OpenGameFile(name);
  if (!stream) return nullptr;
  auto set = ReadActorInfo(*stream);
  stream->Close();
  return set;
}

bool LoadLevelEditorSprites() {
  TImageInfoPtr info = ReadActorInfo(kActorInfoFile);
  return BuildActorImages(info, OpenGameFile(kActorDataFile));
}

bool LoadSprites() {
  if (GameFileAccess().gameFolder.empty()) return false;
  auto info = OpenGameFile(kActorInfoFile);
  auto data = OpenGameFile(kActorDataFile);
  TImageInfoPtr set = LoadSpriteSet(info.get(), data.get());
  if (info) info->Close();
  if (data) data->Close();
  if (!set) return false;
  auto& state = SpriteState();
  state.sprites = set;
  state.spritesModified = false;
  state.layoutChanged = false;
  return true;
}

bool SaveSprites() {
  auto& state = SpriteState();
  const std::string folder = GameFileAccess().gameFolder;
  if (folder.empty() || !state.sprites) return false;
  if (!ReportQuestion(kExperimentalQuestion, true)) return false;

  TImageInfo& set = *state.sprites;
  int64_t lastStart = 0;
  int64_t total = set.RecomputeOffsets(&lastStart);
  if (lastStart >= kMaxTableWords) {
    ReportMessage(kTooManyError, true);
    return false;
  }
  if (total >= kMaxTableWords && !ReportQuestion(kLargeTableQuestion, true)) return false;

  std::string why;
  // Frames go back in place only into a loose ACTORS.MNI: a folder that has
  // it only in its archive gets a loose one written anew.
  const bool rewrite = state.layoutChanged || FindFileNoCase(folder, kActorDataFile).empty();
  TSpriteWrite written = WriteSpriteFiles(set, rewrite, folder, &why);
  if (!why.empty()) LogLine("ERROR: " + why);
  if (written == TSpriteWrite::DataFailed) ReportMessage(kWriteDataError, true);
  if (written == TSpriteWrite::TableFailed) ReportMessage(kWriteTableError, true);
  if (written != TSpriteWrite::Ok) return false;
  state.spritesModified = false;
  state.layoutChanged = false;
  if (ActorImages().built) LoadLevelEditorSprites();
  // Saved all the same: the set may be work in progress, but the user
  // should know before trying it in the game.
  const std::vector<std::string> problems = EngineSpriteProblems(set);
  if (!problems.empty()) {
    std::string text = "WARNING: The game's engine cannot draw this sprite set:\n";
    for (const std::string& line : problems) text += "\n" + line;
    text += "\n\nThe sprites were saved; the game may stop or crash with them.";
    LogLine(text);
    ReportMessage(text, false);
  }
  return true;
}

TImagePtr SpriteFrameImage(int sprite, int frame) {
  const auto& set = SpriteState().sprites;
  if (!set) return nullptr;
  auto image = SE_SpriteToImage(set->Frame(sprite, frame), SpritePalette(sprite), IsTwoPlaneSprite(sprite));
  return image ? image->ToImage(true) : nullptr;
}
