#include "sound/voc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "platform/files.h"

namespace {

constexpr char kVocSignature[20] = {'C', 'r', 'e', 'a', 't', 'i', 'v', 'e', ' ', 'V',
                                    'o', 'i', 'c', 'e', ' ', 'F', 'i', 'l', 'e', 0x1A};
constexpr int kVocHeaderSize = 26;
constexpr int kVocVersion = 0x010A;
constexpr int kMaxBlockSize = 0xFFFFFF;  // 24-bit size field
// Silence blocks expand 5 bytes into up to 65536 frames (of up to 4 bytes
// when they join 16-bit stereo blocks); a file of nothing else must not make
// the reader allocate without bound. 2^24 frames are over six minutes at
// 44100 Hz.
constexpr int64_t kMaxFrames = int64_t{1} << 24;

// Creative ADPCM: step and scale-adjust tables, indexed by scale + code.
struct TAdpcmTables {
  // Four scale rows of 16 codes each. The adjustments are added modulo 256, so 240 stands for -16,
  // one row down, and 16 for one row up.
  int step4[64], adjust4[64];
};

const TAdpcmTables& Tables4() {
  static const TAdpcmTables t = [] {
    TAdpcmTables r{};
    // The first row has no 240 and the last no 16, so the scale stays within 0..48.
    const int rowAdjust[4][8] = {{0, 0, 0, 0, 0, 16, 16, 16},
                                 {240, 0, 0, 0, 0, 16, 16, 16},
                                 {240, 0, 0, 0, 0, 16, 16, 16},
                                 {240, 0, 0, 0, 0, 0, 0, 0}};
    for (int s = 0; s < 4; ++s)
      for (int x = 0; x < 16; ++x) {
        int m = x & 7;
        // Above row 0 the steps are odd multiples that double from row to row: row 2 with m = 3
        // gives 7 x 2 = 14. Bit 3 of the code is the sign.
        int magnitude = s == 0 ? m : (2 * m + 1) * (1 << (s - 1));
        r.step4[s * 16 + x] = x >= 8 ? -magnitude : magnitude;
        r.adjust4[s * 16 + x] = rowAdjust[s][x & 7];
      }
    return r;
  }();
  return t;
}

constexpr int kStep26[40] = {0,  1,  2,   3,   0, -1, -2, -3, 1,  3,   5,   7,   -1, -3, -5, -7, 2,  6,   10,  14,
                             -2, -6, -10, -14, 4, 12, 20, 28, -4, -12, -20, -28, 5,  15, 25, 35, -5, -15, -25, -35};
// Rows of eight codes, so 8 moves one row up and 248 one row down, modulo 256.
constexpr int kAdjust26[40] = {0,   0, 0, 8, 0,   0, 0, 8, 248, 0, 0, 8, 248, 0, 0, 8, 248, 0, 0, 8,
                               248, 0, 0, 8, 248, 0, 0, 8, 248, 0, 0, 8, 248, 0, 0, 0, 248, 0, 0, 0};
// The entry before 48 is 6, as the hardware's table has it.
constexpr int kStep2[24] = {0, 1, 0, -1, 1, 3, -1, -3, 2, 6, -2, -6, 4, 12, -4, -12, 8, 24, -8, -24, 6, 48, -16, -48};
// Rows of four codes: 4 moves one row up and 252 one row down.
constexpr int kAdjust2[24] = {0,   4, 0,   4, 252, 4, 252, 4, 252, 4, 252, 4,
                              252, 4, 252, 4, 252, 4, 252, 4, 252, 0, 252, 0};

// Decodes codec 1..3 data (first byte the reference) into out, which has
// room for (size - 1) x (codec + 1) frames.
void DecodeAdpcm(int codec, const std::vector<uint8_t>& data, uint8_t* out) {
  const int* step;
  const int* adjust;
  int size, shiftOut, shiftOn;
  // Codec 1 holds two 4-bit codes in a byte and codec 3 four 2-bit codes. Codec 2 holds three
  // codes of 3, 3 and 2 bits; the last is still taken with a shift of 5, so its low bit is 0.
  switch (codec) {
    case 1:
      step = Tables4().step4, adjust = Tables4().adjust4, size = 64, shiftOut = 4, shiftOn = 4;
      break;
    case 2:
      step = kStep26, adjust = kAdjust26, size = 40, shiftOut = 5, shiftOn = 3;
      break;
    default:
      step = kStep2, adjust = kAdjust2, size = 24, shiftOut = 6, shiftOn = 2;
      break;
  }
  const int perByte = codec + 1;
  // The reference byte seeds the prediction and is not output itself. The data must hold at least
  // this byte, which the caller checks.
  int reference = data[0];
  int scale = 0;
  for (size_t i = 1; i < data.size(); ++i) {
    int b = data[i];
    for (int k = 0; k < perByte; ++k) {
      const int code = b >> shiftOut;
      b = (b << shiftOn) & 0xFF;
      const int index = std::clamp(scale + code, 0, size - 1);
      reference = std::clamp(reference + step[index], 0, 255);
      // The mask turns the large adjustments into steps down: 16 + 240 = 256 becomes 0.
      scale = (scale + adjust[index]) & 0xFF;
      *out++ = static_cast<uint8_t>(reference);
    }
  }
}

// A time constant of 0..255 keeps the divisor within 256..1, so the rates run from 3906 to 1000000
// Hz.
int RateFromTimeConstant(int tc) { return 1000000 / (256 - tc); }

// G.711 companding, as VOC blocks of codec 6 (A-law) and 7 (u-law) hold it.
int DecodeALaw(uint8_t byte) {
  const int a = byte ^ 0x55;
  const int exponent = (a >> 4) & 7, mantissa = a & 0x0F;
  const int magnitude = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
  return a & 0x80 ? magnitude : -magnitude;
}

int DecodeMuLaw(uint8_t byte) {
  const int u = ~byte & 0xFF;
  const int exponent = (u >> 4) & 7, mantissa = u & 0x0F;
  const int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
  return u & 0x80 ? -magnitude : magnitude;
}

// Whether the 8 bytes (and terminator) after a block's stated end are the
// rest of its data, as sox writes them, rather than a block of their own.
bool SoxShortBlock(TStream& stream, int64_t end, int64_t size) {
  const int64_t after = size - end;
  if (after != 8 && after != 9) return false;
  const int64_t at = stream.Pos();
  stream.Seek(end);
  uint8_t rest[9] = {};
  const bool read = stream.ReadBytes(rest, after);
  stream.Seek(at);
  stream.ClearReadFailed();
  if (!read || (after == 9 && rest[8] != 0)) return false;
  // A block of its own fills them exactly, with or without the terminator.
  const int64_t whole = 4 + (rest[1] | (rest[2] << 8) | (rest[3] << 16));
  const bool block = rest[0] >= 1 && rest[0] <= 9 && (whole == after || (whole + 1 == after && rest[after - 1] == 0));
  return !block;
}

// One block's sound, in the format its header gives.
struct TPiece {
  int format = SF_MONO8;
  std::vector<uint8_t> bytes;
};

// What a sound block's header says of its data.
struct TBlockSound {
  int rate = 0, bits = 8, channels = 1, codec = 0;
};

// Decodes a block's data into a piece; false when this reader does not
// know the block's form (then nothing is read).
bool DecodeBlock(const TBlockSound& b, const std::vector<uint8_t>& data, TPiece& piece) {
  const bool stereo = b.channels == 2;
  if (b.channels != 1 && !stereo) return false;
  const size_t frameBytes = b.channels * static_cast<size_t>(b.bits == 16 && b.codec != 6 && b.codec != 7 ? 2 : 1);
  const size_t whole = data.size() / frameBytes * frameBytes;  // a cut last frame is dropped
  if ((b.codec == 0 && b.bits == 8) || (b.codec >= 1 && b.codec <= 3)) {
    if (b.codec == 0) {
      piece.format = stereo ? SF_STEREO8 : SF_MONO8;
      piece.bytes.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(whole));
      return true;
    }
    if (stereo) return false;  // Creative's ADPCM is mono only
    piece.format = SF_MONO8;
    piece.bytes.resize((data.size() - 1) * static_cast<size_t>(b.codec + 1));
    DecodeAdpcm(b.codec, data, piece.bytes.data());
    return true;
  }
  if ((b.codec == 4 || b.codec == 0) && b.bits == 16) {
    piece.format = stereo ? SF_STEREO16LE : SF_MONO16LE;
    piece.bytes.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(whole));
    return true;
  }
  if ((b.codec == 6 || b.codec == 7) && b.bits == 8) {
    piece.format = stereo ? SF_STEREO16LE : SF_MONO16LE;
    piece.bytes.reserve(2 * whole);
    for (size_t i = 0; i < whole; ++i) {
      const auto v = static_cast<uint16_t>(b.codec == 6 ? DecodeALaw(data[i]) : DecodeMuLaw(data[i]));
      piece.bytes.push_back(static_cast<uint8_t>(v & 0xFF));
      piece.bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    return true;
  }
  return false;
}

