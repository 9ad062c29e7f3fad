#include "platform/input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <string_view>

#include "platform/graphics.h"
#include "platform/platform_internal.h"

namespace {
// The arrays are indexed by the code itself and slot 0 stays unused, so the button codes 1 to 3
// need four slots.
constexpr int kKeys = 256, kButtons = 4;

struct TInputState {
  std::array<int, kKeys> hits{};
  std::array<bool, kKeys> downs{};
  std::deque<int> chars;
  // mouseZ is a running total of notches; mouseZSpeedBase is what that total was when MouseZSpeed
  // last looked.
  int mouseX = 0, mouseY = 0, mouseZ = 0, mouseZSpeedBase = 0;
  std::array<int, kButtons> mouseHits{};
  std::array<bool, kButtons> mouseDowns{};
  // A press stays latched until MouseDown has seen it once, so a press and
  // release within one frame (a touchpad tap) still reads as held.
  std::array<bool, kButtons> mouseLatched{};
  bool closeRequest = false;
  bool suspended = false;
};
// Built on first use, so the state exists however early a caller asks for it.
TInputState& State() {
  static TInputState s;
  return s;
}

// Code 0 means "no key" in VirtualKey, so it is refused along with anything outside the arrays.
// The -1 of an unknown key name is refused here too.
bool ValidKey(int key) { return key > 0 && key < kKeys; }
bool ValidButton(int button) { return button > 0 && button < kButtons; }

// Windows virtual-key code of a physical key; 0 when the program has none.
int VirtualKey(SDL_Scancode sc) {
  // SDL numbers these scancodes consecutively, so the distance from the first key of a run is also
  // the distance in key codes: C lies 2 past A and gives 67.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  // SDL places 0 after 9, while the character '0' comes before '1', so 0 has its own case below.
  // The keypad digits are split for the same reason.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 112 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 97 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_0:
      return '0';
    case SDL_SCANCODE_KP_0:
      return 96;
    // Both Enter keys share one code, so readers cannot tell them apart.
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return KEY_RETURN;
    case SDL_SCANCODE_ESCAPE:
      return KEY_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
      return KEY_BACKSPACE;
    case SDL_SCANCODE_TAB:
      return KEY_TAB;
    case SDL_SCANCODE_SPACE:
      return KEY_SPACE;
    case SDL_SCANCODE_PAGEUP:
      return KEY_PAGEUP;
    case SDL_SCANCODE_PAGEDOWN:
      return KEY_PAGEDOWN;
    case SDL_SCANCODE_END:
      return KEY_END;
    case SDL_SCANCODE_HOME:
      return KEY_HOME;
    case SDL_SCANCODE_LEFT:
      return KEY_LEFT;
    case SDL_SCANCODE_UP:
      return KEY_UP;
    case SDL_SCANCODE_RIGHT:
      return KEY_RIGHT;
    case SDL_SCANCODE_DOWN:
      return KEY_DOWN;
    case SDL_SCANCODE_INSERT:
      return KEY_INSERT;
    case SDL_SCANCODE_DELETE:
      return KEY_DELETE;
    case SDL_SCANCODE_PAUSE:
      return 19;
    case SDL_SCANCODE_CAPSLOCK:
      return 20;
    case SDL_SCANCODE_PRINTSCREEN:
      return 44;
    case SDL_SCANCODE_LGUI:
      return 91;
    case SDL_SCANCODE_RGUI:
      return 92;
    case SDL_SCANCODE_APPLICATION:
      return 93;
    case SDL_SCANCODE_KP_MULTIPLY:
      return KEY_NUMMULTIPLY;
    case SDL_SCANCODE_KP_PLUS:
      return KEY_NUMADD;
    case SDL_SCANCODE_KP_MINUS:
      return KEY_NUMSUBTRACT;
    case SDL_SCANCODE_KP_PERIOD:
      return KEY_NUMDECIMAL;
    case SDL_SCANCODE_KP_DIVIDE:
      return KEY_NUMDIVIDE;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return 144;
    case SDL_SCANCODE_SCROLLLOCK:
      return 145;
    case SDL_SCANCODE_LSHIFT:
      return KEY_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
      return KEY_RSHIFT;
    case SDL_SCANCODE_LCTRL:
      return KEY_LCONTROL;
    case SDL_SCANCODE_RCTRL:
      return KEY_RCONTROL;
    case SDL_SCANCODE_LALT:
      return KEY_LALT;
    case SDL_SCANCODE_RALT:
      return KEY_RALT;
    // A scancode names a position on the keyboard, so these punctuation codes follow the US layout
    // whatever character the key types. The typed character arrives separately as text input.
    case SDL_SCANCODE_SEMICOLON:
      return 186;
    case SDL_SCANCODE_EQUALS:
      return KEY_PLUS;
    case SDL_SCANCODE_COMMA:
      return KEY_COMMA;
    case SDL_SCANCODE_MINUS:
      return KEY_MINUS;
    case SDL_SCANCODE_PERIOD:
      return KEY_PERIOD;
    case SDL_SCANCODE_SLASH:
      return 191;
    case SDL_SCANCODE_GRAVE:
      return 192;
    case SDL_SCANCODE_LEFTBRACKET:
      return 219;
    case SDL_SCANCODE_BACKSLASH:
      return 220;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 221;
    case SDL_SCANCODE_APOSTROPHE:
      return 222;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 226;
    default:
      return 0;
  }
}

