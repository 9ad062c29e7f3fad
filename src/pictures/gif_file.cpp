#include "pictures/gif_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
    std::fprintf(stderr, "LZW ERROR: unexpected code %d (highest code should be %d)\n", code, NextCode);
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
  // Nothing is in the table yet, so Clear has nothing to forget.
  for (int i = 0; i < kTableSize; ++i) {
    Nodes[i] = -1;
    Literals[i] = i < ClearCode ? static_cast<uint8_t>(i) : 0;
  }
  Clear();
}

void TGIFLZWWriter::Clear() {
  WriteCode(ClearCode);
  // Forget only the entries that were made: cheaper than wiping 2 MB.
  if (!SuccNodes.empty()) ForgetSuccessors();
  CodeSize = static_cast<uint8_t>(MinCodeSize + 1);
  NextCode = static_cast<uint16_t>(ClearCode + 2);
  for (int i = ClearCode; i < kTableSize; ++i) {
    Nodes[i] = -1;
    Literals[i] = 0;
  }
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
    std::fprintf(stderr, "LZW ERROR: byte value %d cannot be represented using %d bits!\n", b, MinCodeSize);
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

void TGIFLZWWriter::WriteBit(int bit) {
  BitBuffer = static_cast<uint8_t>(BitBuffer | ((bit & 1) << BitPos));
  if (++BitPos == 8) {
    WriteByteToBuffer(BitBuffer);
    BitBuffer = 0;
    BitPos = 0;
  }
}

// Same bit order as WriteBit, several bits at a time.
void TGIFLZWWriter::WriteCode(uint16_t code) {
  int left = CodeSize;
  uint32_t bits = code;
  while (left > 0) {
    const int take = std::min(left, 8 - BitPos);
    BitBuffer = static_cast<uint8_t>(BitBuffer | ((bits & ((1u << take) - 1)) << BitPos));
    bits >>= take;
    left -= take;
    BitPos = static_cast<uint8_t>(BitPos + take);
    if (BitPos == 8) {
      WriteByteToBuffer(BitBuffer);
      BitBuffer = 0;
      BitPos = 0;
    }
  }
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
  for (auto& c : table) {
    const uint32_t r = s.ReadByte(), g = s.ReadByte(), b = s.ReadByte();
    c = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
  return table;
}

void SkipSubBlocks(TStream& s) {
  for (;;) {
    const uint8_t n = s.ReadByte();
    if (s.ReadFailed() || n == 0) return;
    if (n > s.Remaining()) {
      s.Seek(s.Size());
      return;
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

// Reads one after its label.
TFrameControl ReadFrameControl(TStream& s) {
  TFrameControl control;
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
  SkipSubBlocks(s);
  return control;
}

// An image's rectangle on the logical screen.
struct TRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The rectangle's pixels of from copied into image, through map when it is
// not empty, leaving out the frame's transparent index (-1: none), where
// the picture below shows through.
void CopyRectangle(TIndexedImage& image, const TIndexedImage& from, const std::vector<uint8_t>& map, int transparent,
                   const TRect& r) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min({r.x + r.w, image.fWidth, from.fWidth});
  const int y1 = std::min({r.y + r.h, image.fHeight, from.fHeight});
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t v = from.Pixel(x, y);
      if (v != transparent) image.SetPixel(x, y, map.empty() ? v : map[v]);
    }
}

void FillRectangle(TIndexedImage& image, uint8_t index, const TRect& r) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.w, image.fWidth), y1 = std::min(r.y + r.h, image.fHeight);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) image.SetPixel(x, y, index);
}

