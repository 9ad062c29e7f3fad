/*
 * Starts the game, and prepares it to begin in the edited level when that level's file name is one
 * of the game's. Playtest derives episode and level from the name, writes a savegame built from
 * the settings into slot 1 and calls LaunchGame. That writes a short shell or batch script into
 * the working folder and hands it to the hook or to the system. Both kinds of script end with a
 * line that deletes the script, and the logging relies on that order.
 */
#include "leveleditor/playtest.h"

#include <algorithm>

#include "base/log.h"
#include "base/settings.h"
#include "base/text_util.h"
#include "gamedata/game_files.h"
#include "leveleditor/level_document.h"
#include "leveleditor/level_files.h"
#include "platform/command_file.h"
#include "platform/files.h"
#include "platform/stream.h"
#include "platform/system.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/game_folder.h"

namespace {
// The game's slot name file holds 8 names; anything much larger is not it,
// and is left alone rather than read whole.
constexpr int64_t kMaxSlotNamesFile = 1 << 16;

// A path on a batch line, where cmd.exe expands % even inside quotes. Only a
// double quote cannot be carried, and no Windows path holds one: such a path
// names nothing, and the line then names nothing either.
std::string BatchPath(const std::string& path) { return BatchQuoted(path).value_or("\"\""); }

// Callers append file names to it directly, so it has to end with a separator when it is not
// empty.
std::string GameFolder() { return GameFileAccess().gameFolder; }

// An existing file of that name in the folder, spelt as the folder spells
// it, or the name itself.
std::string InFolder(const std::string& folder, const std::string& name) {
  std::string found = FindFileNoCase(folder, name);
  return folder + (found.empty() ? name : found);
}

// Replaces one 18-byte entry and keeps all other bytes of the file. The slot must be '1' or
// higher, since it is turned into an offset; WriteSavegame checks that.
void WriteSlotName(const std::string& folder, char slot, const std::string& name) {
  std::string found = FindFileNoCase(folder, "NUKEM2.-NM");
  if (found.empty()) return;  // the game makes it; without it nothing more happens
  const std::string path = folder + found;
  const int64_t size = FileSize(path);
  if (size < 0 || size > kMaxSlotNamesFile) return;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes)) return;
  // Slot '3' starts at 18 * 2 = 36; a file shorter than 54 bytes is first filled up with zeros to
  // that length.
  const size_t at = static_cast<size_t>(kSlotNameLength) * static_cast<size_t>(slot - '1');
  if (bytes.size() < at + kSlotNameLength) bytes.resize(at + kSlotNameLength, 0);
  const auto name18 = SlotNameBytes(name);
  std::copy(name18.begin(), name18.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  SaveFileAtomically(path, [&](TStream& out) {
    out.WriteVector(bytes);
    return true;
  });
}

std::string JoinedLine(const std::vector<std::string>& words) {
  std::string line;
  for (size_t i = 0; i < words.size(); ++i) line += (i ? " " : "") + words[i];
  return line;
}
}  // namespace

// Six 16-bit values, 34 hint bytes and the 32-bit score make 12 + 34 + 4 = 50 bytes. The order of
// the writes is the file format, and Name is not part of it.
std::vector<uint8_t> TDN2Savegame::Encode() const {
  TBytesStream out;
  for (int16_t v : {iWeapon, iHealth, iAmmo, iDifficulty, iEpisode, iLevel}) out.WriteShort(static_cast<uint16_t>(v));
  out.WriteBytes(bHints.data(), static_cast<int64_t>(bHints.size()));
  out.WriteInt(static_cast<uint32_t>(iScore));
  return out.Bytes();
}

bool TDN2Savegame::WriteSavegame(char slot) const {
  const std::string folder = GameFolder();
  if (folder.empty()) return false;
  const std::vector<uint8_t> bytes = Encode();
  if (!SaveFileAtomically(InFolder(folder, std::string("NUKEM2.-S") + slot), [&](TStream& out) {
        out.WriteVector(bytes);
        return true;
      }))
    return false;
  // The name is written only once the savegame is in place, and the result does not depend on it.
  if (slot >= '1' && slot < '1' + kSaveSlots) WriteSlotName(folder, slot, Name);
  return true;
}

