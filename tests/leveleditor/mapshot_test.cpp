#include "leveleditor/mapshot.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/input.h"
#include "platform/pixmap_io.h"
#include "platform/requesters.h"
#include "support/screenshots.h"
#include "support/small_game_fixture.h"
#include "ui/dialogs.h"

namespace {

uint32_t Rgb(const TPixmap& p, int x, int y) { return p.ReadPixel(x, y) & 0xFFFFFF; }

TEST_F(LevelEditorTest, MapshotShowsTilesAndWholeActorsAcrossBlocks) {
  ASSERT_TRUE(OpenWithLevel());
  TPixmapPtr before = ComposeMapshot();
  ASSERT_TRUE(before);
  // 640x480 blocks are 80x60 cells: this actor stands across the border at column 80.
  Level().Planes[kPlaneActors][20 * 256 + 79] = 5;
  TPixmapPtr shot = ComposeMapshot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Width(), 256 * 8);
  EXPECT_EQ(shot->Height(), 127 * 8);
  // A cell without tiles shows the clear colour 1, 2, 3.
  EXPECT_EQ(Rgb(*shot, 8 * 12 + 3, 8 * 7 + 3), 0x010203u);
  // A solid tile shows its own pixels.
  TPixmapPtr tile = LevelEditor().graphics.tileImage->FramePixmap(5);
  EXPECT_EQ(Rgb(*shot, 8 * kBoxLeft + 3, 8 * kBoxTop + 3), tile->ReadPixel(3, 3) & 0xFFFFFF);
  // Both halves of the actor, one in each block, in the sprite's colour.
  const uint32_t left = Rgb(*shot, 8 * 79 + 4, 8 * 20 + 4), right = Rgb(*shot, 8 * 80 + 4, 8 * 20 + 4);
  EXPECT_NE(left, 0x010203u);
  EXPECT_EQ(left, right);
  EXPECT_NE(left, Rgb(*before, 8 * 79 + 4, 8 * 20 + 4));
  // The sprite is two cells wide: the cell after it is as before.
  EXPECT_EQ(Rgb(*shot, 8 * 81 + 4, 8 * 20 + 4), Rgb(*before, 8 * 81 + 4, 8 * 20 + 4));
}

TEST_F(LevelEditorTest, MapshotOfANarrowTallLevelUsesOneColumnOfBlocks) {
  ASSERT_TRUE(OpenWithLevel());
  auto& level = Level();
  level.Width = 64;
  level.Height = static_cast<uint16_t>(kMapCells / 64);
  TPixmapPtr shot = ComposeMapshot();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Width(), 512);
  EXPECT_EQ(shot->Height(), 4088);
}

TEST_F(LevelEditorTest, ExportMapshotSavesThePngAsked) {
  ASSERT_TRUE(OpenWithLevel());
  QueueFileAnswer(std::nullopt);
  EXPECT_FALSE(ExportMapshot());
  const std::string path = dir + "map.png";
  QueueFileAnswer(path);
  EXPECT_TRUE(ExportMapshot());
  TPixmapPtr back = LoadPixmap(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Width(), 2048);
  EXPECT_EQ(back->Height(), 1016);
  EXPECT_EQ(back->ReadPixel(8 * 12 + 3, 8 * 7 + 3) & 0xFFFFFF, 0x010203u);
}

// A mapshot that cannot be written says so, naming the file, as the other
// saves do, and the menu stays.
TEST_F(LevelEditorTest, AFailedMapshotExportSaysSo) {
  bool exported = true;
  Run(
      "answer-file nofolder/map.png\nwait 2\nshot failed\nkey Return\n",
      [&] {
        ASSERT_TRUE(OpenWithLevel());
        PollSystem();  // takes the answer
        exported = ExportMapshot();
      },
      dir + "shots");
  EXPECT_FALSE(exported);
  EXPECT_EQ(FileType(dir + "nofolder"), TFileType::None);
  Run(
      "wait 2\nshot expected\nkey Return\n",
      [&] {
        ASSERT_TRUE(OpenWithLevel());
        PollSystem();
        MessageStrip("Creating Mapshot...");
        OkBox("An error occured while writing map.png\n\nThe mapshot was NOT saved!", true);
      },
      dir + "shots");
  EXPECT_TRUE(SameFrame(LoadPixmap(Shot("failed")), LoadPixmap(Shot("expected"))));
}

}  // namespace
