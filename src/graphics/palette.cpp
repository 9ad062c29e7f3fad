#include "graphics/palette.h"

#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "base/settings.h"
#include "base/text_util.h"
#include "gamedata/game_files.h"
#include "graphics/planar.h"
#include "pictures/bmp_file.h"
#include "pictures/gif_file.h"
#include "pictures/picture_file.h"
#include "pictures/png_file.h"
#include "platform/files.h"

// --- colour scales -----------------------------------------------------------

int SixToEightBit(int v) {
  // The top two bits are repeated at the bottom so that the scale reaches both ends: 63 gives 252
  // | 3 = 255, 32 gives 128 | 2 = 130 and 0 stays 0.
  int x = (v * 4) & 0xFF;
  return x | (x >> 6);
}

// Divides by four, then steps to a neighbour when the result converts back more than 2 away. 63
// starts at 15, which means 60, and goes up to 16, which means 65; 192 starts at 48, which means
// 195, and goes down to 47, which means 190. A value made by SixToEightBit returns to where it
// began.
int EightToSixBit(int v) {
  int q = v / 4;
  if (v - SixToEightBit(q) > 2) return q + 1;
  if (SixToEightBit(q) - v > 2) return q - 1;
  return q;
}

// Maps 0 to 68 onto 0 to 63, so some neighbours share a result: 0 and 1 both give 0, 16 and 17
// both give 15, and 68 gives 67 - 4 = 63.
int DukeToSixBit(int v) {
  if (v == 0) return 0;
  int b = v - 1;
  return b - b / 16;
}

// Picks for each six-bit value a Duke value that DukeToSixBit turns back into it: 14 gives 15, 15
// gives 17, 31 gives 32 + 2 = 34 and 63 gives 64 + 4 = 68. The other direction is not exact, as 16
// becomes 15 and then 17.
int SixBitToDuke(int v) {
  if (v < 15) return v + 1;
  if (v <= 30) return v + 2;
  return v + 1 + (v - 1) / 15;
}

int EightBitToDuke(int v) { return SixBitToDuke(EightToSixBit(v)); }
int DukeToEightBit(int v) { return SixToEightBit(DukeToSixBit(v)); }

// --- TPalette ----------------------------------------------------------------

namespace {

uint8_t B(int v) { return static_cast<uint8_t>(v); }

TVectorRGB Map(const TVectorRGB& c, int (*f)(int)) { return {B(f(c.Red)), B(f(c.Green)), B(f(c.Blue))}; }

uint32_t RGBOf(const TVectorRGB& c) {
  return (static_cast<uint32_t>(c.Red) << 16) | (static_cast<uint32_t>(c.Green) << 8) | c.Blue;
}

// The scale a colour was read in keeps the values read; the others follow.
void SetFromEightBit(TPalette& p, int i, TVectorRGB c) {
  p.EightBitVectors[i] = c;
  p.SixBitVectors[i] = Map(c, EightToSixBit);
  p.Duke2Vectors[i] = Map(p.SixBitVectors[i], SixBitToDuke);
  p.RGB_Colors[i] = RGBOf(c);
}

void SetFromDuke(TPalette& p, int i, TVectorRGB c) {
  p.Duke2Vectors[i] = c;
  // Each step needs the one before: six-bit comes from the Duke value, eight-bit from six-bit and
  // the packed colour from eight-bit.
  p.SixBitVectors[i] = Map(c, DukeToSixBit);
  p.EightBitVectors[i] = Map(p.SixBitVectors[i], SixToEightBit);
  p.RGB_Colors[i] = RGBOf(p.EightBitVectors[i]);
}

void SetFromSixBit(TPalette& p, int i, TVectorRGB c) {
  p.SixBitVectors[i] = c;
  p.Duke2Vectors[i] = Map(c, SixBitToDuke);
  p.EightBitVectors[i] = Map(c, SixToEightBit);
  p.RGB_Colors[i] = RGBOf(p.EightBitVectors[i]);
}

TVectorRGB ReadVector(TStream& s) {
  TVectorRGB c;
  c.Red = s.ReadByte();
  c.Green = s.ReadByte();
  c.Blue = s.ReadByte();
  return c;
}

}  // namespace

