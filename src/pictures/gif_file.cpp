#include "pictures/gif_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/console.h"
#include "pictures/picture_limits.h"
#include "platform/files.h"

namespace {
constexpr uint16_t kNone = 0xFFFF;
constexpr int kTableSize = 4096;
constexpr uint8_t kGraphicControlLabel = 0xF9;
// Pixels a file may make us touch (frame rectangles and the copies of a
// chain) even when it is small: an unchanged frame costs a few bytes but a
// whole picture in memory. Beyond that the file is refused, so a crafted
// one cannot keep the reader busy or allocating for ever.
constexpr int64_t kMinPixelWorkBudget = int64_t{1} << 27;

// One empty successor table kept between images: an animation makes a new
// encoder per frame, and clearing 2 MB each time would dominate small frames.
std::vector<uint16_t>& SpareSuccessorTable() {
  static std::vector<uint16_t> spare;
  return spare;
}
}  // namespace

// --- decoding -----------------------------------------------------------------

void TLZWStream::Clear() {
  CodeSize = static_cast<uint8_t>(MinCodeSize + 1);
  NextCode = static_cast<uint16_t>(ClearCode + 2);
  for (int i = 0; i < kTableSize; ++i) {
    Nodes[i] = -1;
    Literals[i] = i <= ClearCode ? static_cast<uint8_t>(i) : 0;
  }
  LastNode = kNone;
}

void TLZWStream::Init(TStream* stream) {
  ByteStream = stream;
  MinCodeSize = ByteStream->ReadByte();
  BufferSize = BufferPos = BitPos = 0;
  OutSiz = 0;
  Done = 0;
  fBlocksEnded = false;
  ReadBlockToBuffer();
  // Literals must fit a byte and the table must have room for them.
  if (MinCodeSize < 1 || MinCodeSize > 8 || ByteStream->ReadFailed()) {
    MinCodeSize = 8;
    Done = 1;
  }
  ClearCode = static_cast<uint16_t>(1u << MinCodeSize);
  EndCode = static_cast<uint16_t>(ClearCode + 1);
  Clear();
}

void TLZWStream::ReadBlockToBuffer() {
  BufferPos = 0;
  BitPos = 0;
  BufferSize = 0;
  if (fBlocksEnded) return;
  const uint8_t n = ByteStream->ReadByte();
  if (ByteStream->ReadFailed() || n == 0) {
    fBlocksEnded = true;
    return;
  }
  BufferSize = static_cast<uint8_t>(ByteStream->Read(Buffer.data(), n));
  if (BufferSize < n) fBlocksEnded = true;
}

void TLZWStream::Flush() {
  while (!fBlocksEnded) {
    const uint8_t n = ByteStream->ReadByte();
    if (ByteStream->ReadFailed() || n == 0) break;
    if (n > ByteStream->Remaining()) break;
    ByteStream->Seek(ByteStream->Pos() + n);
  }
  fBlocksEnded = true;
}

int TLZWStream::GetBit() {
  if (BufferPos >= BufferSize) {
    ReadBlockToBuffer();
    if (BufferSize == 0) return -1;
  }
  const int bit = (Buffer[BufferPos] >> BitPos) & 1;
  if (++BitPos == 8) {
    BitPos = 0;
    ++BufferPos;
  }
  return bit;
}

// -1 when the data runs out. Takes the bits a byte at a time (the same
// order as GetBit, least significant first), which is what makes it fast.
int TLZWStream::GetCodeword() {
  for (;;) {
    int code = 0, have = 0;
    while (have < CodeSize) {
      if (BufferPos >= BufferSize) {
        ReadBlockToBuffer();
        if (BufferSize == 0) return -1;
      }
      const int take = std::min(CodeSize - have, 8 - BitPos);
      code |= ((Buffer[BufferPos] >> BitPos) & ((1 << take) - 1)) << have;
      have += take;
      BitPos = static_cast<uint8_t>(BitPos + take);
      if (BitPos == 8) {
        BitPos = 0;
        ++BufferPos;
      }
    }
    if (code != ClearCode) return code;
    Clear();
  }
}

void TLZWStream::StartString(uint16_t code) {
  int n = 0;
  for (int c = code; c >= 0 && n < kTableSize; c = Nodes[c]) OutBuff[n++] = Literals[c];
  OutSiz = n;
}

uint8_t TLZWStream::GetByte() {
  if (OutSiz > 0) return OutBuff[--OutSiz];
  if (Done) return 0;
  const int code = GetCodeword();
  if (code < 0 || code == EndCode) {
    Done = 1;
    return 0;
  }
  const bool inTable = code < ClearCode || (code > EndCode && code < NextCode);
  if (inTable) {
    StartString(static_cast<uint16_t>(code));
    if (NextCode < kTableSize && LastNode != kNone) {
      Nodes[NextCode] = static_cast<int16_t>(LastNode);
      Literals[NextCode] = OutBuff[OutSiz - 1];
      ++NextCode;
    }
  } else if (code == NextCode && LastNode != kNone && NextCode < kTableSize) {
    // The string of the previous code plus its own first byte.
    StartString(LastNode);
    const uint8_t first = OutBuff[OutSiz - 1];
    Nodes[NextCode] = static_cast<int16_t>(LastNode);
    Literals[NextCode] = first;
    ++NextCode;
    StartString(static_cast<uint16_t>(code));
  } else {
    ConsoleError("LZW ERROR: unexpected code " + std::to_string(code) + " (highest code should be " +
                 std::to_string(NextCode) + ")\n");
    Done = 1;
    return 255;
  }
  if (NextCode == (1u << CodeSize) && CodeSize < 12) ++CodeSize;
  LastNode = static_cast<uint16_t>(code);
  CurrentNode = static_cast<uint16_t>(code);
  return OutBuff[--OutSiz];
}

