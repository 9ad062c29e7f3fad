#include "platform/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/platform_internal.h"
#include "platform/system.h"

namespace {

// Real SDL events through PollSystem, as a window would deliver them.
class InputEvents : public ::testing::Test {
 protected:
  // The driver has to be chosen before the graphics open. The poll then takes in whatever events
  // opening caused, and the reset after it drops their effect.
  void SetUp() override {
    SetEnv("SDL_VIDEODRIVER", "dummy");
    SetHeadlessRun(true);
    ASSERT_TRUE(OpenGraphics(64, 48, 0, 60));
    PollSystem();
    ResetInput();
  }
  void TearDown() override {
    CloseGraphics();
    ResetInput();
  }
  // SDL_PushEvent copies the event into its queue, so a local variable is enough.
  static void Key(SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat;
    SDL_PushEvent(&e);
  }
  // The text is copied into the event's fixed array, so a longer string would be cut.
  static void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
};

TEST_F(InputEvents, ScancodesBecomeVirtualKeys) {
  // The bare numbers are virtual key codes: 90 is Z, 57 is 9, 123 is F12 and 105 is 9 on the
  // number pad. Both Enter keys share one code.
  const std::pair<SDL_Scancode, int> cases[] = {
      {SDL_SCANCODE_RETURN, KEY_RETURN},
      {SDL_SCANCODE_KP_ENTER, KEY_RETURN},
      {SDL_SCANCODE_ESCAPE, KEY_ESCAPE},
      {SDL_SCANCODE_UP, KEY_UP},
      {SDL_SCANCODE_A, KEY_A},
      {SDL_SCANCODE_Z, 90},
      {SDL_SCANCODE_0, KEY_0},
      {SDL_SCANCODE_9, 57},
      {SDL_SCANCODE_F1, KEY_F1},
      {SDL_SCANCODE_F12, 123},
      {SDL_SCANCODE_KP_0, KEY_NUM0},
      {SDL_SCANCODE_KP_9, 105},
      {SDL_SCANCODE_KP_PLUS, KEY_NUMADD},
      {SDL_SCANCODE_LALT, KEY_LALT},
      {SDL_SCANCODE_RALT, KEY_RALT},
      {SDL_SCANCODE_LSHIFT, KEY_LSHIFT},
      {SDL_SCANCODE_RCTRL, KEY_RCONTROL},
      {SDL_SCANCODE_DELETE, KEY_DELETE},
      {SDL_SCANCODE_PAGEDOWN, KEY_PAGEDOWN},
      {SDL_SCANCODE_MINUS, KEY_MINUS},
  };
  for (const auto& [sc, vk] : cases) {
    Key(sc, true);
    PollSystem();
    EXPECT_TRUE(KeyDown(vk)) << vk;
    Key(sc, true, true);  // auto-repeat is not a new hit
    Key(sc, false);
    // The release clears the held state but not the hit, so a key pressed and released between two
    // queries is still noticed.
    PollSystem();
    EXPECT_FALSE(KeyDown(vk)) << vk;
    EXPECT_EQ(KeyHit(vk), 1) << vk;
    EXPECT_EQ(KeyHit(vk), 0) << vk;  // counted since the last query
  }
}

TEST_F(InputEvents, TypedCharacters) {
  // The UTF-8 text is decoded to single 8-bit codes, so the two bytes C3 A9 arrive as 0xE9. The
  // euro sign is U+20AC, above 255, and is dropped.
  Text("a\xC3\xA9\xE2\x82\xAC!");  // a, e-acute, euro sign (not 8-bit), !
  Key(SDL_SCANCODE_BACKSPACE, true);
  Key(SDL_SCANCODE_RETURN, true);
  PollSystem();
  std::vector<int> typed;
  for (int c; (c = GetChar()) != 0;) typed.push_back(c);
  // Backspace adds character 8 after the text, while the Return event adds none.
  EXPECT_EQ(typed, (std::vector<int>{'a', 0xE9, '!', 8}));
  Text("x");
  PollSystem();
  // Backspace was never released, so this must clear the held keys as well as the waiting
  // characters.
  FlushKeys();
  EXPECT_EQ(GetChar(), 0);
  EXPECT_FALSE(KeyDown(KEY_BACKSPACE));
}

TEST_F(InputEvents, MouseWindowAndFlush) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 7;
  e.button.y = 9;
  SDL_PushEvent(&e);
  // An SDL_Event is a union, so it is cleared before it is reused for another type.
  e = SDL_Event{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -2;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  PollSystem();
  // The position comes from the button event itself, as no motion event was sent.
  EXPECT_EQ(MouseX(), 7);
  EXPECT_EQ(MouseY(), 9);
  EXPECT_TRUE(MouseDown(MOUSE_RIGHT));
  EXPECT_FALSE(MouseDown(MOUSE_LEFT));
  // MouseZ is the running wheel position, while MouseZSpeed gives the change since it was last
  // asked and so drops to 0.
  EXPECT_EQ(MouseZ(), -2);
  EXPECT_EQ(MouseZSpeed(), -2);
  EXPECT_EQ(MouseZSpeed(), 0);
  EXPECT_TRUE(AppSuspended());
  // The quit request is reported once and cleared by the query.
  EXPECT_TRUE(AppTerminate());
  EXPECT_FALSE(AppTerminate());
  FlushMouse();
  EXPECT_EQ(MouseHit(MOUSE_RIGHT), 0);
  EXPECT_FALSE(MouseDown(MOUSE_RIGHT));
  EXPECT_EQ(MouseZ(), 0);
  EXPECT_EQ(MouseX(), 7);  // the position stays
}

}  // namespace

namespace {

// The window dragged to 200x150 shows the 64x48 screen at factor 3 from
// (4, 3): motion and presses arrive in window pixels.
TEST_F(InputEvents, MouseInAResizedWindowLandsOnScreenPixels) {
  platform_internal::ResizeWindow(200, 150);
  auto button = [](bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  };
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 4 + 3 * 20 + 2;
  e.motion.y = 3 + 3 * 10;
  SDL_PushEvent(&e);
  PollSystem();
  EXPECT_EQ(MouseX(), 20);
  EXPECT_EQ(MouseY(), 10);

  button(true, 199, 149);  // on the border: no press, the pointer at the corner
  PollSystem();
  EXPECT_EQ(MouseHit(MOUSE_LEFT), 0);
  EXPECT_FALSE(MouseDown(MOUSE_LEFT));
  EXPECT_EQ(MouseX(), 63);
  EXPECT_EQ(MouseY(), 47);

  button(true, 4, 3 + 3 * 47 + 2);  // the screen's bottom-left pixel
  PollSystem();
  EXPECT_EQ(MouseHit(MOUSE_LEFT), 1);
  EXPECT_EQ(MouseX(), 0);
  EXPECT_EQ(MouseY(), 47);
  EXPECT_TRUE(MouseDown(MOUSE_LEFT));

  button(false, 1, 1);  // a drag that ends outside the screen still ends
  PollSystem();
  EXPECT_FALSE(MouseDown(MOUSE_LEFT));
  EXPECT_EQ(MouseX(), 0);
  EXPECT_EQ(MouseY(), 0);
}

}  // namespace
