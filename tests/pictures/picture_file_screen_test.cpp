/*
 * Saves a picture under an unsupported extension with a screen open, and expects an error box on
 * it instead of a recorded notification.
 */
#include "pictures/picture_file.h"
#include "shell/dialogs.h"
#include "shell/screen_fixture.h"

namespace {

TEST_F(ShellScreenTest, WrongExtensionShowsTheRedErrorBox) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(4, 4);
  // Starts as true, so the check below also fails if the script never reaches the save.
  bool saved = true;
  int frame = -1;
  uint32_t frameColour = 0;
  Run("wait 1\nkey Return", [&] {
    OpenScreen();
    saved = SaveIndexedPicture(image, dir + "tiles.jpg");
    frame = ScriptFrame();
    const TBoxLayout box = LayoutBox("Wrong extension: jpg", 4, 5);
    frameColour = GrabPixmap(box.left + 3, box.top - 8 + 3, 1, 1)->ReadPixel(0, 0) & 0xFFFFFF;
  });
  EXPECT_FALSE(saved);
  EXPECT_EQ(frame, 2);  // the box took both steps
  EXPECT_EQ(frameColour, 0xFF0000u);
  EXPECT_TRUE(RecordedNotifications().empty());
  EXPECT_EQ(FileType(dir + "tiles.jpg"), TFileType::None);
}

}  // namespace