// Typed text arrives as UTF-8; the program works in 8-bit characters, so
// code points beyond Latin-1 are dropped.
void PushUtf8(const char* text) {
  auto& s = State();
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    uint32_t cp;
    int extra;
    // The top bits of the lead byte tell how many continuation bytes follow; the mask keeps its
    // payload bits.
    if (*p < 0x80) {
      cp = *p;
      extra = 0;
    } else if ((*p & 0xE0) == 0xC0) {
      cp = *p & 0x1F;
      extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      cp = *p & 0x0F;
      extra = 2;
    } else {
      cp = *p & 0x07;
      extra = 3;
    }
    ++p;
    // Stops at the first byte that is not a continuation, the closing zero included, so a cut-off
    // sequence cannot run past the end of the text. For example C3 A9 gives (3 << 6) | 0x29 = 233.
    for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) cp = (cp << 6) | (*p & 0x3F);
    // Control characters and 127 are left out; backspace reaches the queue through HandleEvent
    // instead.
    if (cp >= 32 && cp < 256 && cp != 127) s.chars.push_back(static_cast<int>(cp));
  }
}

int ButtonOf(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return MOUSE_LEFT;
    case SDL_BUTTON_RIGHT:
      return MOUSE_RIGHT;
    case SDL_BUTTON_MIDDLE:
      return MOUSE_MIDDLE;
    default:
      return 0;
  }
}

// A button pressed on the black border around the screen presses nothing
// (the nearest edge pixel may be a menu entry); a release counts anywhere,
// so a drag that ends outside still ends.
void WindowButton(int button, bool down, int windowX, int windowY) {
  auto& s = State();
  bool onScreen = platform_internal::WindowPointToScreen(windowX, windowY, s.mouseX, s.mouseY);
  if (!ValidButton(button) || (down && !onScreen)) return;
  if (down) {
    ++s.mouseHits[static_cast<size_t>(button)];
    s.mouseLatched[static_cast<size_t>(button)] = true;
  }
  s.mouseDowns[static_cast<size_t>(button)] = down;
}

void HandleEvent(const SDL_Event& e) {
  auto& s = State();
  switch (e.type) {
    case SDL_QUIT:
      s.closeRequest = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) s.closeRequest = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) s.suspended = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) s.suspended = false;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED)
        platform_internal::RepaintWindow();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int key = VirtualKey(e.key.keysym.scancode);
      if (!key) break;
      bool down = e.type == SDL_KEYDOWN;
      if (down && !e.key.repeat) ++s.hits[static_cast<size_t>(key)];
      s.downs[static_cast<size_t>(key)] = down;
      // Backspace is typed as character 8 (also when the key repeats).
      if (down && key == KEY_BACKSPACE) s.chars.push_back(8);
      break;
    }
    case SDL_TEXTINPUT:
      PushUtf8(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      platform_internal::WindowPointToScreen(e.motion.x, e.motion.y, s.mouseX, s.mouseY);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      WindowButton(ButtonOf(e.button.button), e.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
      break;
    case SDL_MOUSEWHEEL:
      s.mouseZ += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      break;
    default:
      break;
  }
}
}  // namespace