// Frames the data of a block in that form gives, for the bound.
int64_t BlockFrames(const TBlockSound& b, int64_t dataSize) {
  if (b.codec >= 1 && b.codec <= 3) return dataSize >= 1 ? (dataSize - 1) * (b.codec + 1) : 0;
  return dataSize / std::max(1, b.channels);
}

// The blocks as one sample: in the one format they share, or else each in
// the widest of theirs (16-bit when any is, stereo when any is).
TAudioSamplePtr JoinPieces(std::vector<TPiece>& pieces, int hertz) {
  bool sixteen = false, stereo = false, same = true;
  for (const auto& p : pieces) {
    sixteen = sixteen || (p.format != SF_MONO8 && p.format != SF_STEREO8);
    stereo = stereo || p.format == SF_STEREO8 || p.format == SF_STEREO16LE;
    same = same && p.format == pieces.front().format;
  }
  const int format = same ? pieces.front().format
                          : (stereo ? (sixteen ? SF_STEREO16LE : SF_STEREO8) : (sixteen ? SF_MONO16LE : SF_MONO8));
  const int bytesPerFrame = BytesPerFrame(format);
  auto sample = std::make_shared<TAudioSample>();
  sample->format = format;
  sample->hertz = hertz;
  for (auto& p : pieces) {
    if (p.format == format) {
      sample->samples.insert(sample->samples.end(), p.bytes.begin(), p.bytes.end());
      continue;
    }
    TAudioSample part;
    part.format = p.format;
    part.hertz = hertz;
    part.length = static_cast<int>(p.bytes.size() / static_cast<size_t>(BytesPerFrame(p.format)));
    part.samples = std::move(p.bytes);
    auto converted = part.Convert(format);
    if (!converted) return nullptr;
    sample->samples.insert(sample->samples.end(), converted->samples.begin(), converted->samples.end());
  }
  sample->length = static_cast<int>(sample->samples.size() / static_cast<size_t>(bytesPerFrame));
  return sample;
}

}  // namespace

