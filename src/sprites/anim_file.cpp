/*
 * Reads and writes FLIC animations and turns them into indexed image chains and back. A file holds
 * a palette, a byte-run first frame, and then one delta for each further frame plus a last one
 * that leads back to the first. Loading therefore decodes FrameCount + 1 frames in order, each on
 * a copy of the one before. Writing leaves zeros for the chunk sizes and patches them once the
 * contents are out. The two codings give the sign of a packet count opposite meanings, so their
 * readers and writers must be changed in pairs.
 */
#include "sprites/anim_file.h"

#include <algorithm>

#include "base/log.h"
#include "base/text_util.h"
#include "platform/files.h"

namespace {

constexpr uint16_t kMagic = 0xAF11;
constexpr uint16_t kFrameType = 0xF1FA;
constexpr uint16_t kPalette = 11;
constexpr uint16_t kDelta = 12;
constexpr uint16_t kByteRun = 15;
constexpr int kHeaderSize = 128;
// The smallest delta frame chunk: frame header, sub-chunk header, two words.
constexpr int64_t kMinFrameChunk = 16 + 6 + 4;

std::string ChunkName(uint32_t type) {
  switch (type) {
    case kMagic:
      return "MAIN";
    case kFrameType:
      return "SUB";
    case kPalette:
      return "PALETTE";
    case kByteRun:
      return "IMAGE";
    case kDelta:
      return "FRAME";
    default:
      return "UNKNOWN ($" + HexDigits(type, 4) + ")";
  }
}

// Logs the mismatch itself; the loader only has to return null.
bool CheckType(uint32_t expected, uint32_t found) {
  if (expected == found) return true;
  LogLine("ERROR: Expected to find " + ChunkName(expected) + " chunk, but found " + ChunkName(found) + " chunk!");
  return false;
}

bool CheckCount(int expected, int found) {
  if (expected == found) return true;
  LogLine("ERROR: Expected to find " + std::to_string(expected) + " chunk" + (expected == 1 ? "" : "s") +
          ", but found " + std::to_string(found) + " chunk" + (found == 1 ? "" : "s") + "!");
  return false;
}

// Widens 6-bit components to 8 bits by repeating the top two bits: 63 gives 252 + 3 = 255 and 32
// gives 130. WriteAnim divides by 4, which gives the same 6-bit value back. The result is opaque.
uint32_t PaletteColor(uint8_t r, uint8_t g, uint8_t b) {
  auto up = [](uint8_t v) { return static_cast<uint32_t>(((v * 4) | ((v / 16) & 3)) & 0xFF); };
  return 0xFF000000u | (up(r) << 16) | (up(g) << 8) | up(b);
}

// Writes into one frame and refuses anything past its end.
struct TFrameWriter {
  // The flag stays set after the first refused write and ends the decoding loops. The limit is the
  // whole frame, not the row.
  std::vector<uint8_t>& frame;
  bool overrun = false;
  bool Put(int64_t index, uint8_t value) {
    if (index < 0 || index >= static_cast<int64_t>(frame.size())) {
      overrun = true;
      return false;
    }
    frame[static_cast<size_t>(index)] = value;
    return true;
  }
};

void DecodeByteRun(TStream& in, TAnimFile& anim, std::vector<uint8_t>& frame) {
  TFrameWriter w{frame};
  for (int y = 0; y < anim.Height && !w.overrun; ++y) {
    int packets = in.ReadByte();
    int64_t pos = static_cast<int64_t>(y) * anim.Width;
    for (int p = 0; p < packets && !w.overrun && !in.ReadFailed(); ++p) {
      // Read as a signed byte: 3 repeats the next byte three times, 0xFE (-2) copies the next two
      // bytes. 0 writes nothing.
      int n = static_cast<int8_t>(in.ReadByte());
      if (n > 0) {
        uint8_t v = in.ReadByte();
        for (int k = 0; k < n && w.Put(pos, v); ++k) ++pos;
      } else {
        for (int k = 0; k < -n && w.Put(pos, in.ReadByte()); ++k) ++pos;
      }
    }
    // Only stops here; the loader tests ReadFailed afterwards and rejects the file.
    if (in.ReadFailed()) break;
  }
  if (w.overrun) LogLine("WARNING: image data runs past the end of the frame, rest of the frame skipped!");
}

// The frame must come in as a copy of the previous one, because bytes the packets skip keep their
// old value.
void DecodeDelta(TStream& in, TAnimFile& anim, std::vector<uint8_t>& frame, int index) {
  TFrameWriter w{frame};
  int first = in.ReadShort();
  int lines = in.ReadShort();
  for (int j = first; j < first + lines && !w.overrun && !in.ReadFailed(); ++j) {
    int packets = in.ReadByte();
    int x = 0;
    int64_t row = static_cast<int64_t>(j) * anim.Width;
    for (int p = 0; p < packets && !w.overrun && !in.ReadFailed(); ++p) {
      // The skip counts from the end of the last packet, not from the row's start.
      x += in.ReadByte();
      int n = static_cast<int8_t>(in.ReadByte());
      // The reverse of the byte-run coding: positive copies n bytes, negative repeats one byte.
      if (n > 0) {
        for (int k = 0; k < n && w.Put(row + x, in.ReadByte()); ++k) ++x;
      } else {
        uint8_t v = in.ReadByte();
        for (int k = 0; k < -n && w.Put(row + x, v); ++k) ++x;
      }
      if (x > anim.Width && p + 1 < packets) {
        LogLine("WARNING: x is larger than image width in frame " + std::to_string(index) + " at line " +
                std::to_string(j) + "!");
        break;
      }
    }
  }
  if (w.overrun)
    LogLine("WARNING: delta data runs past the end of frame " + std::to_string(index) + ", rest of the frame skipped!");
}

// For byte-run lines only, with n in 1..128. The count is stored as -n: 5 becomes 251. Delta
// literals use a positive count and are written in EncodeDeltaFrame.
void WriteLiteral(TStream& out, const uint8_t* pixels, int n, int& packets) {
  out.WriteByte(static_cast<uint8_t>(256 - n));
  out.WriteBytes(pixels, n);
  ++packets;
}

void WriteRun(TStream& out, int n, uint8_t v, int& packets) {
  out.WriteByte(static_cast<uint8_t>(n));
  out.WriteByte(v);
  ++packets;
}

// Seeks back to a placeholder, writes the value and returns to the end.
void PatchInt(TStream& out, int64_t at, uint32_t value) {
  // Keeps the position so that writing can go on at the end after the patch.
  int64_t end = out.Pos();
  out.Seek(at);
  out.WriteInt(value);
  out.Seek(end);
}

void PatchByte(TStream& out, int64_t at, uint8_t value) {
  int64_t end = out.Pos();
  out.Seek(at);
  out.WriteByte(value);
  out.Seek(end);
}

}  // namespace

