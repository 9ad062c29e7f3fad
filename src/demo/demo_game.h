// The demo game folder: every file made by the program's own writers from
// drawings, tunes and sounds composed here. Everything is computed from
// fixed seeds, so two runs give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TDemoFile {
  std::string name;
  std::vector<uint8_t> bytes;
  bool inArchive = true;  // every file is written loose too; false: loose only
};

// Writes every file into the folder (made when missing; it must hold no
// game files yet): the archive NUKEM2.CMP, and each file loose beside it.
// False with a message in error on failure.
bool WriteDemoGame(const std::string& folder, std::string& error);
