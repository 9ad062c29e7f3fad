// GIF pictures and animations, and the GIF flavour of LZW.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pictures/indexed_image.h"
#include "pictures/picture.h"
#include "platform/stream.h"

// Decodes the sub-blocks of one image's data, byte by byte.
class TLZWStream {
 public:
  virtual ~TLZWStream() = default;

  virtual void Clear();
  virtual void Init(TStream* stream);
  virtual void ReadBlockToBuffer();
  // Skips what is left of the data, up to and including the terminator.
  virtual void Flush();
  virtual int GetBit();
  virtual int GetCodeword();
  virtual uint8_t GetByte();

  TStream* ByteStream = nullptr;
  std::array<uint8_t, 256> Buffer{};
  uint8_t BufferSize = 0;
  uint8_t BufferPos = 0;
  uint8_t BitPos = 0;
  uint8_t CodeSize = 0;
  uint8_t MinCodeSize = 0;
  uint16_t ClearCode = 0;
  uint16_t EndCode = 0;
  uint16_t NextCode = 0;
  uint16_t CurrentNode = 0;
  uint16_t LastNode = 0xFFFF;
  std::array<int16_t, 4096> Nodes{};
  std::array<uint8_t, 4096> Literals{};
  std::array<uint8_t, 4096> OutBuff{};
  int32_t OutSiz = 0;
  uint8_t Done = 0;

 private:
  bool fBlocksEnded = false;  // the zero-length terminator was read
  void StartString(uint16_t code);
};

// Encodes bytes into sub-blocks of LZW codes.
class TGIFLZWWriter {
 public:
  // No virtual members: nothing derives from it, and its calls run per pixel.
  void Clear();
  void Init(TStream* stream, int minCodeSize, bool useSuccessorTable);
  // Finds the current string extended by b; adds it when it is new.
  bool LookUp(uint8_t b);
  void PutByte(uint8_t b);
  // count bytes as PutByte takes them one by one: a whole row without a
  // call per pixel.
  void PutBytes(const uint8_t* bytes, size_t count);
  void WriteBit(int bit);
  void WriteCode(uint16_t code);
  void WriteByteToBuffer(uint8_t b);
  void FlushBuffer();
  void Close();

  TStream* ByteStream = nullptr;
  std::array<uint8_t, 256> Buffer{};
  uint8_t BufferPos = 0;
  uint8_t BitBuffer = 0;
  uint8_t BitPos = 0;
  uint8_t CodeSize = 0;
  uint8_t MinCodeSize = 0;
  uint16_t ClearCode = 0;
  uint16_t EndCode = 0;
  uint16_t NextCode = 0;
  uint16_t CurrentNode = 0xFFFF;
  std::array<int16_t, 4096> Nodes{};
  std::array<uint8_t, 4096> Literals{};
  // [b * 4096 + prefix] = code of prefix + b, 0 = none. Without it LookUp
  // searches the table.
  std::vector<uint16_t> SuccNodes;

 private:
  void ForgetSuccessors();  // empties SuccNodes of the entries in use
};

// frame 0: the first image; k > 0: images 0..k drawn over one another;
// -1: every image as its own frame, chained through fNextFrame; a frame's
// local colours are merged into the chain's table, so each frame's table
// begins with the one of the frame before.
TIndexedImagePtr LoadIndexedGIF(const std::string& path, int frame);
TIndexedImagePtr LoadIndexedGIF(TStream& stream, int frame);
// The colour table LoadIndexedGIF(stream, 0) gives, without keeping the
// picture's pixels (a palette import wants only the table); false where it
// refuses the file.
bool ReadGIFColours(TStream& stream, std::vector<uint32_t>& table);
// The same, refusing a file whose data ends early or is invalid, with the
// problem named. With frame -1 at most keepFrames frames are kept (the rest
// are still read, counted in frames and checked).
TPicture ReadGIFPicture(TStream& stream, int frame, int keepFrames);
// Writes the image and every frame chained after it as GIF89a; a chain
// loops endlessly, each later frame stored as its changed rectangle. The one
// colour table is the first image's, or a later frame's longer one when it
// begins with every other frame's (as in a chain read with frame -1).
bool SaveIndexedGIF(const TIndexedImagePtr& image, const std::string& path, bool useSuccessorTable);
bool SaveIndexedGIF(const TIndexedImage& image, TStream& stream, bool useSuccessorTable);