// Writes a packet count and then runs and literals. p is the first pixel not yet written, v the
// previous pixel and r the length of the run that ends at it. Example: 5 5 5 7 gives the count 2,
// the run 03 05 and the literal FF 07.
void EncodeByteRunLine(const uint8_t* pix, int w, TStream& out) {
  int64_t countAt = out.Pos();
  out.WriteByte(0);
  int packets = 0;
  if (w > 0) {
    int p = 0;
    uint8_t v = pix[0];
    int r = 1;
    for (int x = 1; x < w; ++x) {
      uint8_t q = pix[x];
      if (q == v) {
        ++r;
        // A run pays off from three pixels on. The literals waiting before it are written now, so
        // that p stands at the run's first pixel from here on.
        if (r == 3 && x - 2 > p) {
          WriteLiteral(out, pix + p, x - 2 - p, packets);
          p = x - 2;
        }
        // 127 is the largest positive signed byte. r starts again at 0 because this pixel is
        // already written.
        if (r == 127) {
          WriteRun(out, 127, v, packets);
          p += 127;
          r = 0;
        }
      } else {
        // A pair becomes a run only if nothing waits before it and another pair follows, as in A A
        // B B. Otherwise it stays in the literal.
        if (r == 2 && x - p == 2 && x + 1 < w && pix[x + 1] == q) {
          WriteRun(out, 2, v, packets);
          p += 2;
        }
        if (r >= 3) {
          WriteRun(out, r, v, packets);
          p += r;
        }
        // Keeps waiting literals below the packet limit, so the one written before a run fits a
        // signed count.
        if (x - p >= 127) {
          WriteLiteral(out, pix + p, 127, packets);
          p += 127;
        }
        r = 1;
      }
      v = q;
    }
    // The rest is either one single run or goes out as literals of at most 127 pixels. When a full
    // run ended the row, p equals w and nothing is left.
    if (r >= 2 && w - p == r) {
      WriteRun(out, r, v, packets);
    } else {
      while (p < w) {
        int n = std::min(127, w - p);
        WriteLiteral(out, pix + p, n, packets);
        p += n;
      }
    }
  }
  PatchByte(out, countAt, static_cast<uint8_t>(packets));
}

