// Colour scales, the palette being converted, palette files, and the game
// palette with which tiles and backdrops are decoded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pictures/indexed_image.h"
#include "platform/stream.h"

// 0xAARRGGBB entries, index i = colour of pixel value i.
using TColorTable = std::vector<uint32_t>;

// --- colour scales: 8-bit 0..255, 6-bit 0..63 (VGA), Duke 0..68 --------------
int SixToEightBit(int v);
int EightToSixBit(int v);
int DukeToSixBit(int v);
int SixBitToDuke(int v);
int EightBitToDuke(int v);
int DukeToEightBit(int v);

struct TVectorRGB {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  bool operator==(const TVectorRGB&) const = default;
};

class TPalette {
 public:
  int32_t ColorCount = 0;
  std::vector<uint32_t> RGB_Colors;  // 0xRRGGBB; also the colour table of exported swatches
  std::vector<TVectorRGB> EightBitVectors;
  std::vector<TVectorRGB> SixBitVectors;
  std::vector<TVectorRGB> Duke2Vectors;

  void Init(int count);
  void LoadColorTable(const TColorTable& table);
};
using TPalettePtr = std::shared_ptr<TPalette>;

TPalettePtr NewPalette();

// --- editing one value ---------------------------------------------------------
enum class TColourScale { EightBit, SixBit, Duke };
enum class TColourChannel { Red, Green, Blue };
int ScaleMaximum(TColourScale scale);  // 255, 63, 68
// 0 for a colour the palette does not have.
int PaletteValue(const TPalette& palette, int index, TColourScale scale, TColourChannel channel);
// Stores a typed value (held to the scale's range, so no scale gets a value
// the game or a VGA card cannot take) on one scale and derives that
// channel's other two scales from it; the colour's RGB_Colors entry follows
// the 8-bit vector. False when the palette has no such colour.
bool SetPaletteValue(TPalette& palette, int index, TColourScale scale, TColourChannel channel, int value);

// --- palette files -----------------------------------------------------------
// RIFF: "RIFF" and a size field equal to the file size minus 8.
bool IsRIFFPaletteFile(const std::string& path);
bool IsRIFFPaletteFile(TStream& stream);  // from its start, left there
// The import rules in their order (indexed picture, RIFF, ACT, game palette,
// VGA picture). Null when no rule reads the file. A stream is read from
// its start.
TPalettePtr ReadPaletteFile(const std::string& path);
TPalettePtr ReadPaletteFile(TStream& stream);

enum class TPaletteFormat { Duke, ACT, RIFF, BMP, PNG, GIF };
struct TPaletteFormatInfo {
  TPaletteFormat format;
  const char* name;       // as the export choice shows it
  const char* extension;  // upper case
  const char* cliName;    // --format value
};
const std::vector<TPaletteFormatInfo>& PaletteFormats();

// The bytes of the three palette formats (not the swatch pictures).
std::vector<uint8_t> EncodeDukePalette(const TPalette& palette);
std::vector<uint8_t> EncodeACTPalette(const TPalette& palette);
std::vector<uint8_t> EncodeRIFFPalette(const TPalette& palette);
// 128 pixels wide, an 8x8 block per colour, 16 a row; the table is RGB_Colors.
TIndexedImagePtr PaletteSwatch(const TPalette& palette);
// False, and nothing written, for a palette without colours.
bool WritePaletteSwatch(const TPalette& palette, TPaletteFormat format, const std::string& path);
// A swatch picture needs at least one colour.
bool IsSwatchFormat(TPaletteFormat format);
inline constexpr const char* kNoColoursMessage = "The palette has no colors: a picture of it would be empty.";
bool WritePaletteSwatch(const TPalette& palette, TPaletteFormat format, TStream& out);
// Writes the palette in the format; false when the file cannot be written.
bool WritePaletteFile(const TPalette& palette, TPaletteFormat format, const std::string& path);
// The same bytes to a stream (memory, say); false when writing fails.
bool WritePaletteFile(const TPalette& palette, TPaletteFormat format, TStream& out);

// --- the game palette (program-wide) ------------------------------------------
const TColorTable& DefaultGamePalette();
void SetGamePalette(const TColorTable& table);
TColorTable GetGamePalette();
void ResetGamePalette();
// 16 Duke-scale colours from the stream's position (fewer when it runs short);
// empty when the file cannot be opened.
TColorTable LoadPaletteFile(TStream& stream);
TColorTable LoadPaletteFile(const std::string& path);

// The 2K-entry sprite palette for sprite n (-1: actor images, masked tiles).
TColorTable SpritePalette(int n);
