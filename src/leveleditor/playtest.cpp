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

// [DOSBOX] path is set to a program that is not there (not *NONE*).
bool DosBoxSettingNamesNoFile() {
  const std::string path = Settings().GetString("DOSBOX", "path", "");
  return !path.empty() && UpperCase(path) != "*NONE*" && FileType(path) != TFileType::File;
}

// Why a playtest does not start: in a box, and in the log for later.
void Refuse(const std::string& text, bool error) {
  LogLine(text);
  OkBox(text, error);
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
  if (path.empty()) return FindProgram("dosbox");
  if (UpperCase(path) == "*NONE*") return "";
  return FileType(path) == TFileType::File ? path : "";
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
    Refuse(DosBoxSettingNamesNoFile()
               ? "DOSBox was not found at [DOSBOX] path:\n" + Settings().GetString("DOSBOX", "path", "") +
                     "\n\nInstall it, or set its program as [DOSBOX] path\nin Krantel.ini."
               : std::string("DOSBox is needed to playtest on this system.\n\nInstall it, or "
                             "set its program as [DOSBOX] path\nin Krantel.ini."),
           true);
    return false;
  }
  launch.game = GameProgramPath();
  launch.options = Settings().GetString("DOSBOX", "options", "");
  if (InFullscreen()) ToggleFullscreen();

  const std::vector<std::string> lines =
      CommandFilesAreBatchFiles() ? BatchLaunchLines(launch) : ShellLaunchLines(launch);
  const std::string script = WithTrailingSeparator(CurrentDir()) + LaunchScriptName();
  const std::string end = CommandFileLineEnd();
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

namespace {
// DOSBox with the game's own program: a savegame in slot 1 starts the level.
void PlaytestInDosBox() {
  auto& s = LevelEditor();
  // Without a way to start the game, neither the question nor the savegame.
  if (!CommandFilesAreBatchFiles() && DosBoxProgram().empty()) {
    LaunchGame();
    return;
  }
  // DOSBox would start on nothing and leave the user at its prompt.
  const std::string exe = StripDir(NativePath(Settings().GetString("GAME", "exe", "nukem2.exe")));
  if (FindFileNoCase(GameFolder(), exe).empty()) {
    Refuse(UpperCase(exe) + " was not found in the game folder", true);
    return;
  }
  const std::optional<TGameLevel> game = s.level ? GameLevelOfFile(CurrentLevelPath()) : std::nullopt;
  if (game) {
    if (!ConfirmDiscardLevel()) return;
    LogLine("Testing Episode " + std::to_string(game->episode + 1) + " Level " + std::to_string(game->level + 1));
    PlaytestSavegame(game->episode, game->level).WriteSavegame('1');
  }
  LaunchGame();
}
}  // namespace

void Playtest() {
  if (!EnsureGameFolder()) return;
  const bool rigel = UpperCase(Settings().GetString("PLAYTEST", "engine", "DOSBox")) == "RIGELENGINE";
  const int engine = ChoiceBox("Playtest the level in:", {"DOSBox", "RigelEngine"}, rigel ? 1 : 0);
  if (engine < 0) return;
  Settings().SetString("PLAYTEST", "engine", engine == 1 ? "RigelEngine" : "DOSBox");
  if (engine == 1)
    PlaytestInRigelEngine(std::nullopt);
  else
    PlaytestInDosBox();
}