// Codes the changes that turn a into b. The first pass finds the last changed column of each row
// and the range of changed rows; the second writes packets only up to that column. Both frames
// must hold width x height bytes.
void EncodeDeltaFrame(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height,
                      TStream& out) {
  std::vector<int> lastChanged(static_cast<size_t>(height), -1);
  int first = -1, last = -1;
  for (int y = 0; y < height; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int x = width - 1; x >= 0; --x) {
      if (a[row + static_cast<size_t>(x)] != b[row + static_cast<size_t>(x)]) {
        lastChanged[static_cast<size_t>(y)] = x;
        break;
      }
    }
    if (lastChanged[static_cast<size_t>(y)] >= 0) {
      if (first < 0) first = y;
      last = y;
    }
  }
  if (first < 0) first = last = 0;
  // A frame without lines still writes its one (empty) line.
  if (height <= 0) lastChanged.assign(1, -1);
  out.WriteShort(static_cast<uint16_t>(first));
  out.WriteShort(static_cast<uint16_t>(last - first + 1));
  for (int y = first; y <= last; ++y) {
    const uint8_t* A = a.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    const uint8_t* B = b.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    const int e = lastChanged[static_cast<size_t>(y)];
    int64_t countAt = out.Pos();
    out.WriteByte(0);
    int packets = 0;
    int p = 0, x = 0;
    auto unchanged = [&](int i) { return A[i] == B[i]; };
    while (x <= e) {
      // The skip is one byte, so a gap of 300 is split: skip 255, a literal of one unchanged
      // pixel, then skip 44. Column e is changed, so the skipping stops there at the latest and x
      // is a valid column below.
      int skip = 0;
      while (skip < 255 && x <= e && unchanged(x)) ++skip, ++x;
      p = x;
      int r = 1;
      uint8_t v = B[x];
      int x1 = x + 1;
      for (; x1 <= e; ++x1) {
        // Three unchanged pixels in a row end the packet. Shorter gaps are copied along, because a
        // new packet costs two bytes for skip and count.
        if (x1 + 2 <= e && unchanged(x1) && unchanged(x1 + 1) && unchanged(x1 + 2)) break;
        if (B[x1] == v) {
          if (r == 127) break;
          ++r;
          x = x1;
          // A run counts from four pixels. Pixels waiting before it go out first as a literal that
          // uses up the skip, so the run follows with skip 0.
          if (r == 4 && x1 - p >= 4) {
            out.WriteByte(static_cast<uint8_t>(skip));
            out.WriteByte(static_cast<uint8_t>(x1 - p - 3));
            out.WriteBytes(B + p, x1 - p - 3);
            ++packets;
            p = x1 - 3;
            skip = 0;
          }
        } else {
          // A finished run ends the packet, and so does a literal close to the limit of 127.
          if (r >= 4 || x1 - p >= 126) break;
          r = 1;
          v = B[x1];
          x = x1;
        }
      }
      out.WriteByte(static_cast<uint8_t>(skip));
      if (r < 4) {
        // Up to three equal pixels may have pushed the literal past 127. x returns to p, so any
        // pixels left over go into the next packet.
        int n = std::min(127, x1 - p);
        out.WriteByte(static_cast<uint8_t>(n));
        out.WriteBytes(B + p, n);
        p += n;
        x = p;
      } else {
        // A negative count marks a run: four equal pixels are stored as 252.
        out.WriteByte(static_cast<uint8_t>(256 - r));
        out.WriteByte(v);
        p += r;
        x = x1;
      }
      ++packets;
    }
    PatchByte(out, countAt, static_cast<uint8_t>(packets));
  }
}