// --- encoding -----------------------------------------------------------------

void TGIFLZWWriter::Init(TStream* stream, int minCodeSize, bool useSuccessorTable) {
  ByteStream = stream;
  MinCodeSize = static_cast<uint8_t>(minCodeSize);
  ClearCode = static_cast<uint16_t>(1u << MinCodeSize);
  EndCode = static_cast<uint16_t>(ClearCode + 1);
  NextCode = static_cast<uint16_t>(ClearCode + 2);
  CodeSize = static_cast<uint8_t>(MinCodeSize + 1);
  BufferPos = BitBuffer = BitPos = 0;
  CurrentNode = kNone;
  ByteStream->WriteByte(MinCodeSize);
  if (useSuccessorTable) {
    SuccNodes.swap(SpareSuccessorTable());
    if (SuccNodes.size() != 256 * kTableSize) SuccNodes.assign(256 * kTableSize, 0);
  }
  // Nothing is in the table yet, so Clear has nothing to forget; it resets
  // the codes from ClearCode on.
  for (int i = 0; i < ClearCode; ++i) {
    Nodes[i] = -1;
    Literals[i] = static_cast<uint8_t>(i);
  }
  Clear();
}

void TGIFLZWWriter::Clear() {
  WriteCode(ClearCode);
  // Forget only the entries that were made: cheaper than wiping 2 MB.
  if (!SuccNodes.empty()) ForgetSuccessors();
  CodeSize = static_cast<uint8_t>(MinCodeSize + 1);
  NextCode = static_cast<uint16_t>(ClearCode + 2);
  // Every byte of -1 is 0xFF: one block each, not a loop over 4096 codes.
  std::memset(Nodes.data() + ClearCode, 0xFF, sizeof(Nodes[0]) * (kTableSize - ClearCode));
  std::memset(Literals.data() + ClearCode, 0, kTableSize - ClearCode);
  CurrentNode = kNone;
}

bool TGIFLZWWriter::LookUp(uint8_t b) {
  if (CurrentNode == kNone) return false;
  uint16_t code = 0;
  if (!SuccNodes.empty()) {
    code = SuccNodes[static_cast<size_t>(b) * kTableSize + CurrentNode];
  } else {
    for (int c = EndCode + 1; c < NextCode; ++c)
      if (Nodes[c] == static_cast<int16_t>(CurrentNode) && Literals[c] == b) {
        code = static_cast<uint16_t>(c);
        break;
      }
  }
  if (code > EndCode && code < 4095) {
    CurrentNode = code;
    return true;
  }
  if (NextCode < 4095) {
    Nodes[NextCode] = static_cast<int16_t>(CurrentNode);
    Literals[NextCode] = b;
    if (!SuccNodes.empty()) SuccNodes[static_cast<size_t>(b) * kTableSize + CurrentNode] = NextCode;
    ++NextCode;
  }
  return false;
}

void TGIFLZWWriter::PutByte(uint8_t b) {
  if (b >= ClearCode) {
    ConsoleError("LZW ERROR: byte value " + std::to_string(b) + " cannot be represented using " +
                 std::to_string(MinCodeSize) + " bits!\n");
    return;
  }
  if (LookUp(b)) return;
  if (CurrentNode != kNone) {
    WriteCode(CurrentNode);
    if (CodeSize < 12 && NextCode == (1u << CodeSize) + 1) ++CodeSize;
    if (NextCode >= 4095) Clear();
  }
  CurrentNode = b;
}

void TGIFLZWWriter::PutBytes(const uint8_t* bytes, size_t count) {
  size_t i = 0;
  // The first byte starts a string; only then is there no current one.
  for (; i < count && (SuccNodes.empty() || CurrentNode == kNone); ++i) PutByte(bytes[i]);
  if (i == count) return;
  // LookUp and PutByte with the successor table and the current string in a
  // local: a byte that extends the string, the common case, costs one look
  // and one test. A byte the codes cannot hold is never in the table, so it
  // is caught with the misses.
  uint16_t* successors = SuccNodes.data();
  const unsigned firstCode = EndCode + 1u, codes = 4095u - firstCode;
  uint16_t node = CurrentNode;
  for (; i < count; ++i) {
    const uint8_t b = bytes[i];
    uint16_t& slot = successors[static_cast<size_t>(b) * kTableSize + node];
    if (slot - firstCode < codes) {
      node = slot;
      continue;
    }
    CurrentNode = node;
    if (b >= ClearCode) {
      PutByte(b);
      continue;
    }
    if (NextCode < 4095) {
      Nodes[NextCode] = static_cast<int16_t>(node);
      Literals[NextCode] = b;
      slot = NextCode;
      ++NextCode;
    }
    WriteCode(node);
    if (CodeSize < 12 && NextCode == (1u << CodeSize) + 1) ++CodeSize;
    if (NextCode >= 4095) Clear();
    node = b;
  }
  CurrentNode = node;
}

void TGIFLZWWriter::WriteBit(int bit) {
  BitBuffer = static_cast<uint8_t>(BitBuffer | ((bit & 1) << BitPos));
  if (++BitPos == 8) {
    WriteByteToBuffer(BitBuffer);
    BitBuffer = 0;
    BitPos = 0;
  }
}

