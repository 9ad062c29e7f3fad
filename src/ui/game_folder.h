// The game folder as the screens ask for it.
#pragma once

// True when a game folder is known (from the settings) or has now been chosen.
bool EnsureGameFolder();
// Asks for a new game folder with the folder requester; true when one was chosen.
bool ChangeGameFolder();