// Stricter than the loader: the stated size must match and the picture must be 320x200, while
// LoadAnimFile only warns about the size and takes other dimensions. The stream is left behind the
// fields read.
bool IsAnimFile(TStream& in) {
  int64_t size = in.Size();
  in.Seek(0);
  uint32_t declared = in.ReadInt();
  uint16_t magic = in.ReadShort();
  in.ReadShort();
  uint16_t width = in.ReadShort();
  uint16_t height = in.ReadShort();
  return !in.ReadFailed() && declared == size && magic == kMagic && width == 320 && height == 200;
}

bool IsAnimFile(const std::string& path) {
  auto in = TFileStream::Open(path, TFileMode::Read);
  return in && IsAnimFile(*in);
}

TAnimFilePtr LoadAnimFile(const std::string& path) {
  auto in = TFileStream::Open(path, TFileMode::Read);
  if (!in) return nullptr;
  return LoadAnimFile(*in);
}

TAnimFilePtr LoadAnimFile(TStream& in) {
  LogLine("Loading FLIC Animation...");
  const int64_t fileSize = in.Size();
  in.Seek(0);
  if (in.ReadInt() != fileSize) LogLine("WARNING: FLIC file has wrong size!");
  uint16_t magic = in.ReadShort();
  if (!CheckType(kMagic, magic)) return nullptr;
  auto anim = std::make_shared<TAnimFile>();
  anim->FrameCount = in.ReadShort();
  anim->Width = in.ReadShort();
  anim->Height = in.ReadShort();
  anim->Depth = in.ReadShort();
  anim->Flags = in.ReadShort();
  anim->Speed = in.ReadShort();
  anim->fNext = in.ReadSignedInt();
  anim->Frit = in.ReadSignedInt();
  // The fields end at byte 26; the rest of the 128-byte header is skipped.
  in.Seek(kHeaderSize);
  LogLine("\tWidth : " + std::to_string(anim->Width));
  LogLine("\tHeight: " + std::to_string(anim->Height));
  LogLine("\tDepth : " + std::to_string(anim->Depth));
  LogLine("\tFlags : " + std::to_string(anim->Flags));
  LogLine("\tSpeed : " + std::to_string(anim->Speed));
  LogLine("\tNext  : " + std::to_string(anim->fNext));
  LogLine("\tFrit  : " + std::to_string(anim->Frit));
  LogLine("");

  // The header alone must not be able to ask for more memory than the file
  // could describe: every frame after the first needs its own chunk.
  const int64_t pixels = int64_t(anim->Width) * anim->Height;
  // 100 frames need at least 100 x 26 = 2600 bytes after the header. At 320x200 they would take
  // 101 x 64000 bytes of memory, which is held against kAnimMaxBytes.
  if (in.ReadFailed() || anim->Width == 0 || anim->Height == 0 || anim->Width > kAnimMaxSide ||
      anim->Height > kAnimMaxSide || int64_t(anim->FrameCount) * kMinFrameChunk > fileSize - kHeaderSize ||
      pixels * (int64_t(anim->FrameCount) + 1) > kAnimMaxBytes) {
    LogLine("ERROR: FLIC header announces more than the file can hold!");
    return nullptr;
  }
  // The extra entry receives the last delta, which leads back to the first frame. It is not a
  // picture to show, and FrameToPixmap refuses its index.
  anim->Frames.resize(size_t(anim->FrameCount) + 1);

  // First frame: palette and byte-run image.
  int64_t start = in.Pos();
  uint32_t size = in.ReadInt();
  uint16_t type = in.ReadShort();
  uint16_t count = in.ReadShort();
  if (!CheckType(kFrameType, type) || !CheckCount(2, count)) return nullptr;
  // The frame header is 16 bytes, of which only size, type and count are used.
  in.Seek(start + 16);
  in.ReadInt();
  if (!CheckType(kPalette, in.ReadShort())) return nullptr;
  // Packet count, skip and colour count are passed over; the loop below takes 256 colours in any
  // case.
  in.ReadShort();
  in.ReadByte();
  in.ReadByte();
  anim->Colors.resize(256);
  for (auto& c : anim->Colors) {
    uint8_t rgb[3] = {0, 0, 0};  // a cut file fails below; no stale bytes meanwhile
    in.ReadBytes(rgb, 3);
    c = PaletteColor(rgb[0], rgb[1], rgb[2]);
  }
  in.ReadInt();
  if (!CheckType(kByteRun, in.ReadShort())) return nullptr;
  anim->Frames[0].assign(static_cast<size_t>(pixels), 0);
  DecodeByteRun(in, *anim, anim->Frames[0]);
  if (in.ReadFailed()) {
    LogLine("ERROR: FLIC file ends inside frame 0!");
    return nullptr;
  }
  // The stated size decides where the next frame begins, so padding after the data is skipped with
  // a warning.
  if (start + size != in.Pos()) {
    LogLine("  WARNING: " + std::to_string(start + int64_t(size) - in.Pos()) + " unused bytes in Image-Chunk!");
    in.Seek(start + size);
  }

  for (int i = 1; i <= anim->FrameCount; ++i) {
    start = in.Pos();
    size = in.ReadInt();
    type = in.ReadShort();
    count = in.ReadShort();
    if (!CheckType(kFrameType, type) || !CheckCount(1, count)) return nullptr;
    in.Seek(start + 16);
    in.ReadInt();
    if (!CheckType(kDelta, in.ReadShort())) return nullptr;
    // The delta holds only changes, so the frames must be decoded in order, each on top of its
    // predecessor.
    anim->Frames[size_t(i)] = anim->Frames[size_t(i) - 1];
    DecodeDelta(in, *anim, anim->Frames[size_t(i)], i);
    if (in.ReadFailed()) {
      LogLine("ERROR: FLIC file ends inside frame " + std::to_string(i) + "!");
      return nullptr;
    }
    if (start + size != in.Pos()) {
      LogLine("  WARNING: " + std::to_string(start + int64_t(size) - in.Pos()) + " unused bytes in Frame-Chunk");
      in.Seek(start + size);
    }
  }
  return anim;
}

