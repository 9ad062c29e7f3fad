/*
 * Reads VOC streams into 8-bit mono samples, writes samples as VOC or WAV, and draws a sample's
 * waveform. The reader walks the blocks and joins sound and silence into one frame buffer,
 * unpacking ADPCM through the step tables. The path versions of the savers check the format and
 * then run the stream versions inside SaveFileAtomically. Savers and waveform take the smaller of
 * the length field and the stored bytes, so a wrong length does not read past the buffer. The rate
 * helpers show what the one-byte time constant makes of a rate.
 */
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
// Silence blocks expand 5 bytes into up to 65536 frames; a file of nothing
// else must not make the reader allocate without bound.
constexpr int64_t kMaxFrames = int64_t{1} << 26;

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

}  // namespace

TAudioSamplePtr TVocLoader::LoadAudioSample(TStream& stream) const {
  // The header size counts from here, so the VOC data need not begin at position 0 of the stream.
  const int64_t start = stream.Pos();
  char signature[20];
  if (!stream.ReadBytes(signature, 20) || std::memcmp(signature, kVocSignature, 20) != 0) return nullptr;
  const int headerSize = stream.ReadShort();
  const int version = stream.ReadShort();
  const int check = stream.ReadShort();
  // Compared as plain integers: a version above 0x1233 has no valid check.
  if (stream.ReadFailed() || check != 0x1233 - version) return nullptr;
  stream.Seek(start + headerSize);

  std::vector<uint8_t> frames;
  int hertz = 0;
  // Set once a block has been accepted, even one without frames: an empty sound block gives an
  // empty sample, while a file without usable blocks gives null.
  bool any = false;
  const int64_t size = stream.Size();
  auto append = [&](int rate) {
    hertz = rate;  // the joined sample takes the last block's rate
    any = true;
  };

  // Ends at a terminator block of type 0 or at the end of the stream, so a missing terminator is
  // accepted.
  while (!stream.Eof()) {
    const int type = stream.ReadByte();
    if (stream.ReadFailed()) return nullptr;
    if (type == 0) break;
    uint8_t sizeBytes[3];
    if (!stream.ReadBytes(sizeBytes, 3)) return nullptr;
    const int64_t blockSize = sizeBytes[0] | (sizeBytes[1] << 8) | (sizeBytes[2] << 16);
    const int64_t body = stream.Pos();
    // A file that ends inside a block gives no sample.
    if (blockSize > size - body) return nullptr;

    if (type == 1 || type == 9 || type == 3) {
      int rate = 0, bits = 8, channels = 1, codec = 0;
      int64_t dataSize = 0;
      if (type == 1) {
        if (blockSize < 2) return nullptr;
        rate = RateFromTimeConstant(stream.ReadByte());
        codec = stream.ReadByte();
        dataSize = blockSize - 2;
      } else if (type == 9) {
        // The fixed part is 12 bytes: rate 4, bits 1, channels 1, codec 2 and 4 that are skipped.
        if (blockSize < 12) return nullptr;
        rate = stream.ReadSignedInt();
        bits = stream.ReadByte();
        channels = stream.ReadByte();
        codec = stream.ReadShort();
        stream.Seek(stream.Pos() + 4);
        dataSize = blockSize - 12;
      } else {
        if (blockSize < 3) return nullptr;
        // The file stores the silence length minus one, so 0 means one frame and 65535 means
        // 65536.
        const int64_t silent = int64_t{stream.ReadShort()} + 1;
        rate = RateFromTimeConstant(stream.ReadByte());
        if (static_cast<int64_t>(frames.size()) + silent > kMaxFrames) return nullptr;
        frames.insert(frames.end(), static_cast<size_t>(silent), 128);
        append(rate);
      }
      // A new-format block may state any rate; one of 0 or below cannot be
      // played or timed (other readers refuse such sound too), so it is
      // skipped like a block of another format.
      if (type != 3 && bits == 8 && channels == 1 && rate > 0) {
        if (codec > 3) {
          ConsoleNote("VOC Warning: skipping unknown CompressionType " + std::to_string(codec) + " (" +
                      std::to_string(dataSize) + " bytes)\n");
        } else if (codec == 0 || dataSize >= 1) {
          // The first ADPCM byte is the reference and each further one gives codec + 1 frames:
          // 1001 bytes of codec 1 make 2000 frames. The total is checked before the buffer grows.
          const int64_t count = codec == 0 ? dataSize : (dataSize - 1) * (codec + 1);
          if (static_cast<int64_t>(frames.size()) + count > kMaxFrames) return nullptr;
          std::vector<uint8_t> data = stream.ReadVector(dataSize);
          if (stream.ReadFailed()) return nullptr;
          if (codec == 0) {
            frames.insert(frames.end(), data.begin(), data.end());
          } else {
            const size_t at = frames.size();
            frames.resize(at + static_cast<size_t>(count));
            DecodeAdpcm(codec, data, frames.data() + at);
          }
          append(rate);
        }
      }
    }
    if (stream.ReadFailed()) return nullptr;
    // Goes to the block's stated end however much of it was read. This is also what skips unknown
    // block types and unsupported formats.
    stream.Seek(body + blockSize);
  }
  if (!any) return nullptr;
  auto sample = std::make_shared<TAudioSample>();
  sample->format = SF_MONO8;
  sample->hertz = hertz;
  sample->length = static_cast<int>(frames.size());
  sample->samples = std::move(frames);
  return sample;
}