void DecodeFrame(TStream& s, TIndexedImage& image, int left, int top, int width, int height, bool interlaced) {
  TLZWStream lzw;
  lzw.Init(&s);
  std::vector<int> rows;
  if (interlaced) {
    static const int kPassStart[4] = {0, 4, 2, 1}, kPassStep[4] = {8, 8, 4, 2};
    rows.reserve(static_cast<size_t>(height));
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kPassStart[pass]; y < height; y += kPassStep[pass]) rows.push_back(y);
  }
  for (int i = 0; i < height; ++i) {
    const int64_t y = static_cast<int64_t>(top) + (interlaced ? rows[static_cast<size_t>(i)] : i);
    const bool rowInside = y < image.fHeight;
    if (lzw.Done && lzw.OutSiz == 0) {
      // The data ended: what is left of the rectangle gets index 0.
      if (!rowInside) continue;
      for (int x = 0; x < width && left + x < image.fWidth; ++x) image.SetPixel(left + x, static_cast<int>(y), 0);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      const uint8_t v = lzw.TLZWStream::GetByte();  // lzw is exactly a TLZWStream: no dispatch per pixel
      if (rowInside && left + x < image.fWidth) image.SetPixel(left + x, static_cast<int>(y), v);
    }
  }
  lzw.Flush();
}
}  // namespace

TIndexedImagePtr LoadIndexedGIF(const std::string& path, int frame) {
  auto file = TFileStream::Open(path, TFileMode::Read);
  if (!file) return nullptr;
  TIndexedImagePtr image = LoadIndexedGIF(*file, frame);
  file->Close();
  return image;
}