TPixmapPtr TAnimFile::FrameToPixmap(int index) const {
  if (index < 0 || index >= FrameCount || static_cast<size_t>(index) >= Frames.size()) return nullptr;
  auto pixmap = TPixmap::Create(Width, Height, TPixelFormat::RGBA32);
  const auto& frame = Frames[static_cast<size_t>(index)];
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      size_t i = static_cast<size_t>(y) * Width + static_cast<size_t>(x);
      uint8_t v = i < frame.size() ? frame[i] : 0;
      // An index without a colour is drawn opaque black.
      pixmap->WritePixel(x, y, v < Colors.size() ? Colors[v] : 0xFF000000u);
    }
  return pixmap;
}

// Expects to start at position 0 of the stream, as the total size is patched there last.
void TAnimFile::WriteAnim(TStream& out) const {
  out.WriteInt(0);
  out.WriteShort(kMagic);
  out.WriteShort(FrameCount);
  out.WriteShort(Width);
  out.WriteShort(Height);
  out.WriteShort(Depth);
  out.WriteShort(Flags);
  out.WriteShort(Speed);
  out.WriteInt(static_cast<uint32_t>(fNext));
  out.WriteInt(static_cast<uint32_t>(Frit));
  // The fields so far take 26 bytes, and 102 zeros fill the header up to 128.
  std::vector<uint8_t> zeros(102, 0);
  out.WriteVector(zeros);
  const size_t pixels = size_t(Width) * Height;
  // Frames missing from the list are written as blank frames.
  auto frame = [&](int i) -> std::vector<uint8_t> {
    // A frame of the wrong size counts as missing too, so the encoders get full-size buffers.
    if (i >= 0 && static_cast<size_t>(i) < Frames.size() && Frames[size_t(i)].size() == pixels)
      return Frames[size_t(i)];
    return std::vector<uint8_t>(pixels, 0);
  };
  if (FrameCount > 0 || !Frames.empty()) {
    int64_t frameStart = out.Pos();
    out.WriteInt(0);
    out.WriteShort(kFrameType);
    out.WriteShort(2);
    out.WriteVector(std::vector<uint8_t>(8, 0));
    // Size of the palette chunk: 6 for its header, 2 for the packet count, 2 for skip and colour
    // count, and 256 x 3 colour bytes.
    out.WriteInt(778);
    out.WriteShort(kPalette);
    // Four bytes at once: one packet, skip 0, and a colour count of 0, which means 256.
    out.WriteInt(1);
    for (int c = 0; c < 256; ++c) {
      uint32_t v = static_cast<size_t>(c) < Colors.size() ? Colors[size_t(c)] : 0;
      out.WriteByte(static_cast<uint8_t>(((v >> 16) & 0xFF) / 4));
      out.WriteByte(static_cast<uint8_t>(((v >> 8) & 0xFF) / 4));
      out.WriteByte(static_cast<uint8_t>((v & 0xFF) / 4));
    }
    int64_t chunkStart = out.Pos();
    out.WriteInt(0);
    out.WriteShort(kByteRun);
    std::vector<uint8_t> first = frame(0);
    for (int y = 0; y < Height; ++y) EncodeByteRunLine(first.data() + size_t(y) * Width, Width, out);
    // Chunk sizes include their own size field and header.
    PatchInt(out, chunkStart, static_cast<uint32_t>(out.Pos() - chunkStart));
    PatchInt(out, frameStart, static_cast<uint32_t>(out.Pos() - frameStart));
  }
  for (int i = 1; i <= FrameCount; ++i) {
    int64_t frameStart = out.Pos();
    out.WriteInt(0);
    out.WriteShort(kFrameType);
    out.WriteShort(1);
    out.WriteVector(std::vector<uint8_t>(8, 0));
    int64_t chunkStart = out.Pos();
    out.WriteInt(0);
    out.WriteShort(kDelta);
    // The last delta leads from the final frame to frame 0, so the animation can loop without a
    // restart. It is computed afresh; an extra loaded frame is not used.
    EncodeDeltaFrame(frame(i - 1), frame(i == FrameCount ? 0 : i), Width, Height, out);
    PatchInt(out, chunkStart, static_cast<uint32_t>(out.Pos() - chunkStart));
    PatchInt(out, frameStart, static_cast<uint32_t>(out.Pos() - frameStart));
  }
  PatchInt(out, 0, static_cast<uint32_t>(out.Pos()));
}