void TPalette::Init(int count) {
  // The four arrays are sized to the clamped count, so index checks elsewhere can test ColorCount
  // alone.
  ColorCount = std::clamp(count, 0, 256);
  RGB_Colors.assign(ColorCount, 0);
  EightBitVectors.assign(ColorCount, TVectorRGB{});
  SixBitVectors.assign(ColorCount, TVectorRGB{});
  Duke2Vectors.assign(ColorCount, TVectorRGB{});
}

void TPalette::LoadColorTable(const TColorTable& table) {
  if (table.empty()) return;
  Init(static_cast<int>(std::min<size_t>(table.size(), 256)));
  for (int i = 0; i < ColorCount; ++i) {
    uint32_t c = table[i];
    SetFromEightBit(*this, i, {B((c >> 16) & 0xFF), B((c >> 8) & 0xFF), B(c & 0xFF)});
    RGB_Colors[i] = c;  // kept as the table holds it, alpha byte included
  }
}

TPalettePtr NewPalette() {
  auto p = std::make_shared<TPalette>();
  p->LoadColorTable(DefaultGamePalette());
  return p;
}

// --- editing one value ---------------------------------------------------------

namespace {
uint8_t& Channel(TVectorRGB& c, TColourChannel channel) {
  return channel == TColourChannel::Red ? c.Red : channel == TColourChannel::Green ? c.Green : c.Blue;
}
}  // namespace

int ScaleMaximum(TColourScale scale) {
  // 68 is what SixBitToDuke gives for 63, the top of the six-bit scale.
  return scale == TColourScale::EightBit ? 255 : scale == TColourScale::SixBit ? 63 : 68;
}

int PaletteValue(const TPalette& palette, int index, TColourScale scale, TColourChannel channel) {
  if (index < 0 || index >= palette.ColorCount) return 0;
  TVectorRGB c = scale == TColourScale::EightBit ? palette.EightBitVectors[index]
                 : scale == TColourScale::SixBit ? palette.SixBitVectors[index]
                                                 : palette.Duke2Vectors[index];
  return Channel(c, channel);
}

// Clamps the value to its scale, derives the other two and changes one channel in all three
// arrays. Six-bit 40 becomes 160 | 2 = 162 in eight bits and 41 + 39 / 15 = 43 on the Duke scale.
// The clamped value is stored in its own scale as it is, not recomputed from the others.
bool SetPaletteValue(TPalette& p, int index, TColourScale scale, TColourChannel channel, int value) {
  if (index < 0 || index >= p.ColorCount) return false;
  int v = std::clamp(value, 0, ScaleMaximum(scale));
  int eight = 0, six = 0, duke = 0;
  switch (scale) {
    case TColourScale::EightBit:
      eight = v, six = EightToSixBit(v), duke = EightBitToDuke(v);
      break;
    case TColourScale::SixBit:
      six = v, eight = SixToEightBit(v), duke = SixBitToDuke(v);
      break;
    case TColourScale::Duke:
      duke = v, six = DukeToSixBit(v), eight = DukeToEightBit(v);
      break;
  }
  Channel(p.EightBitVectors[index], channel) = B(eight);
  Channel(p.SixBitVectors[index], channel) = B(six);
  Channel(p.Duke2Vectors[index], channel) = B(duke);
  // Rebuilt from all three channels; the alpha byte becomes 0, whatever it held before.
  p.RGB_Colors[index] = RGBOf(p.EightBitVectors[index]);
  return true;
}

// --- palette files -----------------------------------------------------------

