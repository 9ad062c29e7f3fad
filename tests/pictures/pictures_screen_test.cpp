/*
 * Tests picture code that needs an open screen. The first test saves under an unsupported
 * extension and looks for the error box by sampling its frame colour; the second turns a masked
 * picture into a drawable image and compares it with the pixmap made directly from the same
 * picture. Screen work happens inside the function given to Run, and results are carried out in
 * local variables to be checked afterwards.
 */
#include "pictures/picture_file.h"
#include "ui/dialogs.h"
#include "ui/screen_fixture.h"

namespace {

TEST_F(ShellScreenTest, WrongExtensionShowsTheRedErrorBox) {
  auto image = std::make_shared<TIndexedImage>();
  image->Init(4, 4);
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

namespace {

TEST_F(ShellScreenTest, IndexedImageToImageDrawsItsColours) {
  auto image = std::make_shared<TMaskedIndexedImage>();
  image->Init(3, 2);
  image->fColorTable[1] = 0xFF102030;
  image->fColorTable[2] = 0x80405060;
  image->fPixels = {1, 2, 0, 0, 1, 2};
  image->fMaskPixels = {1, 1, 0, 1, 1, 0};
  TPixmapPtr shown;
  int width = 0, height = 0;
  Run("", [&] {
    OpenScreen();
    TImagePtr drawable = image->ToImage(false);
    // A failed assertion here leaves just this function, so shown stays null and the check after
    // Run ends the test.
    ASSERT_NE(drawable, nullptr);
    width = drawable->Width();
    height = drawable->Height();
    shown = drawable->FramePixmap(0);
  });
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  ASSERT_NE(shown, nullptr);
  const TPixmapPtr expected = image->ToPixmap(false);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(shown->ReadPixel(x, y), expected->ReadPixel(x, y)) << x << "," << y;
  EXPECT_EQ(shown->ReadPixel(2, 0), 0x00000000u);  // hidden by the mask
}

}  // namespace