void PollSystem() {
  bool scripted = platform_internal::ScriptActive();
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      // A scripted run takes its input from the script alone, but SIGTERM
      // (which SDL turns into a quit event) still asks it to end.
      if (!scripted)
        HandleEvent(e);
      else if (e.type == SDL_QUIT)
        State().closeRequest = true;
    }
  }
  platform_internal::AdvanceSimulatedAudio();
  if (scripted) platform_internal::TakeScriptPass();
}

// Reading resets the count: three presses between two calls return 3, and the next call returns 0.
// Two callers asking for the same key therefore take hits from each other.
int KeyHit(int key) {
  if (!ValidKey(key)) return 0;
  int n = State().hits[static_cast<size_t>(key)];
  State().hits[static_cast<size_t>(key)] = 0;
  return n;
}

bool KeyDown(int key) { return ValidKey(key) && State().downs[static_cast<size_t>(key)]; }

int GetChar() {
  auto& q = State().chars;
  if (q.empty()) return 0;
  int c = q.front();
  q.pop_front();
  return c;
}

// A key that is physically held reads as up after this until its next down event. An auto-repeat
// is enough to mark it held again, but adds no hit.
void FlushKeys() {
  auto& s = State();
  s.hits.fill(0);
  s.downs.fill(false);
  s.chars.clear();
}

int MouseX() { return State().mouseX; }
int MouseY() { return State().mouseY; }

int MouseHit(int button) {
  if (!ValidButton(button)) return 0;
  int n = State().mouseHits[static_cast<size_t>(button)];
  State().mouseHits[static_cast<size_t>(button)] = 0;
  return n;
}

// The latch is cleared by reading. After a tap that ended before the call, the first call returns
// true and the second false.
bool MouseDown(int button) {
  if (!ValidButton(button)) return false;
  auto& s = State();
  const size_t b = static_cast<size_t>(button);
  const bool down = s.mouseDowns[b] || s.mouseLatched[b];
  s.mouseLatched[b] = false;
  return down;
}
int MouseZ() { return State().mouseZ; }

int MouseZSpeed() {
  auto& s = State();
  int d = s.mouseZ - s.mouseZSpeedBase;
  // Moving the base up to the total makes the next call count from here: a total of 5 over a base
  // of 3 returns 2, then 0.
  s.mouseZSpeedBase = s.mouseZ;
  return d;
}

void FlushMouse() {
  auto& s = State();
  s.mouseHits.fill(0);
  s.mouseDowns.fill(false);
  s.mouseLatched.fill(false);
  // Total and base are reset together; clearing just one would make the next MouseZSpeed report
  // movement that never happened. The pointer position is kept.
  s.mouseZ = s.mouseZSpeedBase = 0;
}

// Takes the request: several requests since the last call give a single true. CloseRequestPending
// looks without taking, and KeepCloseRequest puts the request back.
bool AppTerminate() {
  bool r = State().closeRequest;
  State().closeRequest = false;
  return r;
}

bool AppSuspended() { return State().suspended; }
bool CloseRequestPending() { return State().closeRequest; }

void InjectKey(int key, bool down) {
  if (!ValidKey(key)) return;
  auto& s = State();
  // Stands in for the repeat filter of real events: down, down, up, down counts two hits. Unlike a
  // real backspace press, nothing is typed here; a character needs InjectChar.
  if (down && !s.downs[static_cast<size_t>(key)]) ++s.hits[static_cast<size_t>(key)];
  s.downs[static_cast<size_t>(key)] = down;
}

void InjectChar(int character) {
  if (character > 0 && character < 256) State().chars.push_back(character);
}

// Takes back-buffer pixels directly, without the window scaling of MapMouse.
void InjectMouseMove(int x, int y) {
  State().mouseX = x;
  State().mouseY = y;
}

void InjectMouseButton(int button, bool down) {
  if (!ValidButton(button)) return;
  auto& s = State();
  if (down) {
    ++s.mouseHits[static_cast<size_t>(button)];
    s.mouseLatched[static_cast<size_t>(button)] = true;
  }
  s.mouseDowns[static_cast<size_t>(button)] = down;
}

