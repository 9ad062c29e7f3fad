#include "pictures/png_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>

#include "base/adler32.h"
#include "pictures/picture_limits.h"
#include "platform/files.h"
#include "platform/pixmap_io.h"

namespace {
const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Where a pass starts and how far apart its pixels lie in the full image. kWhole expresses an
// uninterlaced image as a single pass, so both layouts share DecodePass.
struct TPass {
  int row0, col0, rowStep, colStep;
};
const TPass kAdam7[7] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                         {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
const TPass kWhole = {0, 0, 1, 1};

struct THeader {
  int64_t width = 0, height = 0;
  int depth = 0;
  bool interlaced = false;
};

// Rounds up, since a last partial step still holds a pixel: size 10, start 4 and step 8 give (6 +
// 7) / 8 = 1. A size that does not reach start gives 0.
int64_t PassExtent(int64_t size, int start, int step) { return size > start ? (size - start + step - 1) / step : 0; }
// Rows are padded to whole bytes: 10 pixels at depth 1 take 17 / 8 = 2.
int64_t RowBytes(int64_t pixels, int depth) { return (pixels * depth + 7) / 8; }

// Must agree exactly with what DecodePass consumes, because that function reads raw without bounds
// checks of its own. The extra 1 per row is the filter type byte.
int64_t RawSize(const THeader& h) {
  if (!h.interlaced) return h.height * (1 + RowBytes(h.width, h.depth));
  int64_t total = 0;
  for (const TPass& p : kAdam7) {
    const int64_t pw = PassExtent(h.width, p.col0, p.colStep), ph = PassExtent(h.height, p.row0, p.rowStep);
    // A pass without columns has no rows in the stream either, not even filter bytes.
    if (pw > 0) total += ph * (1 + RowBytes(pw, h.depth));
  }
  return total;
}

// Picks whichever neighbour is nearest to a + b - c. The order of the tests settles ties as a,
// then b, then c. For a = 10, b = 20, c = 15 the estimate is 15, so c wins.
uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  if (pb <= pc) return static_cast<uint8_t>(b);
  return static_cast<uint8_t>(c);
}

// Unfilters one pass (or the whole image) starting at raw[pos]; false on an
// unknown filter type.
bool DecodePass(const std::vector<uint8_t>& raw, size_t& pos, const THeader& h, const TPass& p, TIndexedImage& image) {
  const int64_t pw = PassExtent(h.width, p.col0, p.colStep), ph = PassExtent(h.height, p.row0, p.rowStep);
  if (pw == 0 || ph == 0) return true;
  const size_t stride = static_cast<size_t>(RowBytes(pw, h.depth));
  // The row above the first one counts as zeros, and this starts afresh for each pass.
  std::vector<uint8_t> prior(stride, 0), row(stride);
  const int perByte = 8 / h.depth, mask = (1 << h.depth) - 1;
  for (int64_t r = 0; r < ph; ++r) {
    const uint8_t filter = raw[pos++];
    const uint8_t* in = &raw[pos];
    pos += stride;
    for (size_t i = 0; i < stride; ++i) {
      // Left, above and above left. The left neighbour is one byte back at all accepted depths,
      // since no pixel is wider than a byte.
      const int a = i > 0 ? row[i - 1] : 0, b = prior[i], c = i > 0 ? prior[i - 1] : 0;
      int v = in[i];
      switch (filter) {
        case 0:
          break;
        case 1:
          v += a;
          break;
        case 2:
          v += b;
          break;
        case 3:
          v += (a + b) / 2;
          break;
        case 4:
          v += Paeth(a, b, c);
          break;
        default:
          return false;
      }
      // The cast keeps the sum modulo 256, which is how the filters are defined.
      row[i] = static_cast<uint8_t>(v);
    }
    const int y = static_cast<int>(p.row0 + r * p.rowStep);
    // Whole rows can be copied when pixels are bytes and adjacent. That covers kWhole and also the
    // last Adam7 pass, which starts at column 0 and so spans the full width.
    if (h.depth == 8 && p.colStep == 1) {
      std::copy(row.begin(), row.end(), image.fPixels.begin() + static_cast<int64_t>(y) * h.width);
      // The finished row becomes prior; the old buffer is overwritten from the left before any of
      // it is read.
      std::swap(prior, row);
      continue;
    }
    for (int64_t k = 0; k < pw; ++k) {
      const uint8_t byte = row[static_cast<size_t>(k / perByte)];
      // Leftmost pixels sit in the high bits. At depth 2, pixel 5 is the second one in byte 1, so
      // the shift is 8 - 2 * 2 = 4.
      const int shift = 8 - h.depth * static_cast<int>(k % perByte + 1);
      image.SetPixel(static_cast<int>(p.col0 + k * p.colStep), y, static_cast<uint8_t>((byte >> shift) & mask));
    }
    std::swap(prior, row);
  }
  return true;
}

// Empty when the data gave the whole picture, else the problem.
std::string DecodeImageData(const std::vector<uint8_t>& compressed, const THeader& h, TIndexedImage& image) {
  const int64_t rawSize = RawSize(h);
  // Deflate cannot shrink data beyond a fixed ratio: refuse before allocating.
  if (rawSize / kMaxDeflateRatio > static_cast<int64_t>(compressed.size())) return kPictureEndsEarly;
  // One spare byte tells a complete stream with extra data from a short one.
  std::vector<uint8_t> raw(static_cast<size_t>(rawSize) + 1);
  uLongf rawLen = static_cast<uLongf>(raw.size());
  const int rc = uncompress(raw.data(), &rawLen, compressed.data(), static_cast<uLong>(compressed.size()));
  if (rc == Z_DATA_ERROR || rc == Z_MEM_ERROR) return kPictureDamaged;
  if (rc != Z_OK && !(rc == Z_BUF_ERROR && rawLen == raw.size())) return kPictureEndsEarly;
  if (static_cast<int64_t>(rawLen) < rawSize) return kPictureEndsEarly;
  size_t pos = 0;
  if (!h.interlaced) return DecodePass(raw, pos, h, kWhole, image) ? "" : kPictureDamaged;
  for (const TPass& p : kAdam7)
    if (!DecodePass(raw, pos, h, p, image)) return kPictureDamaged;
  return "";
}

std::vector<uint32_t> GreyRamp(int depth) {
  const int n = 1 << depth;
  std::vector<uint32_t> table(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Spreads the values over 0 to 255; depth 2 gives 0, 85, 170 and 255.
    const uint32_t g = static_cast<uint32_t>(i * 255 / (n - 1));
    table[static_cast<size_t>(i)] = 0xFF000000u | (g << 16) | (g << 8) | g;
  }
  return table;
}
}  // namespace

