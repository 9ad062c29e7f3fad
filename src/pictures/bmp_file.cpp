/*
 * Reads and writes palette bitmaps of 1, 4 or 8 bits per pixel as TIndexedImage, which holds one
 * index byte per pixel with the top row first. Loading checks the header, the picture size and the
 * colour table before the image is allocated, then hands the pixel data to the plain or the RLE
 * reader. Saving writes uncompressed rows from the top down and can widen to 8 bits when the
 * pixels need it. The versions taking a path wrap the ones taking a stream.
 */
#include "pictures/bmp_file.h"

#include <algorithm>
#include <cstdlib>

#include "pictures/picture_limits.h"
#include "platform/files.h"
#include "platform/requesters.h"

namespace {
constexpr uint32_t kCompressionNone = 0, kCompressionRLE8 = 1, kCompressionRLE4 = 2;

// Rows are padded to whole groups of 32 bits: 10 pixels at 4 bits give (40 + 31) / 32 * 4 = 8
// bytes.
int64_t RowBytes(int64_t width, int bits) { return (width * bits + 31) / 32 * 4; }

bool ReadUncompressed(TStream& s, TIndexedImage& image, int bits, bool topDown) {
  const int w = image.fWidth, h = image.fHeight;
  const int64_t stride = RowBytes(w, bits);
  // Bytes of a row that hold pixels, without padding. For 10 pixels at 4 bits that is 5 of 8, so
  // three rows need at least 2 * 8 + 5 = 21 bytes.
  const int64_t used = (static_cast<int64_t>(w) * bits + 7) / 8;
  if (h == 0 || w == 0) return true;
  // The last row may lack its padding; everything else must be there.
  if (!((h - 1) <= (s.Remaining() - used) / stride && used <= s.Remaining())) return false;
  std::vector<uint8_t> row(static_cast<size_t>(stride));
  const int perByte = 8 / bits, mask = (1 << bits) - 1;
  for (int i = 0; i < h; ++i) {
    const int64_t got = s.Read(row.data(), stride);
    if (got < used) return false;
    // Bitmaps normally store the bottom row first, so the rows are turned over unless the header
    // says otherwise.
    const int y = topDown ? i : h - 1 - i;
    uint8_t* out = &image.fPixels[static_cast<size_t>(y) * w];
    if (bits == 8) {
      std::copy(row.begin(), row.begin() + w, out);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const uint8_t byte = row[static_cast<size_t>(x / perByte)];
      // The leftmost pixel sits in the highest bits: at 4 bits, pixel 0 is shifted by 4 and pixel
      // 1 by 0.
      const int shift = 8 - bits * (x % perByte + 1);
      out[x] = static_cast<uint8_t>((byte >> shift) & mask);
    }
  }
  return true;
}

// RLE runs stay inside their row; EOL moves to the next row, EOB ends.
bool ReadRLE(TStream& s, TIndexedImage& image, bool rle4, bool topDown, int64_t dataStart) {
  const int w = image.fWidth, h = image.fHeight;
  int row = 0, x = 0;
  // Drops pixels outside the picture, yet x still counts on, so an overlong row cannot spill into
  // the next.
  auto put = [&](uint8_t index) {
    if (row < h && x < w) {
      const int y = topDown ? row : h - 1 - row;
      image.fPixels[static_cast<size_t>(y) * w + x] = index;
    }
    ++x;
  };
  while (row < h) {
    const uint8_t n = s.ReadByte();
    const uint8_t v = s.ReadByte();
    if (s.ReadFailed()) break;  // a short file keeps what it decoded
    if (n != 0) {
      // A run repeats one index; with RLE4 it alternates between the high and the low half of v.
      for (int k = 0; k < n && x < w; ++k) put(rle4 ? ((k & 1) ? (v & 15) : (v >> 4)) : v);
    } else if (v == 0) {
      ++row;
      x = 0;
    } else if (v == 1) {
      break;
    } else if (v == 2) {
      Notify(
          "An error occured while reading RLE-compressed bitmap:\n\nThe pixel position needs to be changed, but I "
          "don't know how!",
          true);
      return false;
    } else {
      uint8_t byte = 0;
      // A literal run is read to its end even beyond the row's width, otherwise the leftover bytes
      // would be taken for commands.
      for (int k = 0; k < v; ++k) {
        if (!rle4) {
          put(s.ReadByte());
        } else {
          if ((k & 1) == 0) byte = s.ReadByte();
          put((k & 1) ? (byte & 15) : (byte >> 4));
        }
      }
      // Literal runs are padded to an even length, counted from the start of the pixel data. Three
      // RLE8 pixels take 2 + 3 = 5 bytes and so have one padding byte.
      if (((s.Pos() - dataStart) & 1) != 0) s.ReadByte();
    }
  }
  return true;
}

uint32_t ColourFromBGR(uint8_t b, uint8_t g, uint8_t r) {
  // Packs the colour with full alpha on top: blue 0x10, green 0x20, red 0x30 give 0xFF302010.
  return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}
}  // namespace