bool IsRIFFPaletteFile(TStream& s) {
  const int64_t size = s.Size();
  s.Seek(0);
  const bool riff = size >= 8 && s.ReadString(4) == "RIFF" && static_cast<int64_t>(s.ReadInt()) == size - 8;
  s.Seek(0);
  return riff;
}

bool IsRIFFPaletteFile(const std::string& path) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  return s && IsRIFFPaletteFile(*s);
}

namespace {

TPalettePtr ReadRIFFPalette(TStream& s) {
  if (s.ReadString(4) != "RIFF") return nullptr;
  s.ReadInt();
  // The form type and the first chunk's name are read as one string, so a file with another chunk
  // ahead of the colours is refused.
  std::string form = s.ReadString(8);
  if (form != "PAL data") return nullptr;
  s.ReadInt();  // chunk size
  s.ReadByte();
  s.ReadByte();  // version
  int count = s.ReadShort();
  // Checked before storage is made: each colour takes four bytes. Init then caps the count at 256,
  // and the loop follows ColorCount, not count.
  if (s.ReadFailed() || static_cast<int64_t>(count) * 4 > s.Remaining()) return nullptr;
  auto p = std::make_shared<TPalette>();
  p->Init(count);
  for (int i = 0; i < p->ColorCount; ++i) {
    TVectorRGB c = ReadVector(s);
    s.ReadByte();  // flags
    SetFromEightBit(*p, i, c);
  }
  return s.ReadFailed() ? nullptr : p;
}

TPalettePtr ReadACTPalette(TStream& s, int64_t size) {
  int count = 256;
  if (size == 772) {
    s.Seek(768);
    // The longer form has a big-endian colour count behind its 256 colours; it is read first, then
    // the stream goes back to the start.
    count = std::min<int>(s.ReadShortBE(), 256);
    s.Seek(0);
  }
  auto p = std::make_shared<TPalette>();
  p->Init(count);
  for (int i = 0; i < p->ColorCount; ++i) SetFromEightBit(*p, i, ReadVector(s));
  return s.ReadFailed() ? nullptr : p;
}

TPalettePtr ReadDukePalette(TStream& s, int64_t size) {
  if (size == kFullScreenPictureSize) s.Seek(kBackdropPictureSize);
  auto p = std::make_shared<TPalette>();
  p->Init(16);
  for (int i = 0; i < 16; ++i) SetFromDuke(*p, i, ReadVector(s));
  return s.ReadFailed() ? nullptr : p;
}

TPalettePtr ReadVGAPalette(TStream& s) {
  auto p = std::make_shared<TPalette>();
  p->Init(256);
  for (int i = 0; i < 256; ++i) SetFromSixBit(*p, i, ReadVector(s));
  return s.ReadFailed() ? nullptr : p;
}

}  // namespace

TPalettePtr ReadPaletteFile(TStream& s) {
  if (IsBMPFile(s) || IsPNGFile(s) || IsGIFFile(s)) {
    // A GIF's first frame's; its pixels are not needed.
    TColorTable table;
    if (IsGIFFile(s)) {
      if (!ReadGIFColours(s, table)) return nullptr;
    } else {
      TIndexedImagePtr image = LoadIndexedPicture(s);
      if (!image) return nullptr;
      table = image->fColorTable;
    }
    auto p = std::make_shared<TPalette>();
    p->LoadColorTable(table);
    return p;
  }
  const int64_t size = s.Size();
  if (IsRIFFPaletteFile(s)) return ReadRIFFPalette(s);
  if (size == 768) {
    // Every value at most 63 is far more often a raw VGA palette (as the
    // game and DOS tools keep them) than an ACT file of near-black colours.
    std::vector<uint8_t> bytes = s.ReadVector(768);
    s.Seek(0);
    const bool sixBit = std::all_of(bytes.begin(), bytes.end(), [](uint8_t v) { return v <= 63; });
    LogLine(sixBit ? "768-byte palette: no value above 63, read as a 6-bit VGA palette"
                   : "768-byte palette: read as an ACT palette (8-bit values)");
    return sixBit ? ReadVGAPalette(s) : ReadACTPalette(s, size);
  }
  if (size == 772) return ReadACTPalette(s, size);
  if (size == 48 || size == kFullScreenPictureSize) return ReadDukePalette(s, size);
  if (size == kVGAPictureSize) return ReadVGAPalette(s);
  return nullptr;
}

