// Playtesting: a savegame in slot 1 that starts the game in the level being
// edited, and a script that starts the game in DOSBox.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

constexpr int kSavegameSize = 50;
constexpr int kSlotNameLength = 18;
constexpr int kSaveSlots = 8;

class TDN2Savegame {
 public:
  virtual ~TDN2Savegame() = default;

  int16_t iWeapon = 0;
  int16_t iHealth = 0;
  int16_t iAmmo = 0;
  int16_t iDifficulty = 0;
  int16_t iEpisode = 0;  // from 0
  int16_t iLevel = 0;    // within the episode, from 0
  std::array<uint8_t, 34> bHints{};
  int32_t iScore = 0;
  std::string Name;

  // The savegame file's 50 bytes.
  std::vector<uint8_t> Encode() const;
  // NUKEM2.-S<slot> in the game folder, written whole or not at all; for
  // slots '1' to '8' the slot's name goes into the existing NUKEM2.-NM too.
  // False when there is no game folder or the savegame cannot be written.
  virtual bool WriteSavegame(char slot) const;
};

// A slot name as NUKEM2.-NM holds it: the first 18 characters, padded with
// zero bytes (18 characters or more have no terminator).
std::array<uint8_t, kSlotNameLength> SlotNameBytes(const std::string& name);
// The savegame of the [SAVEGAME] settings for an episode and level.
TDN2Savegame PlaytestSavegame(int episode, int level);

struct TGameLevel {
  int episode = 0, level = 0;  // from 0
};
// The episode and level a game level's file name stands for: six
// characters with the extension MNI, "L1.MNI" to "O8.MNI"; nothing else.
std::optional<TGameLevel> GameLevelOfFile(const std::string& path);

// What the launch script starts.
struct TGameLaunch {
  std::string dosbox;   // "" starts the game directly (Windows only)
  std::string game;     // the game's program in the game folder
  std::string options;  // [DOSBOX] options, as the user wrote them
};
// The options split into words: blanks separate them, double or single
// quotes hold a word with blanks together (and are dropped).
std::vector<std::string> DosBoxOptionWords(const std::string& options);
// playtest.sh: DOSBox with every word quoted for /bin/sh, then the line that
// removes the script.
std::vector<std::string> ShellLaunchLines(const TGameLaunch& launch);
// playtest.bat: DOSBox, or the drive, folder and program of a direct start,
// then the line that deletes the batch file.
std::vector<std::string> BatchLaunchLines(const TGameLaunch& launch);

// [DOSBOX] path when it names a file; dosbox on PATH when the setting is
// empty; "" for *NONE* (any case: no DOSBox) and for a path that names no
// file, which must not quietly become another program.
std::string DosBoxProgram();
// The game folder plus [GAME] exe, spelt as the folder spells it.
std::string GameProgramPath();

// How the script is run: by default the system's (OpenWithSystem); tests
// put in their own.
struct TPlaytestHooks {
  std::function<bool(const std::string& script)> runScript;
};
TPlaytestHooks& PlaytestHooks();
void ResetPlaytestHooks();

// The launch script's file name in the working folder.
std::string LaunchScriptName();
// Writes the launch script into the working folder and has the system run
// it; the editor does not wait for the game. False when no DOSBox is known
// (on systems that need it), or the script cannot be written or started.
bool LaunchGame();
// The level editor menu's "Playtest": asks which engine plays the level,
// DOSBox with the game or RigelEngine.
void Playtest();

// --- RigelEngine -------------------------------------------------------------
// A free reimplementation of the game's engine. It starts a level from its
// command line and takes loose files of the game folder before the archive,
// so an edited level plays at once, without savegame or menus.
enum class TDifficulty { Easy, Medium, Hard };
struct TPlayerPos {
  int x = 0, y = 0;  // the level cell Duke starts in
};
// "L1" for L1.MNI, "" for a file name that is no game level.
std::string RigelLevelName(const std::string& path);
// The argument vector that starts the level (no shell in between).
std::vector<std::string> RigelEngineArguments(const std::string& program, const std::string& levelName,
                                              TDifficulty difficulty, const std::optional<TPlayerPos>& from,
                                              const std::string& gameFolder);
// [RIGELENGINE] path when it names a file, RigelEngine on PATH when the
// setting is empty, else "".
std::string RigelEngineProgram();
// Plays the level being edited in RigelEngine, from the cell when given
// (edit mode's "Playtest from here"): the level is saved first through the
// unsaved-changes question; a missing program is asked for once with the
// file requester; a missing or failing engine is reported in a box.
bool PlaytestInRigelEngine(const std::optional<TPlayerPos>& from);