// Same bit order as WriteBit: the code's bits go after those waiting, and
// every whole byte goes out.
void TGIFLZWWriter::WriteCode(uint16_t code) {
  uint32_t bits = BitBuffer | ((code & ((1u << CodeSize) - 1)) << BitPos);
  int count = BitPos + CodeSize;
  for (; count >= 8; count -= 8, bits >>= 8) WriteByteToBuffer(static_cast<uint8_t>(bits));
  BitBuffer = static_cast<uint8_t>(bits);
  BitPos = static_cast<uint8_t>(count);
}

void TGIFLZWWriter::WriteByteToBuffer(uint8_t b) {
  Buffer[BufferPos++] = b;
  if (BufferPos == 255) FlushBuffer();
}

void TGIFLZWWriter::FlushBuffer() {
  if (BufferPos == 0) return;
  ByteStream->WriteByte(BufferPos);
  ByteStream->WriteBytes(Buffer.data(), BufferPos);
  BufferPos = 0;
}

void TGIFLZWWriter::Close() {
  if (CurrentNode != kNone) WriteCode(CurrentNode);
  WriteCode(EndCode);
  if (BitPos > 0) {
    WriteByteToBuffer(BitBuffer);
    BitBuffer = 0;
    BitPos = 0;
  }
  FlushBuffer();
  ByteStream->WriteByte(0);
  if (!SuccNodes.empty()) {
    ForgetSuccessors();
    SuccNodes.swap(SpareSuccessorTable());
    SuccNodes.clear();
  }
}

void TGIFLZWWriter::ForgetSuccessors() {
  for (int c = EndCode + 1; c < NextCode; ++c)
    SuccNodes[static_cast<size_t>(Literals[c]) * kTableSize + static_cast<uint16_t>(Nodes[c])] = 0;
}

// --- reading ------------------------------------------------------------------

namespace {
std::vector<uint32_t> ReadColourTable(TStream& s, int entries) {
  std::vector<uint32_t> table(static_cast<size_t>(entries), 0);
  uint8_t rgb[256 * 3];
  s.ReadBytes(rgb, 3 * entries);
  for (int i = 0; i < entries; ++i)
    table[static_cast<size_t>(i)] =
        0xFF000000u | (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  return table;
}

// False when the file ends before the zero-length terminator.
bool SkipSubBlocks(TStream& s) {
  for (;;) {
    const uint8_t n = s.ReadByte();
    if (s.ReadFailed()) return false;
    if (n == 0) return true;
    if (n > s.Remaining()) {
      s.Seek(s.Size());
      return false;
    }
    s.Seek(s.Pos() + n);
  }
}

// A graphic control extension: how the image that follows is shown.
struct TFrameControl {
  uint16_t delay = 0;  // hundredths of a second
  int disposal = 0;    // 2: its rectangle is cleared afterwards, 3: restored
  int transparent = -1;
};

// Reads one after its label; false when the file ends inside it.
bool ReadFrameControl(TStream& s, TFrameControl& control) {
  control = TFrameControl{};
  const int64_t start = s.Pos();
  const uint8_t n = s.ReadByte();
  if (!s.ReadFailed() && n >= 4 && n <= s.Remaining()) {
    const uint8_t flags = s.ReadByte();
    control.delay = s.ReadShort();
    const uint8_t transparent = s.ReadByte();
    control.disposal = (flags >> 2) & 7;
    if (flags & 1) control.transparent = transparent;
  }
  s.Seek(start);
  return SkipSubBlocks(s);
}

// An image's rectangle on the logical screen.
struct TRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The part of r inside a width x height picture.
TRect Clip(const TRect& r, int width, int height) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.w, width), y1 = std::min(r.y + r.h, height);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// One decoded row of a frame drawn at row y, columns from r.x, through map
// when it is not empty, leaving out the transparent index (-1: none), where
// the picture below shows through. Pixels outside the picture are dropped.
void DrawRow(TIndexedImage& image, const uint8_t* row, int y, const std::vector<uint8_t>& map, int transparent,
             const TRect& r) {
  if (y < 0 || y >= image.fHeight) return;
  const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, image.fWidth);
  if (x1 <= x0) return;
  const uint8_t* in = row + (x0 - r.x);
  uint8_t* out = image.fPixels.data() + static_cast<size_t>(y) * image.fWidth + x0;
  const int n = x1 - x0;
  if (map.empty() && transparent < 0) {
    std::copy_n(in, n, out);
    return;
  }
  for (int x = 0; x < n; ++x)
    if (in[x] != transparent) out[x] = map.empty() ? in[x] : map[in[x]];
}

void FillRectangle(TIndexedImage& image, uint8_t index, const TRect& r) {
  const TRect c = Clip(r, image.fWidth, image.fHeight);
  for (int y = c.y; y < c.y + c.h; ++y)
    std::fill_n(image.fPixels.begin() + static_cast<int64_t>(y) * image.fWidth + c.x, c.w, index);
}

// The pixels of r (clipped) kept to be put back later.
std::vector<uint8_t> SaveRectangle(const TIndexedImage& image, const TRect& r) {
  const TRect c = Clip(r, image.fWidth, image.fHeight);
  std::vector<uint8_t> saved(static_cast<size_t>(c.w) * c.h);
  for (int y = 0; y < c.h; ++y) {
    const auto from = image.fPixels.begin() + static_cast<int64_t>(c.y + y) * image.fWidth + c.x;
    std::copy(from, from + c.w, saved.begin() + static_cast<int64_t>(y) * c.w);
  }
  return saved;
}

