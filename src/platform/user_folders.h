// Where an installed program keeps each user's files, and whether this
// program is installed at all (a program run from its build folder keeps
// its settings and log in the working folder).
#pragma once

#include <string>

enum class TUserFolder {
  Config,  // the settings file
  State,   // the log
  Data,    // files the program makes for the user, such as the demo game folder
};

// The folder of this program's own in the user's folder of that kind, with
// a trailing separator: $XDG_CONFIG_HOME/krantel/, $XDG_STATE_HOME/krantel/
// and $XDG_DATA_HOME/krantel/, with ~/.config, ~/.local/state and
// ~/.local/share when a variable is unset or not an absolute path. On
// Windows the program's folder, where the settings have always lived. ""
// when no home folder is known. The folder is not made.
std::string UserFolder(TUserFolder which);

// True when the program runs from an installation: its folder is a bin/
// with share/krantel/layout beside it, which the install rules put there.
bool InstalledProgram();