// Where each colour of local goes in table: the index of the same colour;
// a colour the table lacks is added while the table has room, else the
// nearest one is taken.
static std::vector<uint8_t> ColourMapInto(std::vector<uint32_t>& table, const std::vector<uint32_t>& local) {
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

TIndexedImagePtr LoadIndexedGIF(TStream& s, int frame) {
  char sig[6] = {};
  if (!s.ReadBytes(sig, 6)) return nullptr;
  if (std::string(sig, 3) != "GIF" || (std::string(sig + 3, 3) != "87a" && std::string(sig + 3, 3) != "89a"))
    return nullptr;
  const int width = s.ReadShort(), height = s.ReadShort();
  const uint8_t flags = s.ReadByte();
  const uint8_t background = s.ReadByte();
  s.ReadByte();  // aspect
  if (s.ReadFailed() || !PictureSizeAllowed(width, height)) return nullptr;
  const int64_t budget = std::max<int64_t>(kMinPixelWorkBudget, (s.Size() + 1) * kMaxLZWPixelsPerByte);
  const int64_t screenPixels = static_cast<int64_t>(width) * height;
  if (screenPixels > (s.Remaining() + 1) * kMaxLZWPixelsPerByte) return nullptr;

  auto result = std::make_shared<TIndexedImage>();
  result->Init(width, height);
  const int globalEntries = 2 << (flags & 7);
  result->fColorTable =
      (flags & 0x80) ? ReadColourTable(s, globalEntries) : std::vector<uint32_t>(static_cast<size_t>(globalEntries), 0);
  // Frames without colours of their own use the file's global table; the
  // frames of a chain share one table, which starts as that one or as the
  // first frame's own colours.
  const std::vector<uint32_t> fileTable = result->fColorTable;
  std::vector<uint32_t> chainTable = fileTable;
  bool chainFromLocal = false;

  TIndexedImagePtr current = result;
  int64_t work = screenPixels;
  auto tooMuch = [&](int64_t pixels) {
    work += pixels;
    if (work <= budget) return false;
    std::fprintf(stderr, "GIF ERROR: the file asks for more pixels than it holds\n");
    return true;
  };
  int count = 0;
  bool reached = false;
  TFrameControl control;  // from the extension before the next image
  // What the frame before leaves for the next one: its rectangle cleared to
  // an index, or restored from the picture before it.
  int lastDisposal = 0;
  TRect lastRect;
  uint8_t lastFill = 0;
  TIndexedImagePtr beforeLast;
  while (!reached) {
    const int64_t at = s.Pos();
    const uint8_t c = s.ReadByte();
    if (s.ReadFailed() || c == 0x3B) break;
    if (c == 0x2C) {
      if (count > 0 && frame == -1) {
        if (tooMuch(screenPixels)) return nullptr;
        TIndexedImagePtr next = current->Clone();
        next->fColorTable = chainTable;
        current->fNextFrame = next;
        current = next;
      }
      const int left = s.ReadShort(), top = s.ReadShort(), w = s.ReadShort(), h = s.ReadShort();
      const TRect rect{left, top, w, h};
      const uint8_t imageFlags = s.ReadByte();
      std::vector<uint32_t> local;
      if (imageFlags & 0x80) local = ReadColourTable(s, 2 << (imageFlags & 7));
      if (s.ReadFailed()) break;
      if (tooMuch(int64_t{std::max(w, 1)} * std::max(h, 1))) return nullptr;
      current->fDelayHundredths = control.delay;
      if (count > 0 && lastDisposal == 2) FillRectangle(*current, lastFill, lastRect);
      if (count > 0 && lastDisposal == 3 && beforeLast) CopyRectangle(*current, *beforeLast, {}, -1, lastRect);
      beforeLast = nullptr;
      if (control.disposal == 3) {
        if (tooMuch(screenPixels)) return nullptr;
        beforeLast = current->Clone();
      }
      if (frame == -1 && !local.empty() && count == 0) {
        // The first image's own colours become the chain's table.
        current->fColorTable = local;
        chainTable = local;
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
      if (mapped || transparent >= 0) {
        TIndexedImagePtr scratch = current->Clone();
        DecodeFrame(s, *scratch, left, top, w, h, (imageFlags & 0x40) != 0);
        if (mapped) map = ColourMapInto(current->fColorTable, *frameColours);
        CopyRectangle(*current, *scratch, map, transparent, rect);
        if (mapped) chainTable = current->fColorTable;
      } else {
        DecodeFrame(s, *current, left, top, w, h, (imageFlags & 0x40) != 0);
      }
      // Cleared to the transparent colour where there is one, as viewers
      // do, else to the background.
      const int fill = control.transparent >= 0 ? control.transparent : background;
      lastFill = map.empty() ? static_cast<uint8_t>(fill) : map[static_cast<size_t>(fill)];
      lastDisposal = control.disposal;
      lastRect = rect;
      control = TFrameControl{};
      if (count == frame) {
        if (!local.empty()) current->fColorTable = local;
        reached = true;
      }
      ++count;
    } else if (c == 0x21) {
      const uint8_t label = s.ReadByte();
      if (label == kGraphicControlLabel) {
        control = ReadFrameControl(s);
      } else {
        ConsoleNote("GIF Warning: skipping extension block (Code: " + std::to_string(label) + ")\n");
        SkipSubBlocks(s);
      }
    } else if (c != 0) {
      std::fprintf(stderr, "GIF ERROR: unhandled character %d at position %lld!\n", c, static_cast<long long>(at));
    }
  }
  if (frame >= 0 && !reached)
    ConsoleNote("GIF Warning: desired frame was " + std::to_string(frame) + " but extracted frame is " +
                std::to_string(count - 1) + "\n");
  return result;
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
  for (int i = 0; i < (2 << sizeField); ++i) {
    const uint32_t c = i < tableSize ? table[static_cast<size_t>(i)] : 0;
    s.WriteByte(static_cast<uint8_t>(c >> 16));
    s.WriteByte(static_cast<uint8_t>(c >> 8));
    s.WriteByte(static_cast<uint8_t>(c));
  }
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
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) lzw.PutByte(x < f->fWidth && y < f->fHeight ? f->Pixel(x, y) : 0);
    lzw.Close();
  }
  s.WriteByte(0x3B);
  return !s.WriteFailed();
}

bool SaveIndexedGIF(const TIndexedImagePtr& image, const std::string& path, bool useSuccessorTable) {
  if (!image) return false;
  return SaveFileAtomically(path, [&](TStream& s) { return SaveIndexedGIF(*image, s, useSuccessorTable); });
}