namespace {
constexpr const char* kDifficultyWords[] = {"easy", "medium", "hard"};
constexpr const char* kNotAGameLevel =
    "RigelEngine plays only the game's own levels, L1.MNI to O8.MNI.\n\nSave the level under one of these names in "
    "the\ngame folder to playtest it there.";

TDifficulty StoredDifficulty() {
  const std::string word = LowerCase(Settings().GetString("RIGELENGINE", "difficulty", "medium"));
  for (int i = 0; i < 3; ++i)
    if (word == kDifficultyWords[i]) return static_cast<TDifficulty>(i);
  return TDifficulty::Medium;
}

// The program, asked for with the file requester when it is neither set
// nor on PATH; "" when the user gave none (said so in a box).
std::string AskForRigelEngine() {
  const std::string set = Settings().GetString("RIGELENGINE", "path", "");
  if (!set.empty()) Refuse("RigelEngine was not found at [RIGELENGINE] path:\n" + set, true);
  const std::string chosen = AskFile("Select your RigelEngine program", ProgramFilter("Programs"), false,
                                     set.empty() ? ProgramsFolder() : ExtractDir(set));
  if (chosen.empty() || FileType(chosen) != TFileType::File) {
    Refuse(
        "RigelEngine is needed for this playtest.\n\nInstall it, or set its program as [RIGELENGINE] "
        "path\nin Krantel.ini.",
        true);
    return "";
  }
  if (!Settings().SetString("RIGELENGINE", "path", chosen)) {
    OkBox(kUnstorablePath, true);
    return "";
  }
  return chosen;
}

std::string ArgumentLine(const std::vector<std::string>& argv) {
  std::vector<std::string> quoted;
  for (const std::string& word : argv) quoted.push_back(ShellQuoted(word));
  return JoinedLine(quoted);
}
}  // namespace

std::string RigelLevelName(const std::string& path) {
  return GameLevelOfFile(path) ? UpperCase(StripDir(path)).substr(0, 2) : "";
}

std::vector<std::string> RigelEngineArguments(const std::string& program, const std::string& levelName,
                                              TDifficulty difficulty, const std::optional<TPlayerPos>& from,
                                              const std::string& gameFolder) {
  std::vector<std::string> argv = {program,   "--skip-intro", "--play-level",
                                   levelName, "--difficulty", kDifficultyWords[static_cast<int>(difficulty)]};
  if (from) {
    argv.push_back("--player-pos");
    argv.push_back(std::to_string(from->x) + "," + std::to_string(from->y));
  }
  std::string folder = gameFolder;
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  argv.push_back(folder);
  return argv;
}

std::string RigelEngineProgram() {
  const std::string path = Settings().GetString("RIGELENGINE", "path", "");
  if (path.empty()) return FindProgram("RigelEngine");
  return FileType(path) == TFileType::File ? path : "";
}

bool PlaytestInRigelEngine(const std::optional<TPlayerPos>& from) {
  auto& s = LevelEditor();
  if (!EnsureGameFolder()) return false;
  const std::string level = s.level ? RigelLevelName(CurrentLevelPath()) : "";
  if (level.empty()) {
    Refuse(kNotAGameLevel, false);
    return false;
  }
  // The engine reads the game folder: a level kept elsewhere would not be
  // the one it plays.
  const std::string inFolder = FindFileNoCase(GameFolder(), StripDir(CurrentLevelPath()));
  if (inFolder.empty() || !IsSameFile(CurrentLevelPath(), GameFolder() + inFolder)) {
    Refuse("RigelEngine plays the levels of the game folder,\nand this level lies elsewhere:\n" + CurrentLevelPath() +
               "\n\nSave it into the game folder as " + level + ".MNI\nto playtest it there.",
           false);
    return false;
  }
  std::string program = RigelEngineProgram();
  if (program.empty()) program = AskForRigelEngine();
  if (program.empty()) return false;
  const int difficulty = ChoiceBox("Difficulty:", {"Easy", "Medium", "Hard"}, static_cast<int>(StoredDifficulty()));
  if (difficulty < 0) return false;
  Settings().SetString("RIGELENGINE", "difficulty", kDifficultyWords[difficulty]);
  if (!ConfirmDiscardLevel()) return false;

  const std::vector<std::string> argv =
      RigelEngineArguments(program, level, static_cast<TDifficulty>(difficulty), from, GameFolder());
  LogLine("Running RigelEngine:");
  LogLine("  " + ArgumentLine(argv));
  if (InFullscreen()) ToggleFullscreen();
  MessageStrip("Starting RigelEngine ...");
  // A program that fails at once (a missing library, a folder it cannot
  // read) tells so only by ending early.
  const TStartedProcess started = StartProcessWatched(argv, 500);
  if (!started.started) {
    Refuse("RigelEngine could not be started:\n" + program, true);
    return false;
  }
  if (started.ended && started.status != 0) {
    Refuse("RigelEngine ended at once with exit status " + std::to_string(started.status) +
               ".\n\nRun it from a terminal to see why:\n" + ArgumentLine(argv),
           true);
    return false;
  }
  return true;
}
