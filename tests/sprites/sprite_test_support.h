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

// Files only "in the archive": the folder's NUKEM2.CMP, written anew (and
// the game folder set again) at each change.
class TTestArchive {
 public:
  explicit TTestArchive(const std::string& folder) : folder_(folder) {}
  struct TSlot {
    TTestArchive& archive;
    std::string name;
    void operator=(std::vector<uint8_t> bytes) const;
  };
  TSlot operator[](const std::string& name) { return {*this, name}; }
  void erase(const std::string& name);

 private:
  void Write() const;
  const std::string& folder_;  // the owner's, which a test may move
  std::map<std::string, std::vector<uint8_t>> files_;
};

// A temporary game folder for the sprite code, with the boxes recorded.
struct TSpriteTestFolder {
  std::string folder;    // the game folder (saving writes there); MoveTo changes it
  TTestArchive archive;  // files only "in the archive"
  std::vector<std::string> questions;
  std::vector<bool> answers;  // used in order; missing answers are yes
  std::vector<std::string> errors;
  std::vector<std::string> notices;  // messages that are no error

  TSpriteTestFolder();
  ~TSpriteTestFolder();
  void MoveTo(const std::string& gameFolder);
  void WriteLoose(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::vector<uint8_t> Loose(const std::string& name) const;
  // The folder's files but the archive, sorted.
  std::vector<std::string> LooseFiles() const;
};

// What was logged since the folder was made, with plain line ends.
std::string Logged();
