#include "pictures/picture_file.h"

#include <algorithm>

#include "base/report.h"
#include "base/text_util.h"
#include "pictures/bmp_file.h"
#include "pictures/gif_file.h"
#include "pictures/png_file.h"
#include "platform/files.h"

namespace {
// The stream's first count bytes (fewer when it is shorter); it is left at
// its start.
std::vector<uint8_t> FirstBytes(TStream& stream, int count) {
  stream.Seek(0);
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  bytes.resize(static_cast<size_t>(std::max<int64_t>(stream.Read(bytes.data(), count), 0)));
  stream.Seek(0);
  return bytes;
}

uint32_t LE32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

// A probe of a named file; false when it cannot be opened.
bool ProbeFile(const std::string& path, bool (*probe)(TStream&)) {
  auto file = TFileStream::Open(path, TFileMode::Read);
  if (!file) return false;
  const bool yes = probe(*file);
  file->Close();
  return yes;
}
}  // namespace

bool IsPNGFile(TStream& stream) {
  static const std::vector<uint8_t> kSignature = {137, 80, 78, 71, 13, 10, 26, 10};
  return FirstBytes(stream, 8) == kSignature;
}

bool IsBMPFile(TStream& stream) {
  const std::vector<uint8_t> b = FirstBytes(stream, 18);
  if (b.size() < 18 || b[0] != 'B' || b[1] != 'M') return false;
  const uint32_t headerSize = LE32(b, 14);
  const bool known = headerSize == 12 || headerSize == 40 || headerSize == 52 || headerSize == 56 ||
                     headerSize == 108 || headerSize == 124;
  return LE32(b, 6) == 0 && LE32(b, 10) < stream.Size() && known;
}

bool IsGIFFile(TStream& stream) {
  const std::vector<uint8_t> b = FirstBytes(stream, 6);
  if (b.size() < 6) return false;
  const std::string sig(b.begin(), b.end());
  return sig == "GIF87a" || sig == "GIF89a";
}

bool IsPNGFile(const std::string& path) { return ProbeFile(path, IsPNGFile); }
bool IsBMPFile(const std::string& path) { return ProbeFile(path, IsBMPFile); }
bool IsGIFFile(const std::string& path) { return ProbeFile(path, IsGIFFile); }

TIndexedImagePtr LoadIndexedPicture(TStream& stream, int gifFrame) {
  if (IsPNGFile(stream)) return LoadIndexedPNG(stream);
  if (IsBMPFile(stream)) return LoadIndexedBMP(stream);
  if (IsGIFFile(stream)) return LoadIndexedGIF(stream, gifFrame);
  return nullptr;
}

TIndexedImagePtr LoadIndexedPicture(const std::string& path, int gifFrame) {
  auto file = TFileStream::Open(path, TFileMode::Read);
  if (!file) return nullptr;
  TIndexedImagePtr image = LoadIndexedPicture(*file, gifFrame);
  file->Close();
  return image;
}

TPicture ReadPictureFile(const std::string& path, int gifFrame, int keepFrames) {
  TPicture picture;
  auto file = FileType(path) == TFileType::File ? TFileStream::Open(path, TFileMode::Read) : nullptr;
  if (!file) {
    picture.problem = kCannotOpenPicture;
    return picture;
  }
  uint8_t head[8] = {};
  const int64_t got = file->Read(head, 8);
  file->Seek(0);
  static const uint8_t kPNG[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (got == 8 && std::equal(head, head + 8, kPNG))
    picture = ReadPNGPicture(*file);
  else if (got >= 2 && head[0] == 'B' && head[1] == 'M')
    picture = ReadBMPPicture(*file);
  else if (got >= 6 && std::string(head, head + 3) == "GIF")
    picture = ReadGIFPicture(*file, gifFrame, keepFrames);
  else
    picture.problem = kNotAPictureFile;
  file->Close();
  return picture;
}

std::string PictureProblemMessage(const std::string& path, const TPicture& picture) {
  return "ERROR: " + StripDir(path) + " " + (picture.problem.empty() ? "cannot be read" : picture.problem);
}

bool IsPictureExtension(const std::string& ext) {
  const std::string upper = UpperCase(ext);
  return upper == "PNG" || upper == "BMP" || upper == "GIF";
}

namespace {
int FewestBMPBits(const TIndexedImage& image) {
  // 2 entries need 1 bit, 3 to 16 need 4, and 17 or more get 8.
  const size_t colours = image.fColorTable.size();
  return colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
}

bool TableHasAlpha(const TIndexedImage& image) {
  // One entry that is not fully opaque is enough; an empty table has none.
  for (uint32_t c : image.fColorTable)
    if ((c >> 24) != 0xFF) return true;
  return false;
}
}  // namespace

bool SaveIndexedPicture(const TIndexedImagePtr& image, const std::string& path, const TPictureSaveOptions& options) {
  const std::string ext = ExtractExt(path);
  const std::string upper = UpperCase(ext);
  // The null test guards only the table lookup; a null image still reaches the writer, which
  // returns false for it.
  if (upper == "PNG")
    return SaveIndexedPNG(image, path,
                          options.pngAlpha == TPictureSaveOptions::TAlpha::Always || (image && TableHasAlpha(*image)));
  if (upper == "BMP")
    return SaveIndexedBMP(image, path, options.bmpBits > 0 || !image ? options.bmpBits : FewestBMPBits(*image), true);
  if (upper == "GIF") return SaveIndexedGIF(image, path, true);
  // The callers pass any name the user typed; only here is it known to fit no writer.
  ReportMessage("Wrong extension: " + ext, true);
  return false;
}