TIndexedImagePtr LoadIndexedPNG(const std::string& path) {
  auto file = TFileStream::Open(path, TFileMode::Read);
  if (!file) return nullptr;
  TIndexedImagePtr image = LoadIndexedPNG(*file);
  file->Close();
  return image;
}

namespace {
TPicture ReadPNG(TStream& s, bool trueColour) {
  TPicture picture;
  const int64_t start = s.Pos();
  uint8_t sig[8];
  if (!s.ReadBytes(sig, 8) || !std::equal(sig, sig + 8, kSignature)) {
    picture.problem = "is not a PNG picture";
    return picture;
  }
  auto fail = [&](const std::string& problem) {
    picture.problem = problem;
    return picture;
  };
  TIndexedImagePtr image;
  THeader header;
  bool greyscale = false, decoded = false;
  for (bool first = true;; first = false) {
    const uint32_t length = s.ReadIntBE();
    char type[4];
    s.ReadBytes(type, 4);
    if (s.ReadFailed() || length > s.Remaining()) break;
    const std::string name(type, 4);
    const int64_t dataEnd = s.Pos() + length;
    if (name == "IEND") break;
    if (first && name != "IHDR") return fail(kPictureDamaged);
    if (name == "IHDR" && first) {
      header.width = s.ReadIntBE();
      header.height = s.ReadIntBE();
      header.depth = s.ReadByte();
      const uint8_t colourType = s.ReadByte(), compression = s.ReadByte(), filter = s.ReadByte(),
                    interlace = s.ReadByte();
      if (s.ReadFailed() || length < 13) return fail(kPictureEndsEarly);
      if (compression != 0 || filter != 0 || interlace > 1) return fail(kPictureDamaged);
      if (header.width == 0 || header.height == 0) return fail(EmptyPictureProblem(header.width, header.height));
      if (!PictureSizeAllowed(header.width, header.height)) return fail(kPictureTooLarge);
      const bool typeOk = colourType == 3 || colourType == 0;
      const bool depthOk = header.depth == 1 || header.depth == 2 || header.depth == 4 || header.depth == 8;
      if (!typeOk || !depthOk) {
        // No colour table to keep: libpng reads every other kind.
        if (!trueColour) return fail("has no colour table");
        s.Seek(start);
        picture.pixmap = LoadPixmap(s);
        if (!picture.pixmap) return fail(kPictureDamaged);
        return picture;
      }
      header.interlaced = interlace == 1;
      if (RawSize(header) / kMaxDeflateRatio > s.Remaining()) return fail(kPictureEndsEarly);
      greyscale = colourType == 0;
      image = std::make_shared<TIndexedImage>();
      image->Init(static_cast<int>(header.width), static_cast<int>(header.height));
      if (greyscale) image->fColorTable = GreyRamp(header.depth);
    } else if (name == "PLTE" || name == "tRNS" || name == "IDAT") {
      if (name == "PLTE") {
        const std::vector<uint8_t> data = s.ReadVector(length);
        image->fColorTable.assign(length / 3, 0);
        for (size_t i = 0; i < image->fColorTable.size(); ++i)
          image->fColorTable[i] =
              0xFF000000u | (uint32_t{data[3 * i]} << 16) | (uint32_t{data[3 * i + 1]} << 8) | data[3 * i + 2];
      } else if (name == "tRNS") {
        const std::vector<uint8_t> data = s.ReadVector(length);
        if (greyscale) {
          // One grey sample value is transparent.
          if (data.size() >= 2) {
            const size_t grey = (size_t{data[0]} << 8) | data[1];
            if (grey < image->fColorTable.size()) image->fColorTable[grey] &= 0x00FFFFFFu;
          }
        } else {
          for (size_t i = 0; i < data.size() && i < image->fColorTable.size(); ++i)
            image->fColorTable[i] = (image->fColorTable[i] & 0x00FFFFFFu) | (uint32_t{data[i]} << 24);
        }
      } else if (decoded) {
        s.Seek(dataEnd);  // a second run of image data is not ours to read
      } else {
        // A run of consecutive IDAT chunks is one zlib stream.
        std::vector<uint8_t> compressed = s.ReadVector(length);
        int64_t next = dataEnd + 4;
        for (;;) {
          s.Seek(next);
          const uint32_t more = s.ReadIntBE();
          char moreType[4];
          s.ReadBytes(moreType, 4);
          if (s.ReadFailed() || std::string(moreType, 4) != "IDAT" || more > s.Remaining()) break;
          const std::vector<uint8_t> part = s.ReadVector(more);
          compressed.insert(compressed.end(), part.begin(), part.end());
          next = s.Pos() + 4;
        }
        s.ClearReadFailed();
        s.Seek(next - 4);
        const std::string problem = DecodeImageData(compressed, header, *image);
        if (!problem.empty()) return fail(problem);
        decoded = true;
        s.ReadIntBE();  // CRC of the last chunk of the run
        continue;
      }
    }
    s.Seek(dataEnd);
    s.ReadIntBE();  // CRCs are not checked
  }
  if (!decoded) return fail(kPictureEndsEarly);
  picture.indexed = image;
  return picture;
}
}  // namespace