bool TAnimFile::SaveAnimFile(const std::string& path) const {
  bool ok = SaveFileAtomically(path, [&](TStream& out) {
    WriteAnim(out);
    return true;
  });
  // The result is negated: true means that the save failed.
  return !ok;
}

uint16_t AnimSpeedToGifDelay(uint16_t speed) {
  // Speed is in 1/70 s, rounded to the nearest 1/100 s: 5 gives 535 / 70 = 7, and
  // GifDelayToAnimSpeed turns 7 into 540 / 100 = 5 again. Speeds above 45874 stop at 0xFFFF.
  return static_cast<uint16_t>(std::min<uint32_t>((uint32_t{speed} * 100 + 35) / 70, 0xFFFF));
}

uint16_t GifDelayToAnimSpeed(uint16_t hundredths) {
  return static_cast<uint16_t>((uint32_t{hundredths} * 70 + 50) / 100);
}

TIndexedImagePtr AnimFrameToImage(const TAnimFile& anim, int index) {
  if (index < 0 || index >= anim.FrameCount || static_cast<size_t>(index) >= anim.Frames.size()) return nullptr;
  auto image = std::make_shared<TIndexedImage>();
  image->Init(anim.Width, anim.Height);
  image->fColorTable = anim.Colors;
  image->fPixels = anim.Frames[static_cast<size_t>(index)];
  // A frame with too few pixels is filled up with colour 0.
  image->fPixels.resize(static_cast<size_t>(image->PixelCount()), 0);
  return image;
}

