// FLI animations (magic 0xAF11): the subset the game's cut scenes use.
// A first frame of a palette and a byte-run image, then one line-delta chunk
// per frame, the last leading back to the first (the ring frame).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pictures/indexed_image.h"
#include "platform/pixmap.h"
#include "platform/stream.h"

class TAnimFile {
 public:
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint16_t FrameCount = 0;  // the ring frame not counted
  uint16_t Depth = 0;
  uint16_t Flags = 0;
  uint16_t Speed = 0;
  int32_t fNext = 0;
  int32_t Frit = 0;
  std::vector<uint32_t> Colors;              // 256 entries, 0xAARRGGBB
  std::vector<std::vector<uint8_t>> Frames;  // after loading: FrameCount + 1 (the ring frame last)

  virtual ~TAnimFile() = default;
  virtual TPixmapPtr FrameToPixmap(int index) const;
  // false on success, true when the file cannot be created.
  virtual bool SaveAnimFile(const std::string& path) const;
  void WriteAnim(TStream& stream) const;
};

using TAnimFilePtr = std::shared_ptr<TAnimFile>;

bool IsAnimFile(const std::string& path);
bool IsAnimFile(TStream& stream);
TAnimFilePtr LoadAnimFile(const std::string& path);
TAnimFilePtr LoadAnimFile(TStream& stream);

// FLI headers count the delay between frames in 1/70 s, GIF frames in
// 1/100 s; both ways round to the nearest, so a speed comes back unchanged
// from a GIF (up to 45874, past which the GIF's 16-bit delay is full).
uint16_t AnimSpeedToGifDelay(uint16_t speed);
uint16_t GifDelayToAnimSpeed(uint16_t hundredths);

// Frame index (below FrameCount) as an indexed image with the animation's
// colours; null for any other index.
TIndexedImagePtr AnimFrameToImage(const TAnimFile& anim, int index);
// The animation's frames (the ring frame left out) as a chain of indexed
// images with its colours, each frame showing for the animation's speed.
// Null when it has no frames.
TIndexedImagePtr AnimToImageChain(const TAnimFile& anim);
// An animation of the chain's first maxFrames frames at the first frame's
// size and delay, 8 bits deep. Each frame's table of a chain read from a
// GIF extends the one before, so the last kept frame's table, padded to 256
// opaque black entries, holds every colour (made opaque). The ring frame is
// not added.
TAnimFilePtr AnimFromImageChain(const TIndexedImage& chain, int maxFrames);

// How many frames a GIF may bring into a new animation; later ones are left out.
constexpr int kAnimMaxImportedFrames = 100;

// The two packet encoders, exposed for tests.
void EncodeByteRunLine(const uint8_t* line, int width, TStream& out);
void EncodeDeltaFrame(const std::vector<uint8_t>& from, const std::vector<uint8_t>& to, int width, int height,
                      TStream& out);
// Limits that keep a damaged header from asking for absurd memory.
constexpr int kAnimMaxSide = 4096;
constexpr int64_t kAnimMaxBytes = int64_t(512) << 20;
