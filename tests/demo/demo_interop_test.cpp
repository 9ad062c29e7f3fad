// Outside programs read the demo's loose sounds and its animation.
#include <gtest/gtest.h>

#include "gamedata/cmp_archive.h"
#include "platform/files.h"
#include "sound/audiot.h"
#include "support/test_support.h"

namespace {

TEST(DemoGameInterop, SoxReadsTheDigitizedSoundsAndFfmpegTheAnimation) {
  std::string dir = MakeTempDir() + "/";
  ASSERT_EQ(RunCommand(std::string(KRANTEL_CLI_PATH) + " demo " + ShellQuote(dir + "game")).status, 0);
  int checked = 0;
  for (int i = 0; i < 34; ++i) {
    std::string name = DigitizedSoundFile(i);
    if (name.empty()) continue;
    std::string path = dir + "game/" + name;
    // The file holds a 26-byte VOC header, a 6-byte block header, the data
    // and the terminator: sox must find every sample at the file's rate.
    int64_t samples = FileSize(path) - 26 - 6 - 1;
    auto r = RunCommand("sox -t voc " + ShellQuote(path) + " -n stat 2>&1");
    ASSERT_EQ(r.status, 0) << name << "\n" << r.output;
    size_t at = r.output.find("Samples read:");
    ASSERT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(std::stoll(r.output.substr(at + 13)), samples) << name << "\n" << r.output;
    ++checked;
  }
  EXPECT_GT(checked, 10);

  ASSERT_TRUE(CreateFolder(dir + "files"));
  ASSERT_GT(ExtractCmpFile(dir + "game/NUKEM2.CMP", dir + "files", false), 0);
  auto r = RunCommand(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=nb_read_frames,width,height -of csv=p=0 -f flic " +
      ShellQuote(dir + "files/NUKEM2.F1"));
  ASSERT_EQ(r.status, 0) << r.output;
  // Twelve frames and the ring frame back to the first.
  EXPECT_EQ(r.output, "320,200,13\n");
}

}  // namespace