TPalettePtr ReadPaletteFile(const std::string& path) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  if (!s) return nullptr;
  return ReadPaletteFile(*s);
}

const std::vector<TPaletteFormatInfo>& PaletteFormats() {
  // Duke and RIFF share the extension PAL, so an extension alone does not select a format.
  static const std::vector<TPaletteFormatInfo> formats = {
      {TPaletteFormat::Duke, "Duke Nukem II Palette", "PAL", "duke"},
      {TPaletteFormat::ACT, "Adobe Photoshop Palette", "ACT", "act"},
      {TPaletteFormat::RIFF, "RIFF Palette", "PAL", "riff"},
      {TPaletteFormat::BMP, "BMP Image", "BMP", "bmp"},
      {TPaletteFormat::PNG, "PNG Image", "PNG", "png"},
      {TPaletteFormat::GIF, "GIF Image", "GIF", "gif"},
  };
  return formats;
}

namespace {
// entries colours of three bytes; those past the palette's count are 0, 0, 0.
// Gathered first and written as one: a write per byte costs more than the rest.
void WriteVectors(TStream& out, const TPalette& palette, const std::vector<TVectorRGB>& vectors, int entries) {
  std::vector<uint8_t> bytes;
  bytes.reserve(3 * static_cast<size_t>(std::max(entries, 0)));
  for (int i = 0; i < entries; ++i) {
    TVectorRGB c = i < palette.ColorCount ? vectors[i] : TVectorRGB{};
    bytes.insert(bytes.end(), {c.Red, c.Green, c.Blue});
  }
  out.WriteVector(bytes);
}
}  // namespace

std::vector<uint8_t> EncodeDukePalette(const TPalette& palette) {
  TBytesStream out;
  // Always 48 bytes: shorter palettes are filled up with 0 and colours past the sixteenth are
  // dropped.
  WriteVectors(out, palette, palette.Duke2Vectors, 16);
  return out.Bytes();
}

std::vector<uint8_t> EncodeACTPalette(const TPalette& palette) {
  TBytesStream out;
  // The colour area is always 256 entries long, so the real number goes behind it, for 772 bytes
  // in all; ReadACTPalette finds it at offset 768.
  WriteVectors(out, palette, palette.EightBitVectors, 256);
  out.WriteShortBE(static_cast<uint16_t>(palette.ColorCount));
  out.WriteShortBE(0xFFFF);
  return out.Bytes();
}

std::vector<uint8_t> EncodeRIFFPalette(const TPalette& palette) {
  TBytesStream out;
  uint32_t n = static_cast<uint32_t>(palette.ColorCount);
  out.WriteString("RIFF");
  out.WriteInt(n * 4 + 16);
  out.WriteString("PAL data");
  out.WriteInt(n * 4 + 4);
  out.WriteByte(0);
  out.WriteByte(3);
  out.WriteShort(static_cast<uint16_t>(n));
  std::vector<uint8_t>& bytes = out.Bytes();
  for (int i = 0; i < palette.ColorCount; ++i) {
    const TVectorRGB& c = palette.EightBitVectors[i];
    bytes.insert(bytes.end(), {c.Red, c.Green, c.Blue, 0});  // flags 0
  }
  return bytes;
}

namespace {
bool WriteBytesFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return SaveFileAtomically(path, [&](TStream& s) {
    s.WriteVector(bytes);
    return true;
  });
}
}  // namespace