void RestoreRectangle(TIndexedImage& image, const std::vector<uint8_t>& saved, const TRect& r) {
  const TRect c = Clip(r, image.fWidth, image.fHeight);
  if (saved.size() != static_cast<size_t>(c.w) * c.h) return;
  for (int y = 0; y < c.h; ++y)
    std::copy_n(saved.begin() + static_cast<int64_t>(y) * c.w, c.w,
                image.fPixels.begin() + static_cast<int64_t>(c.y + y) * image.fWidth + c.x);
}

enum class TLZWResult { Whole, EndsEarly, Invalid };

// The LZW data of one image, sub-blocks joined; false when the file ends
// before the zero-length terminator.
bool ReadImageData(TStream& s, std::vector<uint8_t>& data) {
  data.clear();
  data.reserve(static_cast<size_t>(std::min<int64_t>(s.Remaining(), int64_t{1} << 24)));
  for (;;) {
    const uint8_t n = s.ReadByte();
    if (s.ReadFailed()) return false;
    if (n == 0) return true;
    const size_t at = data.size();
    data.resize(at + n);
    const int64_t got = s.Read(data.data() + at, n);
    if (got < n) {
      data.resize(at + static_cast<size_t>(std::max<int64_t>(got, 0)));
      return false;
    }
  }
}

// Decodes pixels as TLZWStream would hand them out, but writing each string
// straight into place, as many at a time as asked for: a row at a time, so
// a frame costs one row of memory whatever its size. Codes after the last
// pixel asked for are not looked at.
class TFastLZW {
 public:
  // False when the minimum code size cannot be.
  bool Init(const std::vector<uint8_t>& data, int minCodeSize) {
    if (minCodeSize < 1 || minCodeSize > 8) return false;
    fIn = data.data();
    fInSize = data.size();
    fMinCodeSize = minCodeSize;
    fClearCode = 1 << minCodeSize;
    fEndCode = fClearCode + 1;
    for (int i = 0; i < fClearCode; ++i) {
      fPrefix[i] = kNone;
      fSuffix[i] = fFirst[i] = static_cast<uint8_t>(i);
      fLength[i] = 1;
    }
    Reset();
    return true;
  }

  TLZWResult Read(uint8_t* out, size_t count) {
    size_t pos = 0;
    if (fPendingLeft > 0) {
      const size_t n = std::min<size_t>(count, static_cast<size_t>(fPendingLeft));
      std::copy_n(fPending.data() + fPendingAt, n, out);
      fPendingAt += static_cast<int>(n);
      fPendingLeft -= static_cast<int>(n);
      pos = n;
    }
    // The state in locals: the pixel stores could alias the members and
    // would make the compiler reload them after every byte.
    uint64_t bits = fBits;
    int bitCount = fBitCount, codeSize = fCodeSize, nextCode = fNextCode, last = fLast;
    uint64_t mask = (uint64_t{1} << codeSize) - 1;
    size_t inPos = fInPos;
    const uint8_t* const in = fIn;
    const size_t inSize = fInSize;
    const int clearCode = fClearCode, endCode = fEndCode;
    uint16_t* const prefix = fPrefix.data();
    uint16_t* const length = fLength.data();
    uint8_t* const suffix = fSuffix.data();
    uint8_t* const first = fFirst.data();
    TLZWResult result = TLZWResult::Whole;
    while (pos < count) {
      if (bitCount < codeSize) {
        // Top up the bit buffer a byte at a time, least significant first.
        while (bitCount <= 56 && inPos < inSize) {
          bits |= uint64_t{in[inPos++]} << bitCount;
          bitCount += 8;
        }
        if (bitCount < codeSize) {
          result = TLZWResult::EndsEarly;
          break;
        }
      }
      const int code = static_cast<int>(bits & mask);
      bits >>= codeSize;
      bitCount -= codeSize;
      if (code == clearCode) {
        codeSize = fMinCodeSize + 1;
        mask = (uint64_t{1} << codeSize) - 1;
        nextCode = clearCode + 2;
        last = -1;
        continue;
      }
      if (code == endCode) {
        result = TLZWResult::EndsEarly;
        break;
      }
      int added = -1;  // the first byte of the entry to add
      if (code < clearCode || (code > endCode && code < nextCode)) {
        if (nextCode < kTableSize && last >= 0) added = first[code];
      } else if (code == nextCode && last >= 0 && nextCode < kTableSize) {
        // The string of the previous code plus its own first byte.
        added = first[last];
      } else {
        ConsoleError("LZW ERROR: unexpected code " + std::to_string(code) + " (highest code should be " +
                     std::to_string(nextCode) + ")\n");
        result = TLZWResult::Invalid;
        break;
      }
      if (added >= 0) {
        prefix[nextCode] = static_cast<uint16_t>(last);
        suffix[nextCode] = static_cast<uint8_t>(added);
        first[nextCode] = first[last];
        length[nextCode] = static_cast<uint16_t>(length[last] + 1);
        ++nextCode;
      }
      // The string written backwards from its end; what does not fit waits
      // for the next Read.
      const int len = length[code];
      const size_t room = count - pos;
      uint8_t* const to = static_cast<size_t>(len) <= room ? out + pos : fPending.data();
      int c = code;
      for (int k = len - 1; k > 0; --k) {
        to[k] = suffix[c];
        c = prefix[c];
      }
      to[0] = suffix[c];
      if (to == out + pos) {
        pos += static_cast<size_t>(len);
      } else {
        std::copy_n(fPending.data(), room, out + pos);
        fPendingAt = static_cast<int>(room);
        fPendingLeft = len - static_cast<int>(room);
        pos = count;
      }
      if (nextCode == (1 << codeSize) && codeSize < 12) {
        ++codeSize;
        mask = (uint64_t{1} << codeSize) - 1;
      }
      last = code;
    }
    fBits = bits;
    fBitCount = bitCount;
    fCodeSize = codeSize;
    fNextCode = nextCode;
    fLast = last;
    fInPos = inPos;
    return result;
  }