TAudioSamplePtr TVocLoader::LoadAudioSample(TStream& stream) const {
  std::string why;
  return LoadAudioSample(stream, why);
}

TAudioSamplePtr TVocLoader::LoadAudioSample(TStream& stream, std::string& why) const {
  const int64_t start = stream.Pos();
  char signature[20];
  if (!stream.ReadBytes(signature, 20) || std::memcmp(signature, kVocSignature, 20) != 0) return nullptr;
  const int headerSize = stream.ReadShort();
  const int version = stream.ReadShort();
  const int check = stream.ReadShort();
  if (stream.ReadFailed()) {
    why = "the VOC header is cut short";
    return nullptr;
  }
  // Compared as plain integers: a version above 0x1233 has no valid check.
  if (check != 0x1233 - version) {
    why = "the VOC header's check word is wrong";
    return nullptr;
  }
  stream.Seek(start + headerSize);

  std::vector<TPiece> pieces;
  int64_t frames = 0;
  int hertz = 0;  // the joined sample takes the last block's rate
  std::string skipped;
  // An extended block (8) gives the rate, codec and channels of the sound
  // block (1) after it, which then holds stereo data at that rate.
  bool extended = false;
  TBlockSound extendedSound;
  const int64_t size = stream.Size();
  const std::string cut = "the file ends inside a block";
  const std::string tooLong = "the sound is too long";

  while (!stream.Eof()) {
    const int type = stream.ReadByte();
    if (stream.ReadFailed()) {
      why = cut;
      return nullptr;
    }
    if (type == 0) break;
    uint8_t sizeBytes[3];
    if (!stream.ReadBytes(sizeBytes, 3)) {
      why = cut;
      return nullptr;
    }
    const int64_t blockSize = sizeBytes[0] | (sizeBytes[1] << 8) | (sizeBytes[2] << 16);
    const int64_t body = stream.Pos();
    int64_t blockEnd = body + blockSize;
    // A file that ends inside a block gives no sample.
    if (blockSize > size - body) {
      why = cut;
      return nullptr;
    }

    if (type == 1 || type == 9 || type == 3 || type == 8) {
      const int least = type == 1 ? 2 : type == 9 ? 12 : type == 3 ? 3 : 4;
      if (blockSize < least) {
        why = "a block is too short for its header";
        return nullptr;
      }
    }
    if (type == 8) {
      const int timeConstant = stream.ReadShort();
      extendedSound.codec = stream.ReadByte();
      extendedSound.channels = stream.ReadByte() + 1;
      extendedSound.rate = 256000000 / (65536 - timeConstant) / extendedSound.channels;
      extended = true;
    } else if (type == 3) {
      const int64_t silent = int64_t{stream.ReadShort()} + 1;
      const int rate = RateFromTimeConstant(stream.ReadByte());
      if (frames + silent > kMaxFrames) {
        why = tooLong;
        return nullptr;
      }
      TPiece piece;
      piece.bytes.assign(static_cast<size_t>(silent), 128);
      pieces.push_back(std::move(piece));
      frames += silent;
      hertz = rate;
    } else if (type == 1 || type == 9) {
      TBlockSound sound;
      int64_t dataSize = 0;
      if (type == 1) {
        sound.rate = RateFromTimeConstant(stream.ReadByte());
        sound.codec = stream.ReadByte();
        dataSize = blockSize - 2;
        if (extended) sound = extendedSound;
      } else {
        sound.rate = stream.ReadSignedInt();
        sound.bits = stream.ReadByte();
        sound.channels = stream.ReadByte();
        sound.codec = stream.ReadShort();
        stream.Seek(stream.Pos() + 4);
        dataSize = blockSize - 12;
        // sox writes the size of its one new-format block 8 bytes short.
        if (SoxShortBlock(stream, blockEnd, size)) {
          dataSize += 8;
          blockEnd += 8;
        }
      }
      extended = false;
      // Block 1 knows Creative's codecs only; block 9 adds 16-bit and G.711.
      const bool known = sound.codec <= 3 || (type == 9 && (sound.codec == 4 || sound.codec == 6 || sound.codec == 7));
      if (!known) {
        ConsoleNote("VOC Warning: skipping unknown CompressionType " + std::to_string(sound.codec) + " (" +
                    std::to_string(dataSize) + " bytes)\n");
        skipped = "its sound is in an unknown compression (" + std::to_string(sound.codec) + ")";
      } else if (sound.rate <= 0) {
        // A new-format block may state any rate; one of 0 or below cannot
        // be played or timed (other readers refuse such sound too).
        skipped = "a block has no sample rate";
      } else if (sound.codec == 0 || sound.codec > 3 || dataSize >= 1) {
        const int64_t count = BlockFrames(sound, dataSize);
        if (frames + count > kMaxFrames) {
          why = tooLong;
          return nullptr;
        }
        std::vector<uint8_t> data = stream.ReadVector(dataSize);
        if (stream.ReadFailed()) {
          why = cut;
          return nullptr;
        }
        TPiece piece;
        if (DecodeBlock(sound, data, piece)) {
          frames += static_cast<int64_t>(piece.bytes.size()) / BytesPerFrame(piece.format);
          pieces.push_back(std::move(piece));
          hertz = sound.rate;
        } else {
          skipped = "its sound is " + std::to_string(sound.bits) + "-bit in " + std::to_string(sound.channels) +
                    " channels with compression " + std::to_string(sound.codec);
        }
      }
    }
    if (stream.ReadFailed()) {
      why = cut;
      return nullptr;
    }
    stream.Seek(blockEnd);
  }
  if (pieces.empty()) {
    why = skipped.empty() ? "the file holds no sound" : skipped;
    return nullptr;
  }
  auto sample = JoinPieces(pieces, hertz);
  if (!sample) why = tooLong;
  return sample;
}