TIndexedImagePtr LoadIndexedBMP(const std::string& path) {
  auto file = TFileStream::Open(path, TFileMode::Read);
  if (!file) return nullptr;
  TIndexedImagePtr image = LoadIndexedBMP(*file);
  file->Close();
  return image;
}

TIndexedImagePtr LoadIndexedBMP(TStream& s) {
  // Offsets in the file count from here, so a bitmap may also begin in the middle of a stream.
  const int64_t start = s.Pos();
  if (s.ReadByte() != 'B' || s.ReadByte() != 'M' || s.ReadFailed()) return nullptr;
  s.Seek(start + 10);
  const uint32_t dataOffset = s.ReadInt();
  const uint32_t headerSize = s.ReadInt();
  if (s.ReadFailed()) return nullptr;

  int64_t width = 0, height = 0;
  int bits = 0;
  uint32_t compression = kCompressionNone;
  bool topDown = false;
  int64_t colours = 0;
  int entryBytes = 4;
  if (headerSize == 40) {
    width = s.ReadSignedInt();
    height = s.ReadSignedInt();
    const uint16_t planes = s.ReadShort();
    bits = s.ReadShort();
    compression = s.ReadInt();
    s.ReadInt();  // image size
    s.ReadInt();  // resolutions
    s.ReadInt();
    colours = s.ReadInt();
    s.ReadInt();  // colours important
    if (s.ReadFailed() || planes != 1 || (bits != 1 && bits != 4 && bits != 8)) return nullptr;
    if (compression != kCompressionNone && !(compression == kCompressionRLE8 && bits == 8) &&
        !(compression == kCompressionRLE4 && bits == 4))
      return nullptr;
    if (colours == 0) colours = int64_t{1} << bits;
    // A negative height marks a picture stored top row first. The value is held in 64 bits, so
    // even the lowest 32-bit number can be negated.
    topDown = height < 0;
    height = std::llabs(height);
  } else if (headerSize == 12) {
    width = s.ReadShort();
    height = s.ReadShort();
    const uint16_t planes = s.ReadShort();
    bits = s.ReadShort();
    if (s.ReadFailed() || planes != 1 || (bits != 1 && bits != 4 && bits != 8)) return nullptr;
    colours = int64_t{1} << bits;
    entryBytes = 3;
  } else {
    Notify("BMP ERROR: Wrong header size!");
    return nullptr;
  }
  if (!PictureSizeAllowed(width, height)) return nullptr;

  // The colour table must be in the file before it is allocated.
  if (colours > s.Remaining() / entryBytes) return nullptr;
  std::vector<uint8_t> table = s.ReadVector(colours * entryBytes);
  if (s.ReadFailed()) return nullptr;
  const int64_t dataStart = start + dataOffset;
  if (s.Seek(dataStart) != dataStart || dataStart > s.Size()) return nullptr;
  const int64_t pixels = width * height;
  // RLE data can claim far more pixels than it has bytes, so the picture is weighed against the
  // remaining data before memory is taken for it.
  if (compression != kCompressionNone && pixels > (s.Remaining() + 2) * kMaxRLEPixelsPerByte) return nullptr;

  auto image = std::make_shared<TIndexedImage>();
  image->Init(static_cast<int>(width), static_cast<int>(height));
  image->fColorTable.resize(static_cast<size_t>(colours));
  for (int64_t i = 0; i < colours; ++i) {
    const uint8_t* e = &table[static_cast<size_t>(i * entryBytes)];
    image->fColorTable[static_cast<size_t>(i)] = ColourFromBGR(e[0], e[1], e[2]);
  }
  const bool ok = compression == kCompressionNone
                      ? ReadUncompressed(s, *image, bits, topDown)
                      : ReadRLE(s, *image, compression == kCompressionRLE4, topDown, dataStart);
  return ok ? image : nullptr;
}