  // The whole frame at once into out (count pixels, nothing read before):
  // each string is copied from where it was last written instead of being
  // followed link by link, since an entry's string is always the previous
  // string plus the first byte written after it.
  TLZWResult ReadWhole(uint8_t* out, size_t count) {
    uint64_t bits = 0;
    int bitCount = 0, codeSize = fMinCodeSize + 1, nextCode = fClearCode + 2, last = -1;
    uint64_t mask = (uint64_t{1} << codeSize) - 1;
    size_t inPos = 0, pos = 0, lastPos = 0;
    const uint8_t* const in = fIn;
    const size_t inSize = fInSize;
    const int clearCode = fClearCode, endCode = fEndCode;
    uint16_t* const length = fLength.data();
    // Where each entry's string was written (fPrefix is not needed here).
    std::array<uint32_t, kTableSize>& where = fWhere;
    while (pos < count) {
      if (bitCount < codeSize) {
        if (inPos + 8 <= inSize) {
          // Eight bytes at once, least significant first, as many kept as fit.
          uint64_t word = 0;
          for (int k = 7; k >= 0; --k) word = (word << 8) | in[inPos + k];
          bits |= word << bitCount;
          inPos += static_cast<size_t>((63 - bitCount) >> 3);
          bitCount |= 56;
        } else {
          while (bitCount <= 56 && inPos < inSize) {
            bits |= uint64_t{in[inPos++]} << bitCount;
            bitCount += 8;
          }
          if (bitCount < codeSize) return TLZWResult::EndsEarly;
        }
      }
      const int code = static_cast<int>(bits & mask);
      bits >>= codeSize;
      bitCount -= codeSize;
      if (code == clearCode) {
        codeSize = fMinCodeSize + 1;
        mask = (uint64_t{1} << codeSize) - 1;
        nextCode = clearCode + 2;
        last = -1;
        continue;
      }
      if (code == endCode) return TLZWResult::EndsEarly;
      const size_t room = count - pos;
      size_t len;
      if (code < clearCode) {
        out[pos] = static_cast<uint8_t>(code);
        len = 1;
      } else if (code > endCode && code < nextCode) {
        len = std::min<size_t>(length[code], room);
        CopyString(out, where[code], pos, len, count);
      } else if (code == nextCode && last >= 0 && nextCode < kTableSize) {
        // The previous string and its own first byte.
        const size_t previous = length[last];
        len = std::min(previous + 1, room);
        CopyString(out, lastPos, pos, std::min(len, previous), count);
        if (len > previous) out[pos + previous] = out[lastPos];
      } else {
        ConsoleError("LZW ERROR: unexpected code " + std::to_string(code) + " (highest code should be " +
                     std::to_string(nextCode) + ")\n");
        return TLZWResult::Invalid;
      }
      if (last >= 0 && nextCode < kTableSize) {
        // The previous string followed by this one's first byte, as written.
        where[nextCode] = static_cast<uint32_t>(lastPos);
        length[nextCode] = static_cast<uint16_t>(length[last] + 1);
        ++nextCode;
      }
      lastPos = pos;
      pos += len;
      if (nextCode == (1 << codeSize) && codeSize < 12) {
        ++codeSize;
        mask = (uint64_t{1} << codeSize) - 1;
      }
      last = code;
    }
    return TLZWResult::Whole;
  }

 private:
  // len bytes written earlier at from copied to to (from + len <= to). A
  // short string is moved as one 8-byte word: the bytes past it are
  // overwritten by the strings that follow.
  static void CopyString(uint8_t* out, size_t from, size_t to, size_t len, size_t count) {
    if (len <= 8 && to + 8 <= count) {
      uint64_t word;
      std::memcpy(&word, out + from, 8);
      std::memcpy(out + to, &word, 8);
    } else {
      std::memcpy(out + to, out + from, len);
    }
  }

  void Reset() {
    fCodeSize = fMinCodeSize + 1;
    fNextCode = fClearCode + 2;
    fLast = -1;
  }
  const uint8_t* fIn = nullptr;
  size_t fInSize = 0, fInPos = 0;
  uint64_t fBits = 0;
  int fBitCount = 0;
  int fMinCodeSize = 0, fClearCode = 0, fEndCode = 0, fCodeSize = 0, fNextCode = 0, fLast = -1;
  int fPendingAt = 0, fPendingLeft = 0;
  std::array<uint16_t, kTableSize> fPrefix, fLength;
  std::array<uint8_t, kTableSize> fSuffix, fFirst, fPending;
  std::array<uint32_t, kTableSize> fWhere;
};

// What a frame's data that did not give every pixel says of the file;
// blocksWhole: its sub-blocks ended with their terminator.
std::string LZWProblem(TLZWResult result, bool blocksWhole) {
  if (result == TLZWResult::Invalid) return kPictureDamaged;
  return blocksWhole ? "is damaged: an image's data ends before its last pixel" : kPictureEndsEarly;
}

