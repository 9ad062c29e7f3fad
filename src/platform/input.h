// Keyboard and mouse, polled once per frame. Keys by Windows virtual-key code.
#pragma once

#include <string>

constexpr int KEY_BACKSPACE = 8, KEY_TAB = 9, KEY_RETURN = 13, KEY_ENTER = 13, KEY_ESCAPE = 27, KEY_SPACE = 32;
constexpr int KEY_PAGEUP = 33, KEY_PAGEDOWN = 34, KEY_END = 35, KEY_HOME = 36;
constexpr int KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40;
constexpr int KEY_INSERT = 45, KEY_DELETE = 46;
constexpr int KEY_0 = 48;  // ..KEY_9 = 57
constexpr int KEY_A = 65;  // ..KEY_Z = 90
constexpr int KEY_NUM0 = 96, KEY_NUMMULTIPLY = 106, KEY_NUMADD = 107, KEY_NUMSUBTRACT = 109, KEY_NUMDECIMAL = 110,
              KEY_NUMDIVIDE = 111;
constexpr int KEY_F1 = 112, KEY_F2 = 113, KEY_F3 = 114, KEY_F4 = 115, KEY_F5 = 116, KEY_F6 = 117, KEY_F7 = 118,
              KEY_F8 = 119, KEY_F9 = 120, KEY_F10 = 121, KEY_F11 = 122, KEY_F12 = 123;
constexpr int KEY_LSHIFT = 160, KEY_RSHIFT = 161, KEY_LCONTROL = 162, KEY_RCONTROL = 163, KEY_LALT = 164,
              KEY_RALT = 165;
constexpr int KEY_MINUS = 189, KEY_PLUS = 187, KEY_COMMA = 188, KEY_PERIOD = 190;

constexpr int MOUSE_LEFT = 1, MOUSE_RIGHT = 2, MOUSE_MIDDLE = 3;

// Takes this frame's events (or the next script step in a scripted run).
void PollSystem();

int KeyHit(int key);  // hits since the last call for that key
bool KeyDown(int key);
int GetChar();  // next typed character, 0 when none; backspace is 8
void FlushKeys();

int MouseX();
int MouseY();
int MouseHit(int button);
// Held now, or pressed since the last call (a press and release between two
// calls still counts once).
bool MouseDown(int button);
int MouseZ();       // wheel position, notches (towards the user is negative)
int MouseZSpeed();  // notches since the last call
void FlushMouse();  // hits, held buttons and the wheel

bool AppTerminate();  // a close request since the last call
// The next AppTerminate() reports the request it took once more.
void KeepCloseRequest();
bool AppSuspended();  // window not focused
// Whether a close request waits, without taking it.
bool CloseRequestPending();

// --- injected input (script runner, tests) -------------------------------------
// The same effects as real events: a press counts as a hit and holds the key.
void InjectKey(int key, bool down);
void InjectChar(int character);
void InjectMouseMove(int x, int y);
void InjectMouseButton(int button, bool down);
// At a point of the window, mapped onto the screen as the real mouse is.
void InjectWindowMouseMove(int windowX, int windowY);
void InjectWindowMouseButton(int button, bool down, int windowX, int windowY);
void InjectWheel(int notches);
void InjectCloseRequest();
void InjectSuspended(bool suspended);
// Clears every input state (tests).
void ResetInput();

// Key code by script name ("Return", "F1", "A", "LShift"...); -1 when unknown.
// Names are compared without regard to case.
int KeyCodeByName(const std::string& name);
