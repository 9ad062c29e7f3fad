// The game folder as the screens ask for it.
#pragma once

// True when a game folder is known (from the settings) or has now been chosen.
bool EnsureGameFolder();
// Asks for a new game folder with the folder requester; true when one was
// chosen. One the settings file cannot hold (a line break in its name) is
// refused with kUnstorablePath.
bool ChangeGameFolder();

// The settings file keeps a value on one line.
constexpr const char* kUnstorablePath =
    "ERROR: The chosen path holds a line break and cannot be stored in Krantel.ini!";