void RegisterVocLoader() {
  RegisterSampleLoader("VOC",
                       [](TStream& stream, std::string& why) { return TVocLoader().LoadAudioSample(stream, why); });
}

bool SaveAudioSampleVOC(const TAudioSample& sample, const std::string& path, int codec) {
  if (sample.format != SF_MONO8 || !VocHoldsRate(sample.hertz)) return false;
  return SaveFileAtomically(path, [&](TStream& stream) { return SaveAudioSampleVOC(sample, stream, codec); });
}

bool VocHoldsRate(int hertz) { return hertz >= kMinVocRate && hertz <= kMaxVocRate; }

uint8_t VocTimeConstant(int hertz) { return VocHoldsRate(hertz) ? static_cast<uint8_t>(256 - 1000000 / hertz) : 0; }

int VocStoredRate(int hertz) { return VocHoldsRate(hertz) ? RateFromTimeConstant(VocTimeConstant(hertz)) : 0; }

bool VocRateDiffers(int hertz) {
  const int64_t off = std::abs(int64_t{VocStoredRate(hertz)} - hertz);
  // Integer form of off / hertz > 1 %. 22050 Hz reads back as 22222, and 172 x 100 is below 22050,
  // so it passes; 44100 Hz reads back as 45454, and 1354 x 100 is above 44100, so it differs.
  return off * 100 > int64_t{hertz};
}