std::array<uint8_t, kSlotNameLength> SlotNameBytes(const std::string& name) {
  std::array<uint8_t, kSlotNameLength> bytes{};
  for (size_t i = 0; i < name.size() && i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(name[i]);
  return bytes;
}

// The numbers in the calls are the defaults for settings that are absent. The hints stay zero.
TDN2Savegame PlaytestSavegame(int episode, int level) {
  const TIniParser& ini = Settings();
  TDN2Savegame save;
  save.iWeapon = static_cast<int16_t>(ini.GetInt("SAVEGAME", "weapon", 0));
  save.iHealth = static_cast<int16_t>(ini.GetInt("SAVEGAME", "health", 32));
  save.iAmmo = static_cast<int16_t>(ini.GetInt("SAVEGAME", "ammo", 32));
  save.iDifficulty = static_cast<int16_t>(ini.GetInt("SAVEGAME", "difficulty", 3));
  save.iScore = ini.GetInt("SAVEGAME", "score", 0);
  save.Name = ini.GetString("SAVEGAME", "Name", "PLAYTESTING");
  save.iEpisode = static_cast<int16_t>(episode);
  save.iLevel = static_cast<int16_t>(level);
  return save;
}

std::optional<TGameLevel> GameLevelOfFile(const std::string& path) {
  const std::string name = UpperCase(StripDir(path));
  // The length test comes first, so that the two characters read below exist.
  if (name.size() != 6 || ExtractExt(name) != "MNI") return std::nullopt;
  // "m3.mni" is upper-cased to "M3.MNI" and gives episode 'M' - 'L' = 1 and level '3' - '1' = 2,
  // both counted from 0.
  TGameLevel game{name[0] - 'L', name[1] - '1'};
  if (game.episode < 0 || game.episode >= 4 || game.level < 0 || game.level >= 8) return std::nullopt;
  return game;
}

// Quotes may open in the middle of a word: a"b c"d becomes the one word ab cd. Inside quotes the
// other kind of quote is an ordinary character, and a quote left open runs to the end of the text.
// There is no escape character.
std::vector<std::string> DosBoxOptionWords(const std::string& options) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from word being empty, so that "" still yields an empty word while a run of blanks
  // yields none.
  bool inWord = false;
  char quote = 0;
  for (char c : options) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        word += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::vector<std::string> ShellLaunchLines(const TGameLaunch& launch) {
  std::vector<std::string> options;
  // Split and quoted again word by word, so that the shell expands nothing in the user's options.
  for (const std::string& word : DosBoxOptionWords(launch.options)) options.push_back(ShellQuoted(word));
  // The blank before the options stays when there are none, as in the batch file.
  return {ShellQuoted(launch.dosbox) + " " + ShellQuoted(launch.game) + " " + JoinedLine(options), "rm -- \"$0\""};
}

std::vector<std::string> BatchLaunchLines(const TGameLaunch& launch) {
  std::vector<std::string> lines;
  if (!launch.dosbox.empty()) {
    // Unlike in the shell script, the options go in exactly as the user wrote them.
    lines.push_back(BatchPath(launch.dosbox) + " " + BatchPath(launch.game) + " " + launch.options);
  } else {
    std::string path = launch.game;
    // The cd command alone does not change the current drive, so the drive gets a line of its own.
    // C:\DUKE2\NUKEM2.EXE gives C:, then cd to \DUKE2, then NUKEM2.EXE.
    if (path.size() >= 2 && path[1] == ':') {
      lines.push_back(path.substr(0, 2));
      path = path.substr(2);
    }
    const size_t slash = path.rfind('\\');
    lines.push_back("cd " + BatchPath(slash == std::string::npos ? std::string() : path.substr(0, slash)));
    lines.push_back(BatchWord(slash == std::string::npos ? path : path.substr(slash + 1)).value_or("\"\""));
  }
  // Has to stay last: the script is gone after it, and LaunchGame leaves the last line out of the
  // log.
  lines.push_back("del %0");
  return lines;
}

std::string DosBoxProgram() {
  const std::string path = Settings().GetString("DOSBOX", "path", "");
  // A configured path that names no file is passed over in favour of the search.
  if (!path.empty() && FileType(path) == TFileType::File) return path;
  return FindProgram("dosbox");
}

std::string GameProgramPath() {
  return InFolder(GameFolder(), NativePath(Settings().GetString("GAME", "exe", "nukem2.exe")));
}

// One set of hooks for the whole program, returned by reference so that callers can change it.
TPlaytestHooks& PlaytestHooks() {
  static TPlaytestHooks hooks;
  return hooks;
}

void ResetPlaytestHooks() { PlaytestHooks() = TPlaytestHooks(); }

std::string LaunchScriptName() { return CommandFileName("playtest"); }

bool LaunchGame() {
  TGameLaunch launch;
  launch.dosbox = DosBoxProgram();
  // A DOS program starts directly only where the system runs DOS programs.
  if (launch.dosbox.empty() && !CommandFilesAreBatchFiles()) {
    OkBox(
        "DOSBox is needed to playtest on this system.\n\nInstall it, or set its program as [DOSBOX] path\nin "
        "Krantel.ini.",
        true);
    return false;
  }
  launch.game = GameProgramPath();
  launch.options = Settings().GetString("DOSBOX", "options", "");
  // Fullscreen is left before the game is started.
  if (InFullscreen()) ToggleFullscreen();

  const std::vector<std::string> lines =
      CommandFilesAreBatchFiles() ? BatchLaunchLines(launch) : ShellLaunchLines(launch);
  const std::string script = WithTrailingSeparator(CurrentDir()) + LaunchScriptName();
  const std::string end = CommandFileLineEnd();
  // The script is complete on disk before anything is logged or started; if it cannot be written,
  // nothing runs.
  if (!SaveFileAtomically(script, [&](TStream& out) {
        for (const std::string& line : lines) out.WriteString(line + end);
        return true;
      }))
    return false;
  LogLine("Running game:");
  // The batch file's folder line stands out in the log by two more blanks.
  for (size_t i = 0; i + 1 < lines.size(); ++i) LogLine((lines[i].rfind("cd ", 0) == 0 ? "    " : "  ") + lines[i]);
  MessageStrip("Starting Duke Nukem II ...");
  LogLine("");
  const auto& run = PlaytestHooks().runScript;
  return run ? run(script) : OpenWithSystem(script);
}

void Playtest() {
  auto& s = LevelEditor();
  if (!EnsureGameFolder()) return;
  // Without a way to start the game, neither the question nor the savegame.
  if (!CommandFilesAreBatchFiles() && DosBoxProgram().empty()) {
    // Called only for its message: without DOSBox it returns before it writes a script.
    LaunchGame();
    return;
  }
  // A level whose file name is not one of the game's gives no value; the game then starts without
  // a new savegame and without the question.
  const std::optional<TGameLevel> game = s.level ? GameLevelOfFile(CurrentLevelPath()) : std::nullopt;
  if (game) {
    if (!ConfirmDiscardLevel()) return;
    LogLine("Testing Episode " + std::to_string(game->episode + 1) + " Level " + std::to_string(game->level + 1));
    PlaytestSavegame(game->episode, game->level).WriteSavegame('1');
  }
  LaunchGame();
}
