// krantel-cli demo DIR: the demo game folder.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "demo/demo_game.h"

namespace {
int RunDemo(const std::vector<std::string>& args) {
  // A word that begins with '-' is taken for an option, not a folder, so "demo --force" prints the
  // usage line and creates nothing. The second argument of CliUsage is empty because the command
  // is registered with an empty name, and the lookup compares both parts.
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') return CliUsage("demo", "");
  std::string error;
  // WriteDemoGame sets error on each path that returns false, so there is a reason to print.
  if (!WriteDemoGame(args[0], error)) {
    std::fprintf(stderr, "demo: %s\n", error.c_str());
    return 1;
  }
  std::printf("demo game folder written to %s\n", args[0].c_str());
  return 0;
}

TCliRegistrar reg({"demo", "", "DIR", "write the demo game folder",
                   "Writes a complete game folder into DIR (made when missing; it must not hold\n"
                   "game files yet): NUKEM2.CMP with a tileset, two backdrops, the game palette,\n"
                   "two full-screen pictures, the status panel, the sprite files (with the menu\n"
                   "font and Duke's frames that a game engine draws), a level, the audio archive,\n"
                   "the digitized sounds SB_<n>.MNI and INTRO<n>.MNI, three songs (DUKEIIA.IMF\n"
                   "plays in the menus), the menu and help texts and an animation; beside it the\n"
                   "same files loose, as after extraction (so the level L1.MNI opens from the\n"
                   "folder). All of it is drawn and composed by this program; two runs give the\n"
                   "same bytes.",
                   RunDemo});
}  // namespace
