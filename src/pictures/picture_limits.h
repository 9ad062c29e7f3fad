// Size limits shared by the picture readers: nothing larger than 16384 a
// side, and no more pixels than the file's bytes could describe.
#pragma once

#include <cstdint>

constexpr int64_t kMaxPictureSide = 16384;
// RLE: two bytes can end a row of any width, so allow a generous ratio.
constexpr int64_t kMaxRLEPixelsPerByte = 2048;
// GIF LZW: a 12-bit code can stand for a string of up to 4096 bytes.
constexpr int64_t kMaxLZWPixelsPerByte = 4096;
// zlib's deflate never compresses better than about 1032:1.
constexpr int64_t kMaxDeflateRatio = 1040;

inline bool PictureSizeAllowed(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}
