// A game-sized sprite set for the benchmarks: 300 sprites of 8 frames of
// 3x4 tiles (about 1.1 MB of ACTORS.MNI), served to the sprite code as the
// two files of a game folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "gamedata/game_files.h"
#include "platform/files.h"
#include "platform/stream.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_set.h"

constexpr int kGameSprites = 300, kGameSpriteFrames = 8, kGameFrameWidth = 3, kGameFrameHeight = 4;

struct TGameSprites {
  std::vector<uint8_t> info, data;
  TGameSprites() {
    TBytesStream out;
    out.WriteShort(kGameSprites);
    for (int i = 1; i < kGameSprites; ++i)
      out.WriteShort(static_cast<uint16_t>(kGameSprites + i * (2 + 8 * kGameSpriteFrames)));
    uint32_t offset = 0;
    for (int s = 0; s < kGameSprites; ++s) {
      out.WriteShort(kGameSpriteFrames);
      out.WriteShort(0);
      for (int f = 0; f < kGameSpriteFrames; ++f) {
        out.WriteShort(0);
        out.WriteShort(0);
        out.WriteShort(kGameFrameHeight);
        out.WriteShort(kGameFrameWidth);
        out.WriteInt(offset);
        out.WriteInt(0);
        offset += static_cast<uint32_t>(FrameDataSize(kGameFrameWidth, kGameFrameHeight, IsTwoPlaneSprite(s)));
      }
    }
    info = out.Bytes();
    data.resize(offset);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
  }
};

inline const TGameSprites& GameSprites() {
  static TGameSprites sprites;
  return sprites;
}

// The sprite code reads the set above from a temporary game folder.
inline void UseGameSprites() {
  SetLogPath("/dev/null");
  ResetSpriteState();
  static const std::string folder = [] {
    const std::string dir = PrivateTempDir() + "sprites/";
    CreateFolder(dir);
    for (const auto& [name, bytes] :
         {std::pair{kActorInfoFile, &GameSprites().info}, {kActorDataFile, &GameSprites().data}})
      if (auto out = TFileStream::Open(dir + name, TFileMode::Write)) {
        out->WriteVector(*bytes);
        out->Close();
      }
    return dir;
  }();
  SetGameFolder(folder, "NUKEM2.CMP");
}