void RegisterVocLoader() {
  RegisterSampleLoader("VOC", [](TStream& stream) { return TVocLoader().LoadAudioSample(stream); });
}

bool SaveAudioSampleVOC(const TAudioSample& sample, const std::string& path, int codec) {
  // Tested before SaveFileAtomically is called, so a refused sample starts no file write.
  if (sample.format != SF_MONO8 || sample.hertz <= 0) return false;
  return SaveFileAtomically(path, [&](TStream& stream) { return SaveAudioSampleVOC(sample, stream, codec); });
}

uint8_t VocTimeConstant(int hertz) { return hertz > 0 ? static_cast<uint8_t>((256 - 1000000 / hertz) & 0xFF) : 0; }

int VocStoredRate(int hertz) { return hertz > 0 ? RateFromTimeConstant(VocTimeConstant(hertz)) : 0; }

bool VocRateDiffers(int hertz) {
  const int64_t off = std::abs(int64_t{VocStoredRate(hertz)} - hertz);
  // Integer form of off / hertz > 1 %. 22050 Hz reads back as 22222, and 172 x 100 is below 22050,
  // so it passes; 44100 Hz reads back as 45454, and 1354 x 100 is above 44100, so it differs.
  return off * 100 > int64_t{hertz};
}

bool SaveAudioSampleVOC(const TAudioSample& sample, TStream& stream, int codec) {
  if (sample.format != SF_MONO8 || sample.hertz <= 0) return false;
  const int64_t count = std::min<int64_t>(std::max(sample.length, 0), static_cast<int64_t>(sample.samples.size()));
  stream.WriteBytes(kVocSignature, 20);
  stream.WriteShort(kVocHeaderSize);
  stream.WriteShort(kVocVersion);
  stream.WriteShort(0x1233 - kVocVersion);
  const uint8_t tc = VocTimeConstant(sample.hertz);
  // One block normally; a sample too long for the 24-bit size goes on in
  // further blocks of the same rate, which readers join.
  int64_t done = 0;
  // The body runs at least once, so an empty sample still gets a block that carries its rate.
  do {
    // The stated block size includes the time constant and codec bytes, which leaves two fewer for
    // samples.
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

// Prints the error itself, so callers only return false. The path version checks first, so a
// refused format is reported once and no file write starts.
bool WavFormatSupported(const TAudioSample& sample) {
  if (sample.format == SF_MONO8 || sample.format == SF_MONO16LE) return true;
  std::string name =
      sample.format >= 1 && sample.format <= 6 ? kFormatNames[sample.format] : std::to_string(sample.format);
  std::fprintf(stderr, "SaveAudioSampleWAV :: ERROR: unsupported sample format %s\n", name.c_str());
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