bool SaveAudioSampleVOC(const TAudioSample& sample, TStream& stream, int codec) {
  if (sample.format != SF_MONO8 || !VocHoldsRate(sample.hertz)) return false;
  const int64_t count = std::min<int64_t>(std::max(sample.length, 0), static_cast<int64_t>(sample.samples.size()));
  stream.WriteBytes(kVocSignature, 20);
  stream.WriteShort(kVocHeaderSize);
  stream.WriteShort(kVocVersion);
  stream.WriteShort(0x1233 - kVocVersion);
  const uint8_t tc = VocTimeConstant(sample.hertz);
  // One block normally; a sample too long for the 24-bit size goes on in
  // further blocks of the same rate, which readers join.
  int64_t done = 0;
  do {
    const int64_t part = std::min<int64_t>(count - done, kMaxBlockSize - 2);
    const int64_t blockSize = part + 2;
    stream.WriteByte(1);
    stream.WriteByte(static_cast<uint8_t>(blockSize & 0xFF));
    stream.WriteByte(static_cast<uint8_t>((blockSize >> 8) & 0xFF));
    stream.WriteByte(static_cast<uint8_t>((blockSize >> 16) & 0xFF));
    stream.WriteByte(tc);
    stream.WriteByte(static_cast<uint8_t>(codec));
    stream.WriteBytes(sample.samples.data() + done, part);
    done += part;
  } while (done < count);
  stream.WriteByte(0);
  return !stream.WriteFailed();
}

namespace {
// The format names messages use (the platform's own names are for people).
constexpr const char* kFormatNames[7] = {"",           "SF_MONO8",      "SF_MONO16LE",  "SF_MONO16BE",
                                         "SF_STEREO8", "SF_STEREO16LE", "SF_STEREO16BE"};

bool WavFormatSupported(const TAudioSample& sample) {
  if (sample.format == SF_MONO8 || sample.format == SF_MONO16LE) return true;
  std::string name =
      sample.format >= 1 && sample.format <= 6 ? kFormatNames[sample.format] : std::to_string(sample.format);
  ConsoleError("SaveAudioSampleWAV :: ERROR: unsupported sample format " + name + "\n");
  return false;
}
}  // namespace