// Where each colour of local goes in table: the index of the same colour;
// a colour the table lacks is added while the table has room, else the
// nearest one is taken.
std::vector<uint8_t> ColourMapInto(std::vector<uint32_t>& table, const std::vector<uint32_t>& local) {
  std::vector<uint8_t> map(256, 0);
  for (size_t i = 0; i < local.size() && i < map.size(); ++i) {
    const uint32_t a = local[i];
    int best = 0;
    int bestDistance = INT32_MAX;
    for (size_t j = 0; j < table.size() && j < 256; ++j) {
      const uint32_t b = table[j];
      const int d = std::abs(int((a >> 16) & 255) - int((b >> 16) & 255)) +
                    std::abs(int((a >> 8) & 255) - int((b >> 8) & 255)) + std::abs(int(a & 255) - int(b & 255));
      if (d < bestDistance) bestDistance = d, best = static_cast<int>(j);
      if (d == 0) break;
    }
    if (bestDistance != 0 && table.size() < 256) {
      best = static_cast<int>(table.size());
      table.push_back(a);
    }
    map[i] = static_cast<uint8_t>(best);
  }
  return map;
}

// drawn false: the frames' pixels are decoded, so the file is refused as
// it would be, but not kept; the picture has no pixels.
TPicture ReadGIF(TStream& s, int frame, int keepFrames, bool drawn = true) {
  TPicture picture;
  auto fail = [&](const std::string& problem) {
    picture.problem = problem;
    picture.indexed = nullptr;
    return picture;
  };
  char sig[6] = {};
  if (!s.ReadBytes(sig, 6)) return fail("is not a GIF picture");
  if (std::string(sig, 3) != "GIF" || (std::string(sig + 3, 3) != "87a" && std::string(sig + 3, 3) != "89a"))
    return fail("is not a GIF picture");
  const int width = s.ReadShort(), height = s.ReadShort();
  const uint8_t flags = s.ReadByte();
  const uint8_t background = s.ReadByte();
  s.ReadByte();  // aspect
  if (s.ReadFailed()) return fail(kPictureEndsEarly);
  if (width == 0 || height == 0) return fail(EmptyPictureProblem(width, height));
  const int64_t budget = std::max<int64_t>(kMinPixelWorkBudget, (s.Size() + 1) * kMaxLZWPixelsPerByte);
  const int64_t screenPixels = static_cast<int64_t>(width) * height;
  if (screenPixels > (s.Remaining() + 1) * kMaxLZWPixelsPerByte) return fail(kPictureTooLarge);

  // Every image is drawn on one canvas; the frames a chain keeps are copies
  // of it, so memory follows the frames kept, not the frames in the file.
  // Its pixels wait for the first image: a file that fails before one costs
  // no picture's worth of memory, and one without any still gives a blank
  // canvas.
  auto canvas = std::make_shared<TIndexedImage>();
  canvas->fWidth = width;
  canvas->fHeight = height;
  auto makePixels = [&] {
    if (drawn && canvas->fPixels.empty()) canvas->fPixels.assign(static_cast<size_t>(screenPixels), 0);
  };
  const int globalEntries = 2 << (flags & 7);
  canvas->fColorTable =
      (flags & 0x80) ? ReadColourTable(s, globalEntries) : std::vector<uint32_t>(static_cast<size_t>(globalEntries), 0);
  if (s.ReadFailed()) return fail(kPictureEndsEarly);
  // Frames without colours of their own use the file's global table; the
  // frames of a chain share one table (the canvas's), which starts as that
  // one or as the first frame's own colours.
  const std::vector<uint32_t> fileTable = canvas->fColorTable;
  bool chainFromLocal = false;
  TIndexedImagePtr chainFirst;
  TIndexedImage* chainLast = nullptr;
  int kept = 0;

  int64_t work = screenPixels;
  auto tooMuch = [&](int64_t pixels) {
    work += pixels;
    if (work <= budget) return false;
    ConsoleError("GIF ERROR: the file asks for more pixels than it holds\n");
    return true;
  };
  int count = 0;
  bool reached = false;
  TFrameControl control;  // from the extension before the next image
  // What the frame before leaves for the next one: its rectangle cleared to
  // an index, or restored to what was below it.
  int lastDisposal = 0;
  TRect lastRect;
  uint8_t lastFill = 0;
  std::vector<uint8_t> below;
  std::vector<uint8_t> data, row;
  std::vector<int> rowOrder;
  while (!reached) {
    const int64_t at = s.Pos();
    const uint8_t c = s.ReadByte();
    if (s.ReadFailed() || c == 0x3B) break;
    if (c == 0x2C) {
      const int left = s.ReadShort(), top = s.ReadShort(), w = s.ReadShort(), h = s.ReadShort();
      const TRect rect{left, top, w, h};
      const uint8_t imageFlags = s.ReadByte();
      std::vector<uint32_t> local;
      if (imageFlags & 0x80) local = ReadColourTable(s, 2 << (imageFlags & 7));
      const int minCodeSize = s.ReadByte();
      if (s.ReadFailed()) return fail(kPictureEndsEarly);
      if (tooMuch(int64_t{std::max(w, 1)} * std::max(h, 1))) return fail(kPictureTooLarge);
      const bool whole = ReadImageData(s, data);
      TFastLZW lzw;
      if (!lzw.Init(data, minCodeSize))
        return fail("is damaged: an image's LZW minimum code size is " + std::to_string(minCodeSize));
      rowOrder.clear();
      if (imageFlags & 0x40) {
        static const int kPassStart[4] = {0, 4, 2, 1}, kPassStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
          for (int y = kPassStart[pass]; y < h; y += kPassStep[pass]) rowOrder.push_back(y);
      }
      makePixels();
      if (drawn && count > 0 && lastDisposal == 2) FillRectangle(*canvas, lastFill, lastRect);
      if (drawn && count > 0 && lastDisposal == 3) RestoreRectangle(*canvas, below, lastRect);
      below.clear();
      if (control.disposal == 3) {
        if (tooMuch(int64_t{w} * h)) return fail(kPictureTooLarge);
        if (drawn) below = SaveRectangle(*canvas, rect);
      }
      if (frame == -1 && !local.empty() && count == 0) {
        // The first image's own colours become the chain's table.
        canvas->fColorTable = local;
        chainFromLocal = true;
        local.clear();
      }
      // A later frame whose colours differ from the chain's table (its own,
      // or the global ones after a first frame with its own): its pixels are
      // mapped into the chain's table, so the pixels kept from the frame
      // before keep meaning the same colours.
      const std::vector<uint32_t>* frameColours =
          !local.empty() ? &local : (chainFromLocal && count > 0 ? &fileTable : nullptr);
      const bool mapped = frame == -1 && frameColours;
      // The first image has nothing below it: its transparent pixels keep
      // their index.
      const int transparent = count > 0 ? control.transparent : -1;
      std::vector<uint8_t> map;
      if (mapped) map = ColourMapInto(canvas->fColorTable, *frameColours);
      // A frame inside the picture is decoded whole, the fastest way; a
      // larger one a row at a time, so it costs no more than one row.
      // A first frame that covers the picture is decoded straight into it.
      const bool inPlace = count == 0 && left == 0 && top == 0 && w == width && h == height && rowOrder.empty();
      if (!drawn) {
        // A row's room is enough: the decoder hands out the same pixels and
        // fails the same way however many it is asked for at once.
        row.resize(static_cast<size_t>(w));
        for (int i = 0; i < h; ++i) {
          const TLZWResult read = lzw.Read(row.data(), row.size());
          if (read != TLZWResult::Whole) return fail(LZWProblem(read, whole));
        }
      } else if (w <= width && h <= height) {
        if (!inPlace) row.resize(static_cast<size_t>(w) * h);
        const TLZWResult read =
            lzw.ReadWhole(inPlace ? canvas->fPixels.data() : row.data(), static_cast<size_t>(w) * h);
        if (read != TLZWResult::Whole) return fail(LZWProblem(read, whole));
      } else {
        row.resize(static_cast<size_t>(w));
      }
      for (int i = 0; drawn && !inPlace && i < h; ++i) {
        if (w <= width && h <= height) {
          DrawRow(*canvas, row.data() + static_cast<size_t>(i) * w,
                  top + (rowOrder.empty() ? i : rowOrder[static_cast<size_t>(i)]), map, transparent, rect);
          continue;
        }
        const TLZWResult read = lzw.Read(row.data(), row.size());
        if (read != TLZWResult::Whole) return fail(LZWProblem(read, whole));
        DrawRow(*canvas, row.data(), top + (rowOrder.empty() ? i : rowOrder[static_cast<size_t>(i)]), map, transparent,
                rect);
      }
      canvas->fDelayHundredths = control.delay;
      // Cleared to the transparent colour where there is one, as viewers
      // do, else to the background.
      const int fill = control.transparent >= 0 ? control.transparent : background;
      lastFill = map.empty() ? static_cast<uint8_t>(fill) : map[static_cast<size_t>(fill)];
      lastDisposal = control.disposal;
      lastRect = rect;
      control = TFrameControl{};
      if (frame == -1 && kept < keepFrames) {
        if (tooMuch(screenPixels)) return fail(kPictureTooLarge);
        TIndexedImagePtr copy = canvas->Clone();
        if (chainLast)
          chainLast->fNextFrame = copy;
        else
          chainFirst = copy;
        chainLast = copy.get();
        ++kept;
      }
      if (count == frame) {
        if (!local.empty()) canvas->fColorTable = local;
        reached = true;
      }
      ++count;
    } else if (c == 0x21) {
      const uint8_t label = s.ReadByte();
      if (s.ReadFailed()) return fail(kPictureEndsEarly);
      bool ok;
      if (label == kGraphicControlLabel) {
        ok = ReadFrameControl(s, control);
      } else {
        ConsoleNote("GIF Warning: skipping extension block (Code: " + std::to_string(label) + ")\n");
        ok = SkipSubBlocks(s);
      }
      if (!ok) return fail(kPictureEndsEarly);
    } else if (c != 0) {
      ConsoleError("GIF ERROR: unhandled character " + std::to_string(c) + " at position " + std::to_string(at) +
                   "!\n");
    }
  }
  if (frame >= 0 && !reached)
    ConsoleNote("GIF Warning: desired frame was " + std::to_string(frame) + " but extracted frame is " +
                std::to_string(count - 1) + "\n");
  makePixels();
  picture.frames = count;
  picture.indexed = chainFirst ? chainFirst : canvas;
  return picture;
}
}  // namespace