TIndexedImagePtr PaletteSwatch(const TPalette& palette) {
  auto image = std::make_shared<TIndexedImage>();
  image->fWidth = 128;
  image->fHeight = ((palette.ColorCount + 15) / 16) * 8;
  image->fColorTable = palette.RGB_Colors;
  image->fPixels.assign(static_cast<size_t>(image->fWidth) * image->fHeight, 0);
  // Each band of 16 colours is one row of 8-pixel runs, repeated 8 times.
  for (int band = 0; band * 16 < palette.ColorCount; ++band) {
    uint8_t* first = image->fPixels.data() + static_cast<size_t>(band) * 8 * 128;
    for (int k = band * 16; k < std::min(band * 16 + 16, palette.ColorCount); ++k)
      std::memset(first + (k % 16) * 8, k, 8);
    for (int y = 1; y < 8; ++y) std::memcpy(first + y * 128, first, 128);
  }
  return image;
}

bool WritePaletteSwatch(const TPalette& palette, TPaletteFormat format, TStream& out) {
  // A picture of no rows is one no reader opens.
  if (palette.ColorCount <= 0) return false;
  TIndexedImagePtr image = PaletteSwatch(palette);
  switch (format) {
    case TPaletteFormat::BMP: {
      int bits = palette.ColorCount > 16 ? 8 : palette.ColorCount > 2 ? 4 : 1;
      return SaveIndexedBMP(*image, out, bits, true);
    }
    case TPaletteFormat::PNG:
      return SaveIndexedPNG(*image, out, false);
    case TPaletteFormat::GIF:
      return SaveIndexedGIF(*image, out, true);
    default:
      return false;
  }
}

bool IsSwatchFormat(TPaletteFormat format) {
  return format == TPaletteFormat::BMP || format == TPaletteFormat::PNG || format == TPaletteFormat::GIF;
}

bool WritePaletteSwatch(const TPalette& palette, TPaletteFormat format, const std::string& path) {
  if (!IsSwatchFormat(format) || palette.ColorCount <= 0) return false;
  return SaveFileAtomically(path, [&](TStream& s) { return WritePaletteSwatch(palette, format, s); });
}

bool WritePaletteFile(const TPalette& palette, TPaletteFormat format, TStream& out) {
  switch (format) {
    case TPaletteFormat::Duke:
      out.WriteVector(EncodeDukePalette(palette));
      return !out.WriteFailed();
    case TPaletteFormat::ACT:
      out.WriteVector(EncodeACTPalette(palette));
      return !out.WriteFailed();
    case TPaletteFormat::RIFF:
      out.WriteVector(EncodeRIFFPalette(palette));
      return !out.WriteFailed();
    default:
      return WritePaletteSwatch(palette, format, out);
  }
}

bool WritePaletteFile(const TPalette& palette, TPaletteFormat format, const std::string& path) {
  switch (format) {
    case TPaletteFormat::Duke:
      return WriteBytesFile(path, EncodeDukePalette(palette));
    case TPaletteFormat::ACT:
      return WriteBytesFile(path, EncodeACTPalette(palette));
    case TPaletteFormat::RIFF:
      return WriteBytesFile(path, EncodeRIFFPalette(palette));
    default:
      return WritePaletteSwatch(palette, format, path);
  }
}

// --- the game palette ----------------------------------------------------------

namespace {
struct TGamePaletteState {
  TColorTable table = DefaultGamePalette();
};
TGamePaletteState& GamePaletteState() {
  // Created on first use, so other static objects can ask for the palette during start-up without
  // depending on the order of initialisation.
  static TGamePaletteState s;
  return s;
}
}  // namespace

const TColorTable& DefaultGamePalette() {
  static const TColorTable table = {
      0xFF000000, 0xFF3C3C3C, 0xFF797979, 0xFFB6B6B6, 0xFF790000, 0xFFB60000, 0xFFF3693C, 0xFFF3F300,
      0xFF003C00, 0xFF000079, 0xFF0000B6, 0xFF0000F3, 0xFF007900, 0xFF00B600, 0xFF793C00, 0xFFF3F3F3,
  };
  return table;
}