bool SaveAudioSampleWAV(const TAudioSample& sample, const std::string& path) {
  if (!WavFormatSupported(sample)) return false;
  return SaveFileAtomically(path, [&](TStream& stream) { return SaveAudioSampleWAV(sample, stream); });
}

bool SaveAudioSampleWAV(const TAudioSample& sample, TStream& stream) {
  if (!WavFormatSupported(sample)) return false;
  const int bytesPerSample = sample.format == SF_MONO8 ? 1 : 2;
  // The length counts frames, so 16-bit samples need two bytes for each.
  const int64_t dataBytes = std::min<int64_t>(int64_t{std::max(sample.length, 0)} * bytesPerSample,
                                              static_cast<int64_t>(sample.samples.size()));
  // The RIFF size counts all that follows it: 4 for WAVE, 8 + 18 for the format chunk, 8 for the
  // data header, then the data. Those 38 bytes and the data must fit 32 bits.
  if (dataBytes > 0xFFFFFFFFLL - 38 || sample.hertz < 0) return false;
  stream.WriteString("RIFF");
  stream.WriteInt(static_cast<uint32_t>(38 + dataBytes));
  stream.WriteString("WAVE");
  stream.WriteString("fmt ");
  stream.WriteInt(18);
  stream.WriteShort(1);  // PCM
  stream.WriteShort(1);  // mono
  stream.WriteInt(static_cast<uint32_t>(sample.hertz));
  stream.WriteInt(static_cast<uint32_t>(sample.hertz) * static_cast<uint32_t>(bytesPerSample));
  stream.WriteShort(static_cast<uint16_t>(bytesPerSample));
  stream.WriteShort(static_cast<uint16_t>(8 * bytesPerSample));
  stream.WriteShort(0);  // no extra format bytes
  stream.WriteString("data");
  stream.WriteInt(static_cast<uint32_t>(dataBytes));
  stream.WriteBytes(sample.samples.data(), dataBytes);
  return !stream.WriteFailed();
}

TPixmapPtr AudioSampleWaveform(const TAudioSample& sample, int width, int height) {
  if (sample.format != SF_MONO8 || width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
  auto pixmap = TPixmap::Create(width, height, TPixelFormat::RGBA32);
  if (!pixmap) return nullptr;
  pixmap->Clear(0);
  const int64_t n = std::min<int64_t>(std::max(sample.length, 0), static_cast<int64_t>(sample.samples.size()));
  // An empty sample gives a fully transparent picture; null is kept for unusable arguments.
  if (n == 0) return pixmap;
  const int64_t w = width, h = height;
  for (int64_t i = 0; i < w; ++i) {
    // Each column starts on the sample where the one before it ended, so neighbouring bars join
    // up. With 1000 samples on 100 columns, column 0 covers 0..9 and column 1 covers 9..19. With
    // fewer samples than columns, samples repeat.
    const int64_t from = std::max<int64_t>(0, i * n / w - 1);
    const int64_t to = std::max(from, (i + 1) * n / w - 1);
    int lo = 255, hi = 0;
    for (int64_t j = from; j <= to && j < n; ++j) {
      lo = std::min<int>(lo, sample.samples[static_cast<size_t>(j)]);
      hi = std::max<int>(hi, sample.samples[static_cast<size_t>(j)]);
    }
    // Scales 0..255 to the height: 128 at height 100 gives 50. Rows count from the bottom here and
    // are flipped when written.
    const int64_t bottom = h * lo / 256, top = h * hi / 256;
    for (int64_t k = bottom; k <= top && k < h; ++k)
      pixmap->WritePixel(static_cast<int>(i), static_cast<int>(h - k - 1), 0xFFFFFFFFu);
  }
  return pixmap;
}