void InjectWindowMouseMove(int windowX, int windowY) {
  platform_internal::WindowPointToScreen(windowX, windowY, State().mouseX, State().mouseY);
}

void InjectWindowMouseButton(int button, bool down, int windowX, int windowY) {
  WindowButton(button, down, windowX, windowY);
}

void InjectWheel(int notches) { State().mouseZ += notches; }
void KeepCloseRequest() { State().closeRequest = true; }
void InjectCloseRequest() { State().closeRequest = true; }
void InjectSuspended(bool suspended) { State().suspended = suspended; }
// Overwrites everything with fresh defaults, including the pointer position, the focus flag and a
// waiting close request, which the two Flush functions leave alone.
void ResetInput() { State() = TInputState(); }

namespace {
struct TKeyName {
  std::string_view name;
  int code;
};
// Several names may share a code. The plain numbers must match those VirtualKey returns, or a
// named key would differ from the pressed one. Letters, digits, F keys and keypad digits are
// worked out in KeyCodeByName.
constexpr TKeyName kKeyNames[] = {
    {"Return", KEY_RETURN},
    {"Enter", KEY_RETURN},
    {"KP_Enter", KEY_RETURN},
    {"Escape", KEY_ESCAPE},
    {"Esc", KEY_ESCAPE},
    {"Up", KEY_UP},
    {"Down", KEY_DOWN},
    {"Left", KEY_LEFT},
    {"Right", KEY_RIGHT},
    {"Tab", KEY_TAB},
    {"Space", KEY_SPACE},
    {"Delete", KEY_DELETE},
    {"Insert", KEY_INSERT},
    {"PageUp", KEY_PAGEUP},
    {"PageDown", KEY_PAGEDOWN},
    {"Home", KEY_HOME},
    {"End", KEY_END},
    {"Backspace", KEY_BACKSPACE},
    {"KP_Add", KEY_NUMADD},
    {"KP_Subtract", KEY_NUMSUBTRACT},
    {"KP_Multiply", KEY_NUMMULTIPLY},
    {"KP_Divide", KEY_NUMDIVIDE},
    {"KP_Decimal", KEY_NUMDECIMAL},
    {"LShift", KEY_LSHIFT},
    {"RShift", KEY_RSHIFT},
    {"LCtrl", KEY_LCONTROL},
    {"RCtrl", KEY_RCONTROL},
    {"LAlt", KEY_LALT},
    {"RAlt", KEY_RALT},
    {"Minus", KEY_MINUS},
    {"Plus", KEY_PLUS},
    {"Equals", KEY_PLUS},
    {"Comma", KEY_COMMA},
    {"Period", KEY_PERIOD},
    {"CapsLock", 20},
    {"Pause", 19},
    {"Semicolon", 186},
    {"Slash", 191},
    {"Grave", 192},
    {"LeftBracket", 219},
    {"Backslash", 220},
    {"RightBracket", 221},
    {"Apostrophe", 222},
};

// The characters go through unsigned char because tolower is undefined for negative values.
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

int KeyCodeByName(const std::string& name) {
  // Letters and digits use their upper-case character as key code, so "a" gives 65. Other single
  // characters fall through and end as -1.
  if (name.size() == 1) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  for (const auto& k : kKeyNames)
    if (SameNoCase(k.name, name)) return k.code;
  // Reads the number after a prefix, or gives -1 when the prefix differs, no digits follow,
  // another character appears or the value is out of range.
  auto numberAfter = [&](std::string_view prefix, int low, int high) -> int {
    if (name.size() <= prefix.size() || !SameNoCase(std::string_view(name).substr(0, prefix.size()), prefix)) return -1;
    int n = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
      // Giving up once n passes 100 keeps a long run of digits from overflowing the int.
      if (!std::isdigit(static_cast<unsigned char>(name[i])) || n > 100) return -1;
      n = n * 10 + (name[i] - '0');
    }
    return n >= low && n <= high ? n : -1;
  };
  // "F12" gives 112 + 12 - 1 = 123.
  if (int f = numberAfter("F", 1, 12); f > 0) return KEY_F1 + f - 1;
  // Zero is a valid result here, hence >= 0: "KP_0" gives 96.
  if (int k = numberAfter("KP_", 0, 9); k >= 0) return KEY_NUM0 + k;
  return -1;
}