TIndexedImagePtr LoadIndexedPNG(TStream& s) { return ReadPNG(s, false).indexed; }

TPicture ReadPNGPicture(TStream& s) { return ReadPNG(s, true); }

namespace {
// zlib's CRC-32 is the PNG one, and several times faster than a byte table.
void WriteChunk(TStream& s, const char* type, const uint8_t* data, size_t size) {
  s.WriteIntBE(static_cast<uint32_t>(size));
  s.WriteBytes(type, 4);
  s.WriteBytes(data, static_cast<int64_t>(size));
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  // (crc32 with no buffer would answer its initial value instead.)
  if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
  s.WriteIntBE(static_cast<uint32_t>(crc));
}
void WriteChunk(TStream& s, const char* type, const std::vector<uint8_t>& data) {
  WriteChunk(s, type, data.data(), data.size());
}

// The bytes compress() writes for the rows, each after its filter byte 0,
// made faster three ways: one raw deflate state kept between pictures
// (reset, not rebuilt), the rows staged in runs that stay in cache so
// deflate is called a few times instead of twice a row, and the zlib header
// and Adler-32 written here with a faster checksum than zlib's.
bool DeflateRows(const TIndexedImage& image, std::vector<uint8_t>& packed, size_t& packedSize) {
  struct TDeflater {
    z_stream stream{};
    bool ready = false;
    std::vector<uint8_t> staged;
    ~TDeflater() {
      if (ready) deflateEnd(&stream);
    }
  };
  static thread_local TDeflater deflater;
  if (!deflater.ready) {
    // compress()'s parameters, without its wrapper.
    if (deflateInit2(&deflater.stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return false;
    deflater.ready = true;
  } else if (deflateReset(&deflater.stream) != Z_OK) {
    return false;
  }
  z_stream& z = deflater.stream;
  const size_t w = static_cast<size_t>(image.fWidth), h = static_cast<size_t>(image.fHeight);
  // The zlib header of level 6 with a 32 KiB window; the Adler-32 follows the data.
  const uint8_t header[2] = {0x78, 0x9C};
  const size_t trailer = 4;
  const size_t bound = sizeof header + deflateBound(&z, static_cast<uLong>(h * (w + 1))) + trailer;
  if (packed.size() < bound) packed.resize(bound);
  std::copy(header, header + sizeof header, packed.begin());
  z.next_out = packed.data() + sizeof header;
  z.avail_out = static_cast<uInt>(bound - sizeof header - trailer);
  std::vector<uint8_t>& staged = deflater.staged;
  staged.resize(std::max(size_t{1} << 16, w + 1));
  uint32_t adler = 1;
  size_t y = 0;
  int rc = Z_OK;
  do {
    size_t n = 0;
    for (; y < h && n + w + 1 <= staged.size(); ++y) {
      staged[n++] = 0;
      std::copy_n(image.fPixels.begin() + static_cast<int64_t>(y * w), w, staged.begin() + static_cast<int64_t>(n));
      n += w;
    }
    adler = UpdateAdler32(adler, staged.data(), n);
    z.next_in = staged.data();
    z.avail_in = static_cast<uInt>(n);
    rc = deflate(&z, y == h ? Z_FINISH : Z_NO_FLUSH);
    // The output has room for everything, so each run is taken whole.
    if ((rc != Z_OK && rc != Z_STREAM_END) || z.avail_in != 0) return false;
  } while (y < h);
  if (rc != Z_STREAM_END) return false;
  packedSize = sizeof header + z.total_out;
  for (int shift = 24; shift >= 0; shift -= 8) packed[packedSize++] = static_cast<uint8_t>(adler >> shift);
  return true;
}
}  // namespace

bool SaveIndexedPNG(const TIndexedImage& image, TStream& s, bool transparency) {
  const int w = image.fWidth, h = image.fHeight;
  s.WriteBytes(kSignature, 8);
  std::vector<uint8_t> ihdr;
  for (int v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(static_cast<uint8_t>(v >> shift));
  ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});
  WriteChunk(s, "IHDR", ihdr);

  // A palette PNG holds 1 to 256 entries.
  std::vector<uint32_t> table = image.fColorTable;
  if (table.empty()) table.push_back(0xFF000000u);
  if (table.size() > 256) table.resize(256);
  std::vector<uint8_t> plte, trns;
  for (uint32_t c : table) {
    plte.insert(plte.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    trns.push_back(static_cast<uint8_t>(c >> 24));
  }
  WriteChunk(s, "PLTE", plte);
  if (transparency) WriteChunk(s, "tRNS", trns);

  static thread_local std::vector<uint8_t> packed;
  size_t packedSize = 0;
  if (!DeflateRows(image, packed, packedSize)) return false;
  WriteChunk(s, "IDAT", packed.data(), packedSize);
  // The buffer stays for the next picture, unless this one was huge.
  if (packed.capacity() > (size_t{16} << 20)) std::vector<uint8_t>().swap(packed);
  WriteChunk(s, "IEND", {});
  return !s.WriteFailed();
}

bool SaveIndexedPNG(const TIndexedImagePtr& image, const std::string& path, bool transparency) {
  if (!image) return false;
  return SaveFileAtomically(path, [&](TStream& s) { return SaveIndexedPNG(*image, s, transparency); });
}