void SetGamePalette(const TColorTable& table) { GamePaletteState().table = table; }
TColorTable GetGamePalette() { return GamePaletteState().table; }
void ResetGamePalette() { SetGamePalette(DefaultGamePalette()); }

TColorTable LoadPaletteFile(TStream& stream) {
  TColorTable table;
  // Reads from the current position and stops before an incomplete colour, so a short stream gives
  // fewer than 16 entries: 10 bytes give 3.
  for (int i = 0; i < 16 && stream.Remaining() >= 3; ++i) {
    TVectorRGB c = ReadVector(stream);
    table.push_back(0xFF000000u | (static_cast<uint32_t>(DukeToEightBit(c.Red)) << 16) |
                    (static_cast<uint32_t>(DukeToEightBit(c.Green)) << 8) |
                    static_cast<uint32_t>(DukeToEightBit(c.Blue)));
  }
  return table;
}

TColorTable LoadPaletteFile(const std::string& path) {
  auto s = TFileStream::Open(path, TFileMode::Read);
  if (!s) return {};
  return LoadPaletteFile(*s);
}

namespace {

const TColorTable& EndPalette() {
  static const TColorTable table = {
      0xFF000000, 0xFF690000, 0xFF750000, 0xFF7D0000, 0xFF8A0000, 0xFF960000, 0xFFA20000, 0xFFAE0000,
      0xFFBA0000, 0xFFCB0000, 0xFFD30000, 0xFFDF0000, 0xFFEB0000, 0xFFF70000, 0xFF000000, 0xFFE70000,
  };
  return table;
}

// 16 Duke-scale colours from a game file; a full-screen picture keeps them
// behind its 32000 bytes of planes.
TColorTable GameFilePalette(const std::string& name) {
  std::unique_ptr<TStream> file = OpenGameFile(name);
  // An empty table makes SpritePalette keep its default colours.
  if (!file) return {};
  if (file->Size() == kFullScreenPictureSize) file->Seek(kBackdropPictureSize);
  TColorTable table = LoadPaletteFile(*file);
  file->Close();
  return table;
}

// Transparent pixels of sprites show tinted towards this colour.
constexpr uint32_t kSpriteTint = 0x61569D;

}  // namespace

TColorTable SpritePalette(int n) {
  TColorTable colors = DefaultGamePalette();
  std::string value = Settings().GetIniValue("SPRITE PALETTES", std::to_string(n), "");
  if (!value.empty()) {
    // A reserved word, in upper or lower case, that selects the built-in table; other values are
    // taken as the name of a game file.
    if (UpperCase(value) == "*ENDPAL*") {
      colors = EndPalette();
    } else {
      // A short file replaces only the colours it holds, so the table keeps
      // the 16 entries that index bit 4 relies on.
      TColorTable read = GameFilePalette(value);
      std::copy(read.begin(), read.end(), colors.begin());
    }
  }
  // Comes after the settings, so it overrides them for this number. With two colours the
  // transparent half starts at index 2, not 16.
  if (n == 29) colors = {0xFF000000, 0xFFFFFFFF};

  size_t k = colors.size();
  TColorTable table = colors;
  // Appends one transparent twin per colour, so index i + k belongs to colour i. Each channel is
  // averaged with the tint: 0x3C3C3C gives (0x3C + 0x61) / 2 = 0x4E for red, and 0x4E496C in all.
  // The first twin takes the tint itself.
  for (size_t i = 0; i < k; ++i) {
    uint32_t c = colors[i], mixed = 0;
    for (int shift : {16, 8, 0}) mixed |= ((((c >> shift) & 0xFF) + ((kSpriteTint >> shift) & 0xFF)) / 2) << shift;
    table.push_back(i == 0 ? kSpriteTint : mixed);  // alpha 0: transparent
  }
  return table;
}
