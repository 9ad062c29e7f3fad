/*
 * Runs the command-line program on levels saved to a temporary folder and judges it by exit status
 * and printed text, saving one map object twice so that the two scanned files differ by a single
 * actor.
 */
#include <gtest/gtest.h>

#include "gamedata/level_file.h"
#include "support/test_support.h"

namespace {

std::string Cli(const std::string& args) { return std::string(KRANTEL_CLI_PATH) + " " + args; }

TEST(LevelScanCli, PrintsTheCheckAndFailsOnErrors) {
  std::string dir = MakeTempDir();
  auto map = NewMap();
  map->CZoneName = "CZONE1.MNI";
  // A cell's index is column + row * 256, so actor 5 stands at column 3, row 3, index 771.
  map->Planes[kPlaneActors][3 + 3 * 256] = 5;
  ASSERT_EQ(map->SaveMap(dir + "noexit.mni"), kSaveOk);
  // Type 139 satisfies the exit check: this one addition turns 1 error into 0 and status 1 into 0.
  map->Planes[kPlaneActors][10 + 3 * 256] = 139;
  ASSERT_EQ(map->SaveMap(dir + "clean.mni"), kSaveOk);

  auto r = RunCommand(Cli("level scan " + ShellQuote(dir + "noexit.mni") + " --game " + ShellQuote(dir)));
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Found 1 ERROR and 0 WARNINGS"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("ERROR: there is NO exit in this level!"), std::string::npos);
  // Without sprite files the estimate says so and counts nothing.
  const std::string noSprites = "Cannot load sprites to calculate memory usage!";
  const size_t said = r.output.find(noSprites);
  EXPECT_NE(said, std::string::npos);
  EXPECT_EQ(r.output.find(noSprites, said + 1), std::string::npos) << "said twice:\n" << r.output;
  EXPECT_NE(r.output.find("Predicted Memory Usage : 0 bytes"), std::string::npos);

  r = RunCommand(Cli("level scan " + ShellQuote(dir + "clean.mni") + " --game " + ShellQuote(dir)));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Found 0 ERRORS and 0 WARNINGS"), std::string::npos) << r.output;

  // Leaving out --game is a usage error, status 2; a missing level fails with status 1.
  EXPECT_EQ(RunCommand(Cli("level scan " + ShellQuote(dir + "clean.mni"))).status, 2);
  EXPECT_EQ(RunCommand(Cli("level scan " + ShellQuote(dir + "missing.mni") + " --game " + ShellQuote(dir))).status, 1);
}

}  // namespace