TIndexedImagePtr LoadIndexedGIF(const std::string& path, int frame) {
  auto file = TFileStream::Open(path, TFileMode::Read);
  if (!file) return nullptr;
  TIndexedImagePtr image = LoadIndexedGIF(*file, frame);
  file->Close();
  return image;
}

TIndexedImagePtr LoadIndexedGIF(TStream& s, int frame) { return ReadGIF(s, frame, INT32_MAX).indexed; }

TPicture ReadGIFPicture(TStream& s, int frame, int keepFrames) { return ReadGIF(s, frame, keepFrames); }

bool ReadGIFColours(TStream& s, std::vector<uint32_t>& table) {
  TPicture picture = ReadGIF(s, 0, INT32_MAX, false);
  if (!picture.indexed) return false;
  table = std::move(picture.indexed->fColorTable);
  return true;
}

// --- writing ------------------------------------------------------------------

namespace {
// The smallest rectangle holding every pixel of image that differs from
// previous (a pixel previous lacks counts as changed); 1x1 at 0,0 if none.
TRect ChangedRect(const TIndexedImage& image, const TIndexedImage& previous, int screenW, int screenH) {
  const int w = std::min(image.fWidth, screenW), h = std::min(image.fHeight, screenH);
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool same = x < previous.fWidth && y < previous.fHeight && previous.Pixel(x, y) == image.Pixel(x, y);
      if (same) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  if (x1 < 0) return {0, 0, 1, 1};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The global table for a chain. A chain read from a file shares one table
// that grows at its end as later frames bring colours, so the longest table
// that begins with every other frame's serves every frame; otherwise the
// first image's.
const std::vector<uint32_t>& ChainColourTable(const TIndexedImage& image) {
  const std::vector<uint32_t>* longest = &image.fColorTable;
  for (const TIndexedImage* f = image.fNextFrame.get(); f; f = f->fNextFrame.get())
    if (f->fColorTable.size() > longest->size()) longest = &f->fColorTable;
  for (const TIndexedImage* f = &image; f; f = f->fNextFrame.get())
    if (!std::equal(f->fColorTable.begin(), f->fColorTable.end(), longest->begin())) return image.fColorTable;
  return *longest;
}

int BitsFor(int64_t value) {
  int n = 0;
  while (value > 0) {
    ++n;
    value >>= 1;
  }
  return n;
}
}  // namespace

bool SaveIndexedGIF(const TIndexedImage& image, TStream& s, bool useSuccessorTable) {
  const std::vector<uint32_t>& table = ChainColourTable(image);
  const int64_t tableSize = static_cast<int64_t>(table.size());
  // A GIF table holds at most 256 colours (size field 7).
  const int sizeField = std::min(7, std::max(0, BitsFor(tableSize - 1) - 1));
  const int screenW = std::clamp(image.fWidth, 0, 65535), screenH = std::clamp(image.fHeight, 0, 65535);
  s.WriteString("GIF89a");
  s.WriteShort(static_cast<uint16_t>(screenW));
  s.WriteShort(static_cast<uint16_t>(screenH));
  s.WriteByte(static_cast<uint8_t>(0xF0 + sizeField));
  s.WriteByte(0);
  s.WriteByte(0);
  std::vector<uint8_t> colours;
  colours.reserve(3 * (2 << sizeField));
  for (int i = 0; i < (2 << sizeField); ++i) {
    const uint32_t c = i < tableSize ? table[static_cast<size_t>(i)] : 0;
    colours.insert(colours.end(),
                   {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
  }
  s.WriteVector(colours);
  const bool animated = image.fNextFrame != nullptr;
  if (animated) {
    s.WriteByte(0x21);
    s.WriteByte(0xFF);
    s.WriteByte(11);
    s.WriteString("NETSCAPE2.0");
    s.WriteByte(3);
    s.WriteByte(1);
    s.WriteShort(0);
    s.WriteByte(0);
  }
  const int minCodeSize = std::max(2, sizeField + 1);
  const TIndexedImage* previous = nullptr;
  for (const TIndexedImage* f = &image; f; previous = f, f = f->fNextFrame.get()) {
    if (animated) {
      const uint8_t gce[] = {0x21,
                             kGraphicControlLabel,
                             4,
                             0,
                             static_cast<uint8_t>(f->fDelayHundredths & 0xFF),
                             static_cast<uint8_t>(f->fDelayHundredths >> 8),
                             0,
                             0};
      s.WriteBytes(gce, sizeof gce);
    }
    TRect r{0, 0, std::min(f->fWidth, screenW), std::min(f->fHeight, screenH)};
    if (previous) r = ChangedRect(*f, *previous, screenW, screenH);
    s.WriteByte(0x2C);
    s.WriteShort(static_cast<uint16_t>(r.x));
    s.WriteShort(static_cast<uint16_t>(r.y));
    s.WriteShort(static_cast<uint16_t>(r.w));
    s.WriteShort(static_cast<uint16_t>(r.h));
    s.WriteByte(0);
    TGIFLZWWriter lzw;
    lzw.Init(&s, minCodeSize, useSuccessorTable);
    for (int y = r.y; y < r.y + r.h; ++y) {
      // The part of the row inside the frame in one go; beyond it, 0.
      const int inside = y < f->fHeight ? std::clamp(f->fWidth - r.x, 0, r.w) : 0;
      if (inside > 0) lzw.PutBytes(f->fPixels.data() + static_cast<size_t>(y) * f->fWidth + r.x, inside);
      for (int x = inside; x < r.w; ++x) lzw.PutByte(0);
    }
    lzw.Close();
  }
  s.WriteByte(0x3B);
  return !s.WriteFailed();
}

bool SaveIndexedGIF(const TIndexedImagePtr& image, const std::string& path, bool useSuccessorTable) {
  if (!image) return false;
  return SaveFileAtomically(path, [&](TStream& s) { return SaveIndexedGIF(*image, s, useSuccessorTable); });
}
