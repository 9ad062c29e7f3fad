// Runs shell screens headless under a script, in a private working folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "base/log.h"
#include "base/settings.h"
#include "editors/czone_editor.h"
#include "gamedata/actor_catalogue.h"
#include "gamedata/game_files.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/pixmap.h"
#include "platform/pixmap_io.h"
#include "platform/requesters.h"
#include "platform/script.h"
#include "platform/system.h"
#include "shell/program.h"
#include "support/screen_steps.h"
#include "support/test_support.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/screen.h"

// The main menu at 640x480: box (232, 184), 22 x 14 cells; entry i at y 192 + 8i.
constexpr int kMainMenuLeft = 232, kMainMenuTop = 184;

// The entry the main menu's cursor points at in a screenshot; -1 none, -2 no
// picture, -3 more than one cursor.
inline int MainMenuCursorRow(const std::string& png) {
  auto shot = LoadPixmap(png);
  if (!shot) return -2;
  int found = -1;
  for (int row = 0; row < 12; ++row) {
    int white = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        white += (shot->ReadPixel(kMainMenuLeft + 8 + x, kMainMenuTop + 8 + 8 * row + y) & 0xFFFFFF) == 0xFFFFFF;
    if (white > 10) found = found == -1 ? row : -3;
  }
  return found;
}

class ShellScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDir = CurrentDir();
    dir = MakeTempDir();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ResetShell();
    SetLogPath(dir + "log.txt");
    SetLogCapture(true);
  }
  void TearDown() override {
    // A test that opened the screen outside Run must not leave it to the next.
    CloseGraphics();
    ResetShell();
    if (chdir(oldDir.c_str()) != 0) ADD_FAILURE() << "cannot return to " << oldDir;
  }
  static void ResetShell() {
    ScreenMode() = TScreenMode{};
    InstallBoxReporter();  // as the program does at start
    ResetSettings();
    ResetScreenState();
    ResetLog();
    ResetGameFileAccess();
    ResetActorCatalogue();
    ClearRecordedNotifications();
    ResetCZoneEditor();
  }

  // Runs body under the script; a program end inside it is noted in ended.
  TScriptResult Run(const std::string& steps, const std::function<void()>& body, const std::string& shots = "") {
    TScript script;
    std::string error;
    EXPECT_TRUE(ParseScript(steps, script, error)) << error;
    script.baseDir = dir;
    TScriptOptions options;
    options.shotDir = shots;
    options.maxFrames = 2000;
    ended = false;
    return RunScripted(
        script,
        [&] {
          try {
            body();
          } catch (const TScriptTimeout&) {
            throw;
          } catch (...) {
            ended = true;  // EndProgram unwinding out of a screen
          }
        },
        options);
  }

  // A 640x480 screen with the built-in glyphs, as the program has it.
  static void OpenScreen() {
    ASSERT_TRUE(OpenGraphics(640, 480, 0, 60));
    ASSERT_TRUE(LoadGlyphImages());
    SetColorRGB(kWhite);
    SetClsColorRGB(0);
  }

  // The whole program with the given Krantel.ini and arguments.
  int RunProgram(const std::string& ini, const std::string& steps, std::vector<std::string> args = {},
                 const std::string& shots = "", const std::function<void()>& before = {}) {
    if (!ini.empty()) WriteTextFile(dir + "Krantel.ini", ini);
    int status = -1;
    args.insert(args.begin(), "krantel");
    lastRun = Run(
        steps,
        [&] {
          if (before) before();
          std::vector<char*> argv;
          for (auto& a : args) argv.push_back(a.data());
          argv.push_back(nullptr);
          status = KrantelMain(static_cast<int>(args.size()), argv.data());
        },
        shots);
    return status;
  }

  std::string oldDir, dir;
  bool ended = false;
  TScriptResult lastRun;
};
