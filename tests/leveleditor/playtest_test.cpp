// Playtesting: the savegame's bytes and the slot name, the game level a file
// name stands for, the launch script's lines, finding DOSBox, and the whole
// path from "Playtest" to a stand-in DOSBox that records what it was given,
// and to Debian's real DOSBox running a tiny DOS program in a folder whose
// name holds blanks, quotes and a dollar sign.
#include "leveleditor/playtest.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/console.h"
#include "base/settings.h"
#include "gamedata/game_files.h"
#include "leveleditor/edit_mode.h"
#include "platform/files.h"
#include "platform/system.h"
#include "support/small_game_fixture.h"

extern char** environ;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string ReadText(const std::string& path) {
  auto bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::string& path) { return FileType(path) != TFileType::None; }

// The log with plain line ends.
std::string Logged() {
  std::string text = LoggedText();
  std::erase(text, '\r');
  return text;
}

// Waits up to ten seconds for the condition; the stand-in DOSBox ends at once.
template <class F>
bool WaitFor(F condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

// The savegame bytes of the settings below, written out by hand.
std::vector<uint8_t> ExpectedSavegame(int episode, int level) {
  std::vector<uint8_t> b = {2, 0, 10, 0, 99, 0, 1, 0, static_cast<uint8_t>(episode), 0, static_cast<uint8_t>(level), 0};
  b.resize(46, 0);                                            // the hints
  for (uint8_t v : {0x40, 0xE2, 0x01, 0x00}) b.push_back(v);  // 123456
  return b;
}
const char* const kSavegameSettings =
    "[SAVEGAME]\nweapon=2\nhealth=10\nammo=99\ndifficulty=1\nscore=123456\nName=ABCDEFGHIJKLMNOPQRST\n";

// Eight slot names as the game writes them.
std::vector<uint8_t> SlotNames() {
  std::vector<uint8_t> names;
  for (int k = 1; k <= 8; ++k) {
    auto name = SlotNameBytes("SLOT " + std::to_string(k));
    names.insert(names.end(), name.begin(), name.end());
  }
  return names;
}

class PlaytestTest : public SmallGameTest {
 protected:
  void SetUp() override {
    SmallGameTest::SetUp();
    ResetPlaytestHooks();
    WriteFile(game + "NUKEM2.EXE", {0xCD, 0x20});
    WriteFile(game + "NUKEM2.-NM", SlotNames());
    // Stands in for DOSBox: records its arguments, one a line.
    fake = dir + "fake dosbox";
    WriteTextFile(fake,
                  "#!/bin/sh\nout=" + ShellQuote(dir + "args.txt") +
                      "\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
    chmod(fake.c_str(), 0755);
  }
  void TearDown() override {
    ResetPlaytestHooks();
    SmallGameTest::TearDown();
  }

  void Ini(const std::string& text) {
    WriteTextFile(dir + "test.ini", text);
    Settings().LoadIniFile(dir + "test.ini", true);
  }
  // The level saved under that name in the game folder, loaded, and
  // "Playtest" chosen with DOSBox (the engine box's first choice); steps
  // answer the boxes after it.
  void PlaytestLevel(const std::string& name, const std::string& steps = "", const std::function<void()>& change = {},
                     const std::string& shots = "") {
    ASSERT_EQ(MakeLevel()->SaveMap(game + name), kSaveOk);
    Run(
        "key Return\n" + steps,
        [&] {
          OpenScreen();
          ASSERT_TRUE(LoadLevel(game + name));
          if (change) change();
          Playtest();
        },
        shots);
  }
  // What the stand-in DOSBox got, once it has run and the script is gone.
  std::vector<std::string> DosBoxArguments() {
    const std::string args = dir + "args.txt", script = dir + "playtest.sh";
    EXPECT_TRUE(WaitFor([&] { return Exists(args) && !Exists(script); })) << "DOSBox or the script did not finish";
    std::vector<std::string> lines;
    std::string text = ReadText(args), line;
    for (char c : text) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return lines;
  }
  std::string fake;
};

TEST(Savegame, BytesInTheGamesOrder) {
  TDN2Savegame save;
  save.iWeapon = 2;
  save.iHealth = 10;
  save.iAmmo = 99;
  save.iDifficulty = 1;
  save.iEpisode = 3;
  save.iLevel = 7;
  save.iScore = 123456;
  EXPECT_EQ(save.Encode(), ExpectedSavegame(3, 7));
  save.iHealth = -2;
  save.bHints[33] = 1;
  std::vector<uint8_t> b = save.Encode();
  ASSERT_EQ(b.size(), 50u);
  EXPECT_EQ(b[2], 0xFE);
  EXPECT_EQ(b[3], 0xFF);
  EXPECT_EQ(b[45], 1);
}

TEST(Savegame, SlotNamesAreEighteenBytes) {
  struct TCase {
    std::string name;
    std::string bytes;
  };
  const TCase cases[] = {
      {"PLAYTESTING", std::string("PLAYTESTING") + std::string(7, '\0')},
      {"ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKLMNOPQR"},  // 18: no terminator
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQR"},
      {"", std::string(18, '\0')},
  };
  for (const TCase& c : cases) {
    auto bytes = SlotNameBytes(c.name);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.name;
  }
}

TEST(Savegame, GameLevelNames) {
  struct TCase {
    std::string path;
    int episode, level;  // -1: not a game level
  };
  const TCase cases[] = {
      {"N3.MNI", 2, 2},        {"L1.MNI", 0, 0},   {"O8.MNI", 3, 7},    {"/a/b/n3.mni", 2, 2},
      {"MYLEVEL.MNI", -1, -1}, {"Q1.MNI", -1, -1}, {"K1.MNI", -1, -1},  {"L9.MNI", -1, -1},
      {"L0.MNI", -1, -1},      {"N3.MNX", -1, -1}, {"N3X.MNI", -1, -1}, {"", -1, -1},
  };
  for (const TCase& c : cases) {
    auto game = GameLevelOfFile(c.path);
    if (c.episode < 0) {
      EXPECT_FALSE(game) << c.path;
    } else {
      ASSERT_TRUE(game) << c.path;
      EXPECT_EQ(game->episode, c.episode) << c.path;
      EXPECT_EQ(game->level, c.level) << c.path;
    }
  }
}

TEST(Savegame, LaunchScriptLines) {
  struct TCase {
    bool shell;
    TGameLaunch launch;
    std::vector<std::string> lines;
  };
  const TCase cases[] = {
      {true, {"/usr/bin/dosbox", "/g/NUKEM2.EXE", "X"}, {"'/usr/bin/dosbox' '/g/NUKEM2.EXE' 'X'", "rm -- \"$0\""}},
      {true, {"/usr/bin/dosbox", "/g/NUKEM2.EXE", ""}, {"'/usr/bin/dosbox' '/g/NUKEM2.EXE' ", "rm -- \"$0\""}},
      {true,
       {"/opt/dos box/dosbox", "/a b/it's $HOME/NUKEM2.EXE", " -exit  -conf \"my file.conf\" -c 'echo a'"},
       {"'/opt/dos box/dosbox' '/a b/it'\\''s $HOME/NUKEM2.EXE' '-exit' '-conf' 'my file.conf' '-c' 'echo a'",
        "rm -- \"$0\""}},
      {false, {"", "C:\\GAMES\\DUKE2\\nukem2.exe", ""}, {"C:", "cd \"\\GAMES\\DUKE2\"", "nukem2.exe", "del %0"}},
      {false,
       {"C:\\DOSBox\\dosbox.exe", "C:\\GAMES\\DUKE2\\nukem2.exe", "X"},
       {"\"C:\\DOSBox\\dosbox.exe\" \"C:\\GAMES\\DUKE2\\nukem2.exe\" X", "del %0"}},
      {false,
       {"C:\\DOSBox\\dosbox.exe", "C:\\GAMES\\DUKE2\\nukem2.exe", ""},
       {"\"C:\\DOSBox\\dosbox.exe\" \"C:\\GAMES\\DUKE2\\nukem2.exe\" ", "del %0"}},
      // cmd.exe expands % even inside quotes; a program name with a blank is quoted.
      {false, {"", "D:\\100% Duke\\DUKE II.EXE", ""}, {"D:", "cd \"\\100%% Duke\"", "\"DUKE II.EXE\"", "del %0"}},
      {false,
       {"C:\\Tools %x%\\dosbox.exe", "C:\\GAMES\\50%\\nukem2.exe", "-exit"},
       {"\"C:\\Tools %%x%%\\dosbox.exe\" \"C:\\GAMES\\50%%\\nukem2.exe\" -exit", "del %0"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.launch.game);
    EXPECT_EQ(c.shell ? ShellLaunchLines(c.launch) : BatchLaunchLines(c.launch), c.lines);
  }
}

TEST_F(PlaytestTest, DosBoxIsTheSettingWhenItIsAFileThePathsWhenUnsetElseNone) {
  const std::string bin = dir + "bin/";
  CreateFolder(bin);
  WriteTextFile(bin + "dosbox", "#!/bin/sh\n");
  chmod((bin + "dosbox").c_str(), 0755);
  const std::string oldPath = GetEnv("PATH");
  struct TCase {
    std::string setting;
    std::string path;  // PATH
    std::string expected;
  };
  const TCase cases[] = {
      {fake, dir + "bin", fake},           // honoured as given, whatever it is
      {"", dir + "bin", bin + "dosbox"},   //
      {dir + "missing", dir + "bin", ""},  // never quietly another program
      {"*NONE*", dir + "bin", ""},         // no DOSBox, whatever PATH holds
      {"*none*", dir + "bin", ""},         //
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.setting);
    Ini("[DOSBOX]\npath=" + c.setting + "\n");
    setenv("PATH", c.path.c_str(), 1);
    EXPECT_EQ(DosBoxProgram(), c.expected);
  }
  setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(PlaytestTest, AGameLevelGetsItsSavegameAndDosBoxTheGame) {
  struct TCase {
    std::string name;
    int episode, level;  // -1: no savegame
  };
  const TCase cases[] = {{"N3.MNI", 2, 2}, {"l1.mni", 0, 0}, {"MYLEVEL.MNI", -1, -1}, {"Q1.MNI", -1, -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFile(game + "NUKEM2.-S1");
    DeleteFile(dir + "args.txt");
    WriteFile(game + "NUKEM2.-NM", SlotNames());
    ResetLog();
    Ini("[DOSBOX]\npath=" + fake + "\noptions=-exit -conf \"dos box.conf\"\n" + kSavegameSettings);
    std::string script;
    PlaytestHooks().runScript = [&](const std::string& path) {
      script = ReadText(path);
      return OpenWithSystem(path);
    };
    PlaytestLevel(c.name);
    // DOSBox got the game's program (spelt as the folder spells it) and the options.
    EXPECT_EQ(DosBoxArguments(), (std::vector<std::string>{game + "NUKEM2.EXE", "-exit", "-conf", "dos box.conf"}));
    EXPECT_EQ(script, ShellQuoted(fake) + " " + ShellQuoted(game + "NUKEM2.EXE") +
                          " '-exit' '-conf' 'dos box.conf'\nrm -- \"$0\"\n");
    EXPECT_NE(LoggedText().find("Running game:\r\n  " + ShellQuoted(fake)), std::string::npos);
    if (c.episode < 0) {
      EXPECT_FALSE(Exists(game + "NUKEM2.-S1"));
      EXPECT_EQ(ReadFile(game + "NUKEM2.-NM"), SlotNames());
      EXPECT_EQ(LoggedText().find("Testing Episode"), std::string::npos);
      continue;
    }
    EXPECT_EQ(ReadFile(game + "NUKEM2.-S1"), ExpectedSavegame(c.episode, c.level));
    // Slot 1 named with the first 18 characters, the others as they were.
    std::vector<uint8_t> names = SlotNames();
    auto first = Bytes("ABCDEFGHIJKLMNOPQR");
    std::copy(first.begin(), first.end(), names.begin());
    EXPECT_EQ(ReadFile(game + "NUKEM2.-NM"), names);
    EXPECT_NE(
        LoggedText().find("Testing Episode " + std::to_string(c.episode + 1) + " Level " + std::to_string(c.level + 1)),
        std::string::npos);
  }
}

TEST_F(PlaytestTest, AChangedGameLevelIsSavedFirstOrNotTestedAtAll) {
  struct TCase {
    std::string answer;  // in the Yes/No/Abort box
    bool saved, launched;
  };
  const TCase cases[] = {
      {"key Return\n", true, true},                          // Yes
      {"key Right\nkey Return\n", false, true},              // No
      {"key Right\nkey Right\nkey Return\n", false, false},  // Abort
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.answer);
    DeleteFile(game + "NUKEM2.-S1");
    DeleteFile(dir + "args.txt");
    Ini("[DOSBOX]\npath=" + fake + "\n");
    ResetConsoleNotes();
    PlaytestLevel("N3.MNI", c.answer, [] {
      LevelEditor().level->Planes[kPlaneSolid][0] = 9;
      LevelEditor().modified = true;
    });
    // Saving checks the level first, which notes its memory use.
    EXPECT_EQ(CapturedConsoleNotes().find("Memory Usage: ") != std::string::npos, c.saved);
    auto onDisk = LoadMap(game + "N3.MNI");
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->Planes[kPlaneSolid][0] == 9, c.saved);
    EXPECT_EQ(LevelEditor().modified, !c.saved);
    if (c.launched) {
      EXPECT_EQ(DosBoxArguments().size(), 1u);
      EXPECT_TRUE(Exists(game + "NUKEM2.-S1"));
    } else {
      // Nothing runs without a script, and the script comes first.
      EXPECT_FALSE(Exists(dir + "playtest.sh"));
      EXPECT_FALSE(Exists(game + "NUKEM2.-S1"));
    }
  }
}

TEST_F(PlaytestTest, WithoutDosBoxItSaysSoAndWritesNothing) {
  const std::string oldPath = GetEnv("PATH");
  setenv("PATH", dir.c_str(), 1);  // no dosbox there
  Ini(std::string("[DOSBOX]\npath=*NONE*\n") + kSavegameSettings);
  // A changed level: the box comes without the question before it.
  PlaytestLevel(
      "N3.MNI", "wait 1\nshot box\nkey Return\n", [] { LevelEditor().modified = true; }, dir + "shots");
  setenv("PATH", oldPath.c_str(), 1);
  EXPECT_FALSE(ended);
  EXPECT_FALSE(Exists(dir + "playtest.sh"));
  EXPECT_FALSE(Exists(game + "NUKEM2.-S1"));
  EXPECT_EQ(ReadFile(game + "NUKEM2.-NM"), SlotNames());
  Run(
      "wait 1\nshot reference\nkey Return\n",
      [&] {
        OpenScreen();
        ASSERT_TRUE(LoadLevel(game + "N3.MNI"));
        OkBox(
            "DOSBox is needed to playtest on this system.\n\nInstall it, or set its program as [DOSBOX] path\nin "
            "Krantel.ini.",
            true);
      },
      dir + "shots");
  auto box = LoadPixmap(Shot("box")), reference = LoadPixmap(Shot("reference"));
  ASSERT_TRUE(box && reference);
  int differing = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) differing += box->ReadPixel(x, y) != reference->ReadPixel(x, y);
  EXPECT_EQ(differing, 0);
}

TEST_F(PlaytestTest, AFolderWithBlanksQuotesAndDollarsReachesDosBoxIntact) {
  const std::string odd = dir + "it's a \"game\" $HOME `id` \\ folder/";
  ASSERT_TRUE(CreateFolder(odd));
  WriteFile(odd + "nukem2.exe", {0xCD, 0x20});
  SetGameFolder(odd, "NUKEM2.CMP");
  Ini("[DOSBOX]\npath=" + fake + "\n");
  Run("key Return\n", [&] {
    OpenScreen();
    Playtest();  // no level: the game starts at its own menu
  });
  EXPECT_EQ(DosBoxArguments(), std::vector<std::string>{odd + "nukem2.exe"});
  EXPECT_FALSE(Exists(odd + "NUKEM2.-S1"));
}

TEST_F(PlaytestTest, WhatStopsADosBoxPlaytestBeforeAnythingIsWritten) {
  const std::string oldPath = GetEnv("PATH");
  setenv("PATH", dir.c_str(), 1);  // no dosbox there
  struct TCase {
    const char* what;
    std::string ini;
    bool exe;
    std::string box;
  };
  const TCase cases[] = {
      {"a DOSBox setting that names nothing", "[DOSBOX]\npath=" + dir + "no dosbox\n", true,
       "DOSBox was not found at [DOSBOX] path:\n" + dir + "no dosbox"},
      {"the game's program missing", "[DOSBOX]\npath=" + fake + "\n", false,
       "NUKEM2.EXE was not found in the game folder"},
      {"another program named in the settings, missing", "[DOSBOX]\npath=" + fake + "\n[GAME]\nexe=duke2.exe\n", true,
       "DUKE2.EXE was not found in the game folder"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFile(dir + "args.txt");
    if (!c.exe) DeleteFile(game + "NUKEM2.EXE");
    Ini(c.ini + kSavegameSettings);
    ResetLog();
    PlaytestLevel("N3.MNI", "wait 1\nkey Return\n");
    EXPECT_NE(Logged().find(c.box), std::string::npos) << Logged();
    EXPECT_FALSE(Exists(dir + "playtest.sh"));
    EXPECT_FALSE(Exists(game + "NUKEM2.-S1"));
    EXPECT_EQ(ReadFile(game + "NUKEM2.-NM"), SlotNames());
    WriteFile(game + "NUKEM2.EXE", {0xCD, 0x20});
  }
  setenv("PATH", oldPath.c_str(), 1);
}

// RigelEngine is started straight from its argument vector; a stand-in
// records what it got.
class RigelPlaytest : public PlaytestTest {
 protected:
  void SetUp() override {
    PlaytestTest::SetUp();
    engine = dir + "fake rigel";
    WriteTextFile(engine,
                  "#!/bin/sh\nout=" + ShellQuote(dir + "rigel.txt") +
                      "\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
    chmod(engine.c_str(), 0755);
  }
  std::vector<std::string> EngineArguments() {
    const std::string args = dir + "rigel.txt";
    if (!WaitFor([&] { return Exists(args); })) return {};
    std::vector<std::string> lines;
    std::string line;
    for (char c : ReadText(args)) {
      if (c == '\n')
        lines.push_back(line), line.clear();
      else
        line += c;
    }
    DeleteFile(args);
    return lines;
  }
  std::string Folder() const { return game.substr(0, game.size() - 1); }
  // The settings with no DOSBox, so that a wrong choice never starts one.
  void Ini(const std::string& text) { PlaytestTest::Ini("[DOSBOX]\npath=*NONE*\n" + text); }
  std::string engine;
};

TEST(RigelEngine, ArgumentVectors) {
  EXPECT_EQ(RigelLevelName("/games/duke/l1.mni"), "L1");
  EXPECT_EQ(RigelLevelName("O8.MNI"), "O8");
  EXPECT_EQ(RigelLevelName("MYLEVEL.MNI"), "");
  EXPECT_EQ(RigelLevelName("P1.MNI"), "");
  EXPECT_EQ(RigelEngineArguments("/bin/rigel", "M4", TDifficulty::Hard, TPlayerPos{12, 34}, "/games/duke 2/"),
            (std::vector<std::string>{"/bin/rigel", "--skip-intro", "--play-level", "M4", "--difficulty", "hard",
                                      "--player-pos", "12,34", "/games/duke 2"}));
}

TEST_F(RigelPlaytest, MenuEntryStartsTheLevelAtTheChosenDifficulty) {
  struct TCase {
    std::string file, level;
    std::string steps;  // the engine box, then the difficulty box
    std::string difficulty;
  };
  const TCase cases[] = {
      // The first time: DOSBox and medium selected.
      {"L1.MNI", "L1", "key Right\nkey Return\nkey Return\n", "medium"},
      // Then both boxes start on what was chosen last.
      {"m4.mni", "M4", "key Return\nkey Left\nkey Return\n", "easy"},
      {"O8.MNI", "O8", "key Return\nkey Return\n", "easy"},
      {"O8.MNI", "O8", "key Return\nkey Right\nkey Right\nkey Return\n", "hard"},
  };
  Ini("[RIGELENGINE]\npath=" + engine + "\n");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file + " " + c.difficulty);
    ASSERT_EQ(MakeLevel()->SaveMap(game + c.file), kSaveOk);
    Run(c.steps, [&] {
      OpenScreen();
      ASSERT_TRUE(LoadLevel(game + c.file));
      Playtest();
    });
    EXPECT_EQ(EngineArguments(), (std::vector<std::string>{"--skip-intro", "--play-level", c.level, "--difficulty",
                                                           c.difficulty, Folder()}));
    EXPECT_EQ(Settings().GetString("PLAYTEST", "engine", ""), "RigelEngine");
    EXPECT_EQ(Settings().GetString("RIGELENGINE", "difficulty", ""), c.difficulty);
  }
  EXPECT_FALSE(Exists(game + "NUKEM2.-S1")) << "RigelEngine needs no savegame";
  // Escape in either box starts nothing.
  for (const char* steps : {"key Escape\n", "key Return\nkey Escape\n"}) {
    Run(steps, [&] {
      OpenScreen();
      ASSERT_TRUE(LoadLevel(game + "L1.MNI"));
      Playtest();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(Exists(dir + "rigel.txt")) << steps;
  }
}

TEST_F(RigelPlaytest, FromEditModeDukeStartsInTheCellUnderTheMouse) {
  Ini("[RIGELENGINE]\npath=" + engine + "\ndifficulty=hard\n");
  ASSERT_EQ(MakeLevel()->SaveMap(game + "N2.MNI"), kSaveOk);
  Run("move " + std::to_string(CellX(7)) + " " + std::to_string(CellY(9)) + "\nkey F11\nkey Return\nkey Escape\n", [&] {
    OpenScreen();
    ASSERT_TRUE(LoadLevel(game + "N2.MNI"));
    EditMode();
  });
  EXPECT_EQ(EngineArguments(), (std::vector<std::string>{"--skip-intro", "--play-level", "N2", "--difficulty", "hard",
                                                         "--player-pos", "7,9", Folder()}));
}

TEST_F(RigelPlaytest, RefusalsAreSaidInABox) {
  struct TCase {
    const char* what;
    std::string ini, file, steps, box;
  };
  const TCase cases[] = {
      {"a level that is no game level", "[RIGELENGINE]\npath=" + engine + "\n", "MYLEVEL.MNI", "key Return\n",
       "RigelEngine plays only the game's own levels, L1.MNI to O8.MNI."},
      {"no engine, and none chosen", "[RIGELENGINE]\npath=\n", "L1.MNI", "answer-file cancel\nkey Return\n",
       "RigelEngine is needed for this playtest."},
      {"an engine that ends at once with an error", "[RIGELENGINE]\npath=" + dir + "failing\n", "L1.MNI",
       "key Return\nwait 1\nkey Return\n", "RigelEngine ended at once with exit status 3."},
  };
  WriteTextFile(dir + "failing", "#!/bin/sh\nexit 3\n");
  chmod((dir + "failing").c_str(), 0755);
  const std::string oldPath = GetEnv("PATH");
  setenv("PATH", dir.c_str(), 1);  // no RigelEngine there
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Ini(c.ini);
    ResetLog();
    ASSERT_EQ(MakeLevel()->SaveMap(game + c.file), kSaveOk);
    Run("key Right\nkey Return\n" + c.steps, [&] {
      OpenScreen();
      ASSERT_TRUE(LoadLevel(game + c.file));
      Playtest();
    });
    EXPECT_NE(Logged().find(c.box), std::string::npos) << Logged();
    EXPECT_FALSE(Exists(dir + "rigel.txt"));
    EXPECT_FALSE(ended);
  }
  setenv("PATH", oldPath.c_str(), 1);
  // A level kept outside the game folder is not the one the engine plays.
  Ini("[RIGELENGINE]\npath=" + engine + "\n");
  ResetLog();
  ASSERT_EQ(MakeLevel()->SaveMap(dir + "L3.MNI"), kSaveOk);
  Run("key Right\nkey Return\nkey Return\n", [&] {
    OpenScreen();
    ASSERT_TRUE(LoadLevel(dir + "L3.MNI"));
    Playtest();
  });
  EXPECT_NE(Logged().find("RigelEngine plays the levels of the game folder"), std::string::npos) << Logged();
  EXPECT_FALSE(Exists(dir + "rigel.txt"));
}

// A DOS program of a few bytes that copies the 50 bytes of NUKEM2.-S1 and
// the first 18 of NUKEM2.-NM into MARKER.TXT, so the file shows what the
// game would have found; it ends with exit code 1 when a file is missing.
std::vector<uint8_t> MarkerProgram() {
  std::vector<uint8_t> code = {
      0xB8, 0x00, 0x3D, 0xBA, 0x80, 0x01,  // mov ax, 3D00h; mov dx, savegame name (open for reading)
      0xCD, 0x21, 0x72, 0x4A,              // int 21h; jc fail
      0x89, 0xC3, 0xB4, 0x3F, 0xB9, 0x32, 0x00, 0xBA, 0xB0, 0x01,  // mov bx, ax; read 50 bytes to the buffer
      0xCD, 0x21, 0xB4, 0x3E, 0xCD, 0x21,                          // int 21h; close
      0xB8, 0x00, 0x3D, 0xBA, 0x90, 0x01,                          // open the slot names
      0xCD, 0x21, 0x72, 0x30,                                      // jc fail
      0x89, 0xC3, 0xB4, 0x3F, 0xB9, 0x12, 0x00, 0xBA, 0xE2, 0x01,  // read 18 bytes after the 50
      0xCD, 0x21, 0xB4, 0x3E, 0xCD, 0x21,                          // close
      0xB4, 0x3C, 0x31, 0xC9, 0xBA, 0xA0, 0x01,                    // mov ah, 3Ch; xor cx, cx; the marker (create)
      0xCD, 0x21, 0x72, 0x15,                                      // jc fail
      0x89, 0xC3, 0xB4, 0x40, 0xB9, 0x44, 0x00, 0xBA, 0xB0, 0x01,  // write the 68 bytes
      0xCD, 0x21, 0xB4, 0x3E, 0xCD, 0x21,                          // close
      0xB8, 0x00, 0x4C, 0xCD, 0x21,                                // exit 0
      0xB8, 0x01, 0x4C, 0xCD, 0x21,                                // fail: exit 1
  };
  // The names at offset 80h (loaded at 180h), 16 bytes apart; the buffer follows.
  code.resize(0x80, 0);
  for (std::string name : {"NUKEM2.-S1", "NUKEM2.-NM", "MARKER.TXT"}) {
    name.resize(16, '\0');
    code.insert(code.end(), name.begin(), name.end());
  }
  return code;
}

// DOSBox headless and silent: no window, no sound devices.
const char* const kDosBoxConfig =
    "[sdl]\noutput=surface\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\n"
    "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\nmididevice=none\n";

// Runs the launch script as the system would, but as a process group of its
// own with its output in a file, so the test can end it: DOSBox must never
// hang the suite.
pid_t StartScriptGroup(const std::string& script, const std::string& log, const std::string& home) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("SDL_VIDEODRIVER=", 0) != 0 && v.rfind("SDL_AUDIODRIVER=", 0) != 0 && v.rfind("HOME=", 0) != 0)
      env.push_back(v);
  }
  // DOSBox keeps its own settings under HOME; it must not touch the user's.
  for (std::string v : {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}) env.push_back(v);
  env.push_back("HOME=" + home);
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string sh = "/bin/sh", path = script;
  char* argv[] = {sh.data(), path.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, sh.c_str(), &actions, &attr, argv, envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

// The exit status, or -1 when it had to be ended after the time given.
int WaitOrEnd(pid_t pid, int seconds) {
  int status = 0;
  for (int i = 0; i < seconds * 50; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(-pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

class PlaytestPeer : public PlaytestTest {};

TEST_F(PlaytestPeer, DosBoxRunsTheGameOnTheSavegameInAnOddFolder) {
  const std::string dosbox = FindProgram("dosbox");
  ASSERT_FALSE(dosbox.empty()) << "DOSBox is missing; scripts/setup installs it";
  game = dir + "it's a game $HOME/";
  WriteGameFolder(game);
  WriteFile(game + "NUKEM2.EXE", MarkerProgram());
  WriteFile(game + "NUKEM2.-NM", SlotNames());
  SetGameFolder(game, "NUKEM2.CMP");
  const std::string config = dir + "dos box.conf", log = dir + "dosbox.log";
  WriteTextFile(config, kDosBoxConfig);
  Ini("[DOSBOX]\npath=" + dosbox + "\noptions=-exit -conf \"" + config + "\"\n" + kSavegameSettings);
  pid_t pid = -1;
  PlaytestHooks().runScript = [&](const std::string& script) {
    pid = StartScriptGroup(script, log, dir);
    return pid > 0;
  };
  PlaytestLevel("L2.MNI");  // episode 1, level 2
  ASSERT_GT(pid, 0);
  const int status = WaitOrEnd(pid, 20);
  ASSERT_NE(status, -1) << "DOSBox was still running after 20 s:\n" << ReadText(log);
  EXPECT_EQ(status, 0) << ReadText(log);
  EXPECT_FALSE(Exists(dir + "playtest.sh"));

  std::vector<uint8_t> expected = ExpectedSavegame(0, 1);
  EXPECT_EQ(ReadFile(game + "NUKEM2.-S1"), expected);
  auto name = Bytes("ABCDEFGHIJKLMNOPQR");
  expected.insert(expected.end(), name.begin(), name.end());
  const std::string marker = FindFileNoCase(game, "MARKER.TXT");
  ASSERT_FALSE(marker.empty()) << "the DOS program did not run:\n" << ReadText(log);
  EXPECT_EQ(ReadFile(game + marker), expected);
}

}  // namespace
