#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

std::string Cli(const std::string& args) { return std::string(KRANTEL_CLI_PATH) + " " + args; }

TEST(LevelMapshotCliInterop, DrawsTheDemoLevelAsAPngPillowReads) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(RunCommand(Cli("demo " + ShellQuote(dir + "game"))).status, 0);
  // The level is taken out of the demo game's archive first, since the mapshot command is given a
  // level file.
  ASSERT_EQ(RunCommand(Cli("cmp extract " + ShellQuote(dir + "game/NUKEM2.CMP") + " " + ShellQuote(dir + "x"))).status,
            0);
  auto r = RunCommand(Cli("level mapshot " + ShellQuote(dir + "x/L1.MNI") + " " + ShellQuote(dir + "map.png") +
                          " --game " + ShellQuote(dir + "game")));
  ASSERT_EQ(r.status, 0) << r.output;
  // The script prints the size and two yes-or-no answers, so one string comparison checks them
  // together.
  auto seen = RunPython("from PIL import Image\nim = Image.open('" + dir +
                        "map.png').convert('RGB')\ncolours = set(im.getdata())\n"
                        "print(im.size, len(colours) > 8, (1, 2, 3) in colours)\n");
  // Tiles and sprites in many colours, and cells without tiles in 1, 2, 3.
  EXPECT_EQ(seen.output, "(2048, 1016) True True\n") << seen.output;

  // Leaving out the game folder is a usage error, status 2, while a level file that does not exist
  // is a failure, status 1.
  EXPECT_EQ(RunCommand(Cli("level mapshot " + ShellQuote(dir + "x/L1.MNI") + " " + ShellQuote(dir + "m.png"))).status,
            2);
  EXPECT_EQ(RunCommand(Cli("level mapshot " + ShellQuote(dir + "x/none.mni") + " " + ShellQuote(dir + "m.png") +
                           " --game " + ShellQuote(dir + "game")))
                .status,
            1);
}

// Unreadable sprite files never give a picture without its actors unasked.
TEST(LevelMapshotCli, UnreadableSpritesFailUnlessActorsAreLeftOut) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(RunCommand(Cli("demo " + ShellQuote(dir + "game"))).status, 0);
  ASSERT_EQ(RunCommand(Cli("cmp extract " + ShellQuote(dir + "game/NUKEM2.CMP") + " " + ShellQuote(dir + "x"))).status,
            0);
  WriteTextFile(dir + "game/ACTRINFO.MNI", "");  // a loose, empty file shadows the archive's
  const std::string command = "level mapshot " + ShellQuote(dir + "x/L1.MNI") + " " + ShellQuote(dir + "map.png") +
                              " --game " + ShellQuote(dir + "game");
  auto r = RunCommand(Cli(command) + " 2>&1");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("ACTRINFO.MNI and ACTORS.MNI"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--no-actors"), std::string::npos) << r.output;
  EXPECT_EQ(ReadFile(dir + "map.png").size(), 0u) << "nothing written";
  r = RunCommand(Cli(command + " --no-actors") + " 2>&1");
  ASSERT_EQ(r.status, 0) << r.output;
  auto seen = RunPython("from PIL import Image\nprint(Image.open('" + dir + "map.png').size)\n");
  EXPECT_EQ(seen.output, "(2048, 1016)\n");
  EXPECT_NE(RunCommand(Cli("level mapshot --help")).output.find("--no-actors"), std::string::npos);
}

}  // namespace