TIndexedImagePtr AnimToImageChain(const TAnimFile& anim) {
  // Takes the smaller count, so AnimFrameToImage cannot return null in the loop and the looping
  // frame stays out. Without frames the result is null.
  const int frames = static_cast<int>(std::min<size_t>(anim.FrameCount, anim.Frames.size()));
  const uint16_t delay = AnimSpeedToGifDelay(anim.Speed);
  TIndexedImagePtr first, last;
  for (int i = 0; i < frames; ++i) {
    TIndexedImagePtr image = AnimFrameToImage(anim, i);
    image->fDelayHundredths = delay;
    if (last)
      last->fNextFrame = image;
    else
      first = image;
    last = image;
  }
  return first;
}

// Size and speed come from the first image of the chain; at most maxFrames images are taken. The
// result has no looping frame, since WriteAnim makes that delta itself.
TAnimFilePtr AnimFromImageChain(const TIndexedImage& chain, int maxFrames) {
  auto anim = std::make_shared<TAnimFile>();
  anim->Width = static_cast<uint16_t>(std::clamp(chain.fWidth, 0, 0xFFFF));
  anim->Height = static_cast<uint16_t>(std::clamp(chain.fHeight, 0, 0xFFFF));
  anim->Depth = 8;
  anim->Speed = GifDelayToAnimSpeed(chain.fDelayHundredths);
  const size_t pixels = size_t{anim->Width} * anim->Height;
  // The upper limit keeps the number of frames within the 16-bit FrameCount.
  const size_t limit = static_cast<size_t>(std::clamp(maxFrames, 0, 0xFFFF));
  const TIndexedImage* last = &chain;
  for (const TIndexedImage* f = &chain; f && anim->Frames.size() < limit; f = f->fNextFrame.get()) {
    anim->Frames.push_back(f->fPixels);
    // Only the byte count is adjusted: rows of an image with another width are not rearranged.
    anim->Frames.back().resize(pixels, 0);
    last = f;
  }
  // The file has one palette for all frames, and the last image taken supplies it. Missing colours
  // are filled with opaque black.
  anim->Colors = last->fColorTable;
  anim->Colors.resize(256, 0xFF000000u);
  // The file has no alpha: what is shown before saving is what is saved.
  for (uint32_t& c : anim->Colors) c |= 0xFF000000u;
  anim->FrameCount = static_cast<uint16_t>(anim->Frames.size());
  return anim;
}