bool SaveIndexedBMP(const TIndexedImage& image, TStream& s, int bits, bool promote) {
  if (bits != 1 && bits != 4 && bits != 8) {
    // Other depths start at 1 bit, with promote on to widen the file if the pixels need it.
    bits = 1;
    promote = true;
  }
  const int64_t tableSize = static_cast<int64_t>(image.fColorTable.size());
  int64_t count = std::min<int64_t>(int64_t{1} << bits, tableSize);
  if (bits < 8 && promote) {
    // One index beyond the colours that fit is enough: at 4 bits a pixel of 20 switches the file
    // to 8 bits and the whole table. Without promote, the mask below keeps its low four bits, 4.
    for (uint8_t p : image.fPixels)
      if (p >= count) {
        bits = 8;
        count = tableSize;
        break;
      }
  }
  // An 8-bit file cannot name more than 256 colours, and a count of 0
  // would tell readers to expect a full table.
  count = std::clamp<int64_t>(count, 1, 256);
  const int w = image.fWidth, h = image.fHeight;
  const int64_t stride = RowBytes(w, bits);
  // The real file size: ImageMagick refuses a bitmap whose size field is 0.
  const int64_t fileSize = 54 + 4 * count + stride * h;
  s.WriteByte('B');
  s.WriteByte('M');
  s.WriteInt(static_cast<uint32_t>(fileSize));
  s.WriteInt(0);
  // Where the pixels start: 14 bytes of file header, 40 of picture header and four per colour, so
  // 16 colours give 118.
  s.WriteInt(static_cast<uint32_t>(54 + 4 * count));
  s.WriteInt(40);
  s.WriteInt(static_cast<uint32_t>(w));
  // Negative to mark the top row as first, matching the order in which the rows are copied below.
  s.WriteInt(static_cast<uint32_t>(-h));
  s.WriteShort(1);
  s.WriteShort(static_cast<uint16_t>(bits));
  for (int i = 0; i < 4; ++i) s.WriteInt(0);  // compression, size, resolutions
  s.WriteInt(static_cast<uint32_t>(count));
  s.WriteInt(0);
  // The alpha byte is cleared because the format reserves it. An empty table still gets one black
  // entry.
  for (int64_t i = 0; i < count; ++i)
    s.WriteInt(i < tableSize ? image.fColorTable[static_cast<size_t>(i)] & 0xFFFFFFu : 0);
  const int perByte = 8 / bits, mask = (1 << bits) - 1;
  // All rows in one buffer, one write.
  std::vector<uint8_t> data(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
  // The buffer starts as zeros, which the packing needs because it ORs pixels into shared bytes;
  // padding stays 0 as well.
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = image.fPixels.data() + static_cast<size_t>(y) * w;
    uint8_t* row = data.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
    if (bits == 8) {
      std::copy(in, in + w, row);
      continue;
    }
    for (int x = 0; x < w; ++x)
      row[x / perByte] |= static_cast<uint8_t>((in[x] & mask) << (8 - bits * (x % perByte + 1)));
  }
  s.WriteVector(data);
  return !s.WriteFailed();
}

bool SaveIndexedBMP(const TIndexedImagePtr& image, const std::string& path, int bits, bool promote) {
  // Refused before the target file is touched.
  if (!image) return false;
  return SaveFileAtomically(path, [&](TStream& s) { return SaveIndexedBMP(*image, s, bits, promote); });
}
