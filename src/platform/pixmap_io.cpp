// Pixmap files: PNG through libpng, BMP through SDL.
#include "platform/pixmap_io.h"

#include <SDL.h>
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/files.h"
#include "platform/pixmap_io.h"

namespace {
// Bounds that keep a hostile header from asking for absurd amounts of memory:
// zlib cannot inflate beyond about 1032:1, so more pixels than that ratio of
// the file's size cannot be real.
constexpr uint32_t kMaxSide = 16384;
// 67,108,864 pixels, or 256 MiB at four bytes each. The side limit alone would allow four times as
// many.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;
// Rounded up a little from that ratio: a 1000-byte file may claim at most 1,100,000 pixels.
constexpr uint64_t kMaxInflation = 1100;

// Borrows the bytes, which must outlive the decoding; pos is the next byte to hand out.
struct TReadSource {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<TReadSource*>(png_get_io_ptr(png));
  // Comparing with the remaining size avoids an overflow in pos + count. png_error does not
  // return, so the copy is not reached.
  if (src->pos > src->bytes->size() || count > src->bytes->size() - src->pos) png_error(png, "truncated");
  std::memcpy(out, src->bytes->data() + src->pos, count);
  src->pos += count;
}

void PngWarning(png_structp, png_const_charp) {}
// libpng requires that an error handler never returns. This one drops the message and jumps to the
// setjmp of the function that is decoding or encoding.
void PngError(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }

TPixmapPtr DecodePng(const std::vector<uint8_t>& bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  TReadSource src{&bytes, 0};
  // Declared before setjmp: a longjmp must not skip a destructor.
  std::vector<uint8_t> rows;
  std::vector<png_bytep> rowPointers;
  TPixmapPtr result;
  // Returns 0 when first passed; a libpng error below comes back here with 1, and the structures
  // are freed in this one place.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  png_set_read_fn(png, &src, ReadFromMemory);
  // Set before png_read_info, since libpng checks the limits while it reads the header.
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  int colorType = png_get_color_type(png, info);
  // Remembered now, because after the conversions below each image has four channels and no longer
  // shows whether it had alpha.
  bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  uint64_t pixels = uint64_t{w} * h;
  // Checked before the rows are allocated, so the claimed size costs no memory yet.
  if (w == 0 || h == 0 || pixels > kMaxPixels || pixels > bytes.size() * kMaxInflation) {
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  png_set_expand(png);  // palette and low-bit grey to 8 bits, tRNS to alpha
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // Adds an opaque fourth byte to images without alpha, so the loop below can read RGBA in either
  // case.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Applies the conversions to info; without it png_get_rowbytes would still describe the file's
  // own format.
  png_read_update_info(png, info);
  // The buffer and the row pointers count on exactly four bytes a pixel, so any other layout is
  // refused.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  rows.resize(static_cast<size_t>(pixels) * 4);
  rowPointers.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rowPointers[y] = rows.data() + static_cast<size_t>(y) * w * 4;
  png_read_image(png, rowPointers.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  result =
      TPixmap::Create(static_cast<int>(w), static_cast<int>(h), hasAlpha ? TPixelFormat::RGBA32 : TPixelFormat::RGB24);
  // libpng delivers R, G, B, A in byte order: 10 20 30 FF (hex) becomes 0xFF102030.
  const uint8_t* p = rows.data();
  for (int y = 0; y < static_cast<int>(h); ++y)
    for (int x = 0; x < static_cast<int>(w); ++x, p += 4)
      result->WritePixel(x, y, (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
  return result;
}

// SDL's reader trusts the header's sizes and palette count; check them first.
bool BmpHeaderSane(const std::vector<uint8_t>& bytes) {
  TBytesStream s(bytes.data(), bytes.size());
  // The file header takes 14 bytes; the information header after it starts with its own size.
  s.Seek(14);
  uint32_t headerSize = s.ReadInt();
  int64_t w, h;
  uint32_t colours = 0;
  // The oldest header form has 16-bit sizes and no palette count, so colours stays 0.
  if (headerSize == 12) {
    w = s.ReadShort();
    h = s.ReadShort();
  } else if (headerSize >= 40 && headerSize <= 124) {
    w = s.ReadSignedInt();
    h = s.ReadSignedInt();
    // 14 + 32: the palette count lies 32 bytes into the information header.
    s.Seek(46);
    colours = s.ReadInt();
  } else {
    return false;
  }
  if (s.ReadFailed()) return false;
  // A negative height marks rows stored from top to bottom. In 64 bits even the lowest 32-bit
  // value can be negated.
  h = h < 0 ? -h : h;
  uint64_t pixels = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  // Run-length coding packs at most a few hundred pixels into two bytes.
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && pixels <= kMaxPixels && pixels <= bytes.size() * 512 &&
         colours <= 256;
}

TPixmapPtr DecodeBmp(const std::vector<uint8_t>& bytes) {
  if (!BmpHeaderSane(bytes)) return nullptr;
  // Reads from the caller's bytes without copying them. The cast to int relies on the size check
  // in LoadPixmap.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  // The 1 makes SDL close rw itself, also when loading fails.
  SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
  if (!loaded) return nullptr;
  // Asked of the loaded surface, because the converted one has an alpha mask whatever the file
  // held.
  bool hasAlpha = loaded->format->Amask != 0;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) return nullptr;
  auto result = TPixmap::Create(argb->w, argb->h, hasAlpha ? TPixelFormat::RGBA32 : TPixelFormat::RGB24);
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    // Rows are found through the pitch, since SDL may pad them beyond four bytes a pixel.
    const auto* row =
        static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * static_cast<size_t>(argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      uint32_t v;
      // ARGB8888 is a packed 32-bit value in native byte order, so it is already 0xAARRGGBB.
      std::memcpy(&v, row + static_cast<size_t>(x) * 4, 4);
      result->WritePixel(x, y, v);
    }
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return result;
}

void WriteToStream(png_structp png, png_bytep data, png_size_t count) {
  auto* stream = static_cast<TStream*>(png_get_io_ptr(png));
  // A failed write does not stop libpng; SavePixmapPNG asks the stream at the end.
  stream->WriteBytes(data, static_cast<int64_t>(count));
}
// Needed although empty: given a null callback, libpng may fall back to its own flush, which takes
// the io pointer for a FILE.
void FlushNothing(png_structp) {}
}  // namespace

// The first bytes decide the format, not a file name. Anything that is neither PNG nor BMP gives
// null.
TPixmapPtr LoadPixmap(TStream& stream) {
  std::vector<uint8_t> bytes = ReadAllBytes(stream);
  if (bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0) return DecodePng(bytes);
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M' && bytes.size() <= 0x7FFFFFFF) return DecodeBmp(bytes);
  return nullptr;
}

TPixmapPtr LoadPixmap(const std::string& path) {
  auto stream = TFileStream::Open(path, TFileMode::Read);
  if (!stream) return nullptr;
  return LoadPixmap(*stream);
}

bool SavePixmapPNG(const TPixmap& pixmap, TStream& stream, int compression) {
  if (pixmap.Width() <= 0 || pixmap.Height() <= 0) return false;
  bool alpha = pixmap.Format() == TPixelFormat::RGBA32;
  int channels = alpha ? 4 : 3;
  // Rows prepared before libpng starts, so nothing needs cleaning up after a longjmp.
  std::vector<uint8_t> rows(static_cast<size_t>(pixmap.Width()) * static_cast<size_t>(pixmap.Height()) * channels);
  uint8_t* p = rows.data();
  for (int y = 0; y < pixmap.Height(); ++y)
    for (int x = 0; x < pixmap.Width(); ++x) {
      // ReadPixel keeps this independent of pitch and offset, so a window saves just its own part.
      uint32_t v = pixmap.ReadPixel(x, y);
      *p++ = static_cast<uint8_t>(v >> 16);
      *p++ = static_cast<uint8_t>(v >> 8);
      *p++ = static_cast<uint8_t>(v);
      if (alpha) *p++ = static_cast<uint8_t>(v >> 24);
    }
  std::vector<png_bytep> rowPointers(static_cast<size_t>(pixmap.Height()));
  for (int y = 0; y < pixmap.Height(); ++y)
    rowPointers[static_cast<size_t>(y)] =
        rows.data() + static_cast<size_t>(y) * static_cast<size_t>(pixmap.Width()) * channels;

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &stream, WriteToStream, FlushNothing);
  // zlib levels run from 0 to 9; values outside are pulled to the nearer end.
  png_set_compression_level(png, compression < 0 ? 0 : compression > 9 ? 9 : compression);
  png_set_IHDR(png, info, static_cast<png_uint_32>(pixmap.Width()), static_cast<png_uint_32>(pixmap.Height()), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rowPointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Encoding can finish although the stream lost data, so success also depends on the stream.
  return !stream.WriteFailed();
}

bool SavePixmapPNG(const TPixmap& pixmap, const std::string& path, int compression) {
  // The lambda hands on the encoder's result, so SaveFileAtomically learns of a failed encoding as
  // well.
  return SaveFileAtomically(path, [&](TStream& out) { return SavePixmapPNG(pixmap, out, compression); });
}
