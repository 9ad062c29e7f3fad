// Where a run keeps the settings file and the log.
#pragma once

#include <string>

constexpr const char* kSettingsFile = "Krantel.ini";

struct TUserFiles {
  std::string settings;  // the settings file to load and save
  std::string log;       // "" keeps the log where it is (log.txt in the working folder)
};

// A Krantel.ini in the working folder always wins, and a program run from
// its build folder keeps both files in the working folder. An installed
// program otherwise keeps them in the user's folders (Krantel.ini in the
// config folder, log.txt in the state folder), which are made here; where
// one cannot be had it falls back to the working folder.
TUserFiles LocateUserFiles(bool installed);
