#include "pictures/bmp_file.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "pictures/picture_limits.h"
#include "platform/files.h"
#include "platform/requesters.h"

namespace {
constexpr uint32_t kCompressionNone = 0, kCompressionRLE8 = 1, kCompressionRLE4 = 2, kCompressionBitfields = 3,
                   kCompressionJPEG = 4, kCompressionPNG = 5, kCompressionAlphaBitfields = 6;
const char* const kDeltaNotice =
    "An error occured while reading RLE-compressed bitmap:\n\nThe pixel position needs to be changed, but I don't "
    "know how!";

// Rows are padded to whole groups of 32 bits: 10 pixels at 4 bits give (40 + 31) / 32 * 4 = 8
// bytes.
int64_t RowBytes(int64_t width, int bits) { return (width * bits + 31) / 32 * 4; }

// The header fields the pixel data needs, whichever header carried them.
struct TBmpHeader {
  int64_t width = 0, height = 0;
  int bits = 0;
  uint32_t compression = kCompressionNone;
  bool topDown = false;
  int64_t colours = 0;
  int entryBytes = 4;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
};

bool Indexed(int bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

// The rows of the file as stored, checked to be there before anything is
// allocated for them; the last row may lack its padding.
bool RowsPresent(TStream& s, int64_t width, int64_t height, int bits) {
  const int64_t stride = RowBytes(width, bits), used = (width * bits + 7) / 8;
  return used <= s.Remaining() && (height - 1) <= (s.Remaining() - used) / stride;
}

bool ReadIndexedRows(TStream& s, TIndexedImage& image, int bits, bool topDown) {
  const int w = image.fWidth, h = image.fHeight;
  if (!RowsPresent(s, w, h, bits)) return false;
  const int64_t stride = RowBytes(w, bits);
  const int64_t used = (static_cast<int64_t>(w) * bits + 7) / 8;
  std::vector<uint8_t> row(static_cast<size_t>(stride));
  const int perByte = 8 / bits, mask = (1 << bits) - 1;
  for (int i = 0; i < h; ++i) {
    const int64_t got = s.Read(row.data(), stride);
    if (got < used) return false;
    const int y = topDown ? i : h - 1 - i;
    uint8_t* out = &image.fPixels[static_cast<size_t>(y) * w];
    if (bits == 8) {
      std::copy(row.begin(), row.begin() + w, out);
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const uint8_t byte = row[static_cast<size_t>(x / perByte)];
      const int shift = 8 - bits * (x % perByte + 1);
      out[x] = static_cast<uint8_t>((byte >> shift) & mask);
    }
  }
  return true;
}

// One channel of a bit-field pixel on the 8-bit scale: the field's bits
// repeated below themselves, so a full field gives 255.
struct TField {
  int shift = 0, bits = 0;
  explicit TField(uint32_t mask) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    bits = std::min(std::popcount(mask), 32 - shift);
  }
  uint32_t Scale(uint32_t pixel) const {
    if (bits == 0) return 0;
    const uint32_t v = (pixel >> shift) & (bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1);
    if (bits >= 8) return v >> (bits - 8);
    uint32_t out = 0;
    int have = 0;
    while (have < 8) {
      out = (out << bits) | v;
      have += bits;
    }
    return out >> (have - 8);
  }
};

TPixmapPtr ReadTrueColourRows(TStream& s, const TBmpHeader& h) {
  const int w = static_cast<int>(h.width), rows = static_cast<int>(h.height);
  if (!RowsPresent(s, w, rows, h.bits)) return nullptr;
  const bool alpha = h.masks[3] != 0;
  TPixmapPtr pixmap = TPixmap::Create(w, rows, alpha ? TPixelFormat::RGBA32 : TPixelFormat::RGB24);
  if (!pixmap) return nullptr;
  const TField red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alphaField(h.masks[3]);
  const int64_t stride = RowBytes(w, h.bits);
  const int64_t used = (static_cast<int64_t>(w) * h.bits + 7) / 8;
  const int bytesPerPixel = h.bits / 8;
  std::vector<uint8_t> row(static_cast<size_t>(stride));
  std::vector<uint32_t> out(static_cast<size_t>(w));
  for (int i = 0; i < rows; ++i) {
    if (s.Read(row.data(), stride) < used) return nullptr;
    const uint8_t* p = row.data();
    for (int x = 0; x < w; ++x, p += bytesPerPixel) {
      uint32_t argb;
      if (h.bits == 24) {
        argb = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      } else {
        uint32_t v = p[0] | (uint32_t{p[1]} << 8);
        if (h.bits == 32) v |= (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
        argb = (alpha ? alphaField.Scale(v) << 24 : 0xFF000000u) | (red.Scale(v) << 16) | (green.Scale(v) << 8) |
               blue.Scale(v);
      }
      out[static_cast<size_t>(x)] = argb;
    }
    pixmap->WriteRow(0, h.topDown ? i : rows - 1 - i, out.data(), w);
  }
  return pixmap;
}

enum class TRLEResult { Done, EndsEarly, Delta };

// RLE runs stay inside their row; EOL moves to the next row, EOB ends.
TRLEResult ReadRLE(TStream& s, TIndexedImage& image, bool rle4, bool topDown, int64_t dataStart) {
  const int w = image.fWidth, h = image.fHeight;
  int row = 0, x = 0;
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
    if (s.ReadFailed()) return TRLEResult::EndsEarly;
    if (n != 0) {
      for (int k = 0; k < n && x < w; ++k) put(rle4 ? ((k & 1) ? (v & 15) : (v >> 4)) : v);
    } else if (v == 0) {
      ++row;
      x = 0;
    } else if (v == 1) {
      break;
    } else if (v == 2) {
      return TRLEResult::Delta;
    } else {
      uint8_t byte = 0;
      for (int k = 0; k < v; ++k) {
        if (!rle4) {
          put(s.ReadByte());
        } else {
          if ((k & 1) == 0) byte = s.ReadByte();
          put((k & 1) ? (byte & 15) : (byte >> 4));
        }
      }
      if (((s.Pos() - dataStart) & 1) != 0) s.ReadByte();
      if (s.ReadFailed()) return TRLEResult::EndsEarly;
    }
  }
  return TRLEResult::Done;
}

uint32_t ColourFromBGR(uint8_t b, uint8_t g, uint8_t r) {
  return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

std::string Unsupported(const std::string& what) { return "uses " + what + ", which is not supported"; }

std::string CompressionProblem(uint32_t compression, int bits) {
  switch (compression) {
    case kCompressionJPEG:
      return Unsupported("JPEG compression");
    case kCompressionPNG:
      return Unsupported("PNG compression");
    case kCompressionRLE8:
      return Unsupported("RLE8 compression with " + std::to_string(bits) + " bits per pixel");
    case kCompressionRLE4:
      return Unsupported("RLE4 compression with " + std::to_string(bits) + " bits per pixel");
    case kCompressionBitfields:
    case kCompressionAlphaBitfields:
      return Unsupported("bit fields with " + std::to_string(bits) + " bits per pixel");
    default:
      return Unsupported("compression type " + std::to_string(compression));
  }
}

// Reads the info header after its size field. Empty when it is usable.
std::string ReadInfoHeader(TStream& s, int64_t start, uint32_t headerSize, TBmpHeader& h) {
  if (headerSize == 12) {
    h.width = s.ReadShort();
    h.height = s.ReadShort();
    const uint16_t planes = s.ReadShort();
    h.bits = s.ReadShort();
    if (s.ReadFailed()) return kPictureEndsEarly;
    if (planes != 1) return Unsupported(std::to_string(planes) + " planes");
    if (!Indexed(h.bits)) return Unsupported(std::to_string(h.bits) + " bits per pixel");
    h.colours = int64_t{1} << h.bits;
    h.entryBytes = 3;
    return "";
  }
  if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
    return "has a " + std::to_string(headerSize) + "-byte BMP header, which is not supported";
  h.width = s.ReadSignedInt();
  h.height = s.ReadSignedInt();
  const uint16_t planes = s.ReadShort();
  h.bits = s.ReadShort();
  h.compression = s.ReadInt();
  s.ReadInt();  // image size
  s.ReadInt();  // resolutions
  s.ReadInt();
  h.colours = s.ReadInt();
  s.ReadInt();  // colours important
  // Bit fields follow a 40-byte header; the longer headers hold them.
  const bool fields = h.compression == kCompressionBitfields || h.compression == kCompressionAlphaBitfields;
  const int maskCount = headerSize > 40 ? (headerSize >= 56 ? 4 : 3)
                        : fields        ? (h.compression == kCompressionAlphaBitfields ? 4 : 3)
                                        : 0;
  uint32_t masks[4] = {0, 0, 0, 0};
  for (int i = 0; i < maskCount; ++i) masks[i] = s.ReadInt();
  if (s.ReadFailed()) return kPictureEndsEarly;
  if (planes != 1) return Unsupported(std::to_string(planes) + " planes");
  if (!Indexed(h.bits) && h.bits != 16 && h.bits != 24 && h.bits != 32)
    return Unsupported(std::to_string(h.bits) + " bits per pixel");
  const bool compressionOk = h.compression == kCompressionNone || (h.compression == kCompressionRLE8 && h.bits == 8) ||
                             (h.compression == kCompressionRLE4 && h.bits == 4) ||
                             (fields && (h.bits == 16 || h.bits == 32));
  if (!compressionOk) return CompressionProblem(h.compression, h.bits);
  if (h.height == INT32_MIN) return kPictureTooLarge;
  if (fields) {
    std::copy(masks, masks + 4, h.masks);
  } else if (h.bits == 16) {
    const uint32_t rgb555[4] = {0x7C00, 0x03E0, 0x001F, 0};
    std::copy(rgb555, rgb555 + 4, h.masks);
  } else if (h.bits == 32) {
    const uint32_t rgbx[4] = {0xFF0000, 0xFF00, 0xFF, 0};
    std::copy(rgbx, rgbx + 4, h.masks);
  }
  if (Indexed(h.bits) && h.colours == 0) h.colours = int64_t{1} << h.bits;
  if (!Indexed(h.bits)) h.colours = 0;  // a true-colour file's optional table is only a hint
  h.topDown = h.height < 0;
  h.height = std::llabs(h.height);
  // The colour table follows the header and its bit fields.
  s.Seek(start + 14 + headerSize + (headerSize == 40 ? 4 * maskCount : 0));
  return "";
}

TPicture ReadBMP(TStream& s, bool notify) {
  TPicture picture;
  const int64_t start = s.Pos();
  if (s.ReadByte() != 'B' || s.ReadByte() != 'M' || s.ReadFailed()) {
    picture.problem = "is not a BMP picture";
    return picture;
  }
  s.Seek(start + 10);
  const uint32_t dataOffset = s.ReadInt();
  const uint32_t headerSize = s.ReadInt();
  if (s.ReadFailed()) {
    picture.problem = kPictureEndsEarly;
    return picture;
  }
  TBmpHeader h;
  picture.problem = ReadInfoHeader(s, start, headerSize, h);
  if (!picture.problem.empty()) {
    // Told here, as the one header the reader refuses by name.
    if (notify && picture.problem.find("BMP header") != std::string::npos) Notify("BMP ERROR: Wrong header size!");
    return picture;
  }
  if (h.width <= 0 || h.height <= 0) {
    picture.problem = EmptyPictureProblem(h.width, h.height);
    return picture;
  }
  if (!PictureSizeAllowed(h.width, h.height)) {
    picture.problem = kPictureTooLarge;
    return picture;
  }
  // The colour table must be in the file before it is allocated.
  if (h.colours > s.Remaining() / h.entryBytes) {
    picture.problem = kPictureEndsEarly;
    return picture;
  }
  std::vector<uint8_t> table = s.ReadVector(h.colours * h.entryBytes);
  const int64_t dataStart = start + dataOffset;
  if (s.ReadFailed() || dataStart > s.Size() || s.Seek(dataStart) != dataStart) {
    picture.problem = kPictureEndsEarly;
    return picture;
  }
  const int64_t pixels = h.width * h.height;
  const bool rle = h.compression == kCompressionRLE8 || h.compression == kCompressionRLE4;
  if (rle && pixels > (s.Remaining() + 2) * kMaxRLEPixelsPerByte) {
    picture.problem = kPictureEndsEarly;
    return picture;
  }
  if (!Indexed(h.bits)) {
    picture.pixmap = ReadTrueColourRows(s, h);
    if (!picture.pixmap) picture.problem = kPictureEndsEarly;
    return picture;
  }
  if (!rle && !RowsPresent(s, h.width, h.height, h.bits)) {
    picture.problem = kPictureEndsEarly;
    return picture;
  }

  auto image = std::make_shared<TIndexedImage>();
  image->Init(static_cast<int>(h.width), static_cast<int>(h.height));
  image->fColorTable.resize(static_cast<size_t>(h.colours));
  for (int64_t i = 0; i < h.colours; ++i) {
    const uint8_t* e = &table[static_cast<size_t>(i * h.entryBytes)];
    image->fColorTable[static_cast<size_t>(i)] = ColourFromBGR(e[0], e[1], e[2]);
  }
  if (!rle) {
    if (!ReadIndexedRows(s, *image, h.bits, h.topDown)) {
      picture.problem = kPictureEndsEarly;
      return picture;
    }
  } else {
    switch (ReadRLE(s, *image, h.compression == kCompressionRLE4, h.topDown, dataStart)) {
      case TRLEResult::Done:
        break;
      case TRLEResult::EndsEarly:
        picture.problem = kPictureEndsEarly;
        return picture;
      case TRLEResult::Delta:
        // The reader tells this itself: its callers only learn that it failed.
        if (notify) Notify(kDeltaNotice, true);
        picture.problem = Unsupported("RLE position jumps (delta codes)");
        return picture;
    }
  }
  picture.indexed = image;
  return picture;
}
}  // namespace

TIndexedImagePtr LoadIndexedBMP(const std::string& path) {
  auto file = TFileStream::Open(path, TFileMode::Read);
  if (!file) return nullptr;
  TIndexedImagePtr image = LoadIndexedBMP(*file);
  file->Close();
  return image;
}

TIndexedImagePtr LoadIndexedBMP(TStream& s) { return ReadBMP(s, true).indexed; }

TPicture ReadBMPPicture(TStream& s) { return ReadBMP(s, false); }
bool SaveIndexedBMP(const TIndexedImage& image, TStream& s, int bits, bool promote) {
  if (bits != 1 && bits != 4 && bits != 8) {
    bits = 1;
    promote = true;
  }
  const int64_t tableSize = static_cast<int64_t>(image.fColorTable.size());
  int64_t count = std::min<int64_t>(int64_t{1} << bits, tableSize);
  if (bits < 8 && promote) {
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
  s.WriteInt(static_cast<uint32_t>(54 + 4 * count));
  s.WriteInt(40);
  s.WriteInt(static_cast<uint32_t>(w));
  s.WriteInt(static_cast<uint32_t>(-h));
  s.WriteShort(1);
  s.WriteShort(static_cast<uint16_t>(bits));
  for (int i = 0; i < 4; ++i) s.WriteInt(0);  // compression, size, resolutions
  s.WriteInt(static_cast<uint32_t>(count));
  s.WriteInt(0);
  for (int64_t i = 0; i < count; ++i)
    s.WriteInt(i < tableSize ? image.fColorTable[static_cast<size_t>(i)] & 0xFFFFFFu : 0);
  const int perByte = 8 / bits, mask = (1 << bits) - 1;
  // All rows in one buffer, one write.
  std::vector<uint8_t> data(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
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
