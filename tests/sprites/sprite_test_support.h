// Synthetic sprite files for the sprite tests: a table built frame by frame,
// an in-memory game folder and recorded boxes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_set.h"

struct TTestFrame {
  int width = 1, height = 1;  // tiles
  uint32_t offset = 0;
  int offX = 0, offY = 0;
  int32_t something = 0;
};

// ACTRINFO.MNI bytes for sprites of the given frames, with the draw indices
// given (100 + i for the sprites beyond them).
std::vector<uint8_t> MakeActorInfo(const std::vector<std::vector<TTestFrame>>& sprites,
                                   const std::vector<int>& drawIndices = {});

// Routes the sprite code's game files, folder and boxes to the test.
struct TSpriteTestFolder {
  std::string folder;                                   // a real temporary folder (saving writes there)
  std::map<std::string, std::vector<uint8_t>> archive;  // files only "in the archive"
  std::vector<std::string> questions;
  std::vector<bool> answers;  // used in order; missing answers are yes
  std::vector<std::string> errors;

  TSpriteTestFolder();
  ~TSpriteTestFolder();
  void WriteLoose(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::vector<uint8_t> Loose(const std::string& name) const;
};

// What was logged since the folder was made, with plain line ends.
std::string Logged();
