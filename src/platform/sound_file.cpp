// Recorded sound files through libsndfile, which reads every encoding
// recorders and converters write. libsndfile reads through our own stream,
// so the checks of what is opened stay ours, and only the kinds named below
// reach its parsers.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio.h"

namespace {

// Frames are read in pieces of a fixed number of values, so a header that
// claims more than the file holds, or hundreds of channels, costs nothing
// before the data is there.
constexpr sf_count_t kPieceValues = 16384;
constexpr int kMaxRate = 1000000;
constexpr int64_t kMaxBytes = int64_t{1} << 28;  // as TAudioSample::Create

struct TVirtualFile {
  TStream* stream;
  int64_t start;
};

sf_count_t FileLength(void* user) {
  auto* f = static_cast<TVirtualFile*>(user);
  return f->stream->Size() - f->start;
}

sf_count_t SeekFile(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<TVirtualFile*>(user);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = f->stream->Pos() - f->start;
  if (whence == SEEK_END) base = f->stream->Size() - f->start;
  const int64_t to = base + offset;
  if (to < 0) return -1;
  f->stream->Seek(f->start + to);
  return f->stream->Pos() - f->start;
}

sf_count_t ReadFile(void* buffer, sf_count_t count, void* user) {
  auto* f = static_cast<TVirtualFile*>(user);
  if (count <= 0) return 0;
  return std::max<int64_t>(0, f->stream->Read(buffer, count));
}

sf_count_t WriteNothing(const void*, sf_count_t, void*) { return 0; }

sf_count_t TellFile(void* user) {
  auto* f = static_cast<TVirtualFile*>(user);
  return f->stream->Pos() - f->start;
}

// The kinds handed to libsndfile, by their first bytes.
bool KnownKind(TStream& stream) {
  uint8_t head[12] = {};
  const int64_t at = stream.Pos();
  const int64_t got = stream.Read(head, sizeof head);
  stream.Seek(at);
  auto is = [&](int offset, const char* tag) { return std::memcmp(head + offset, tag, 4) == 0; };
  if (got >= 12 && (is(0, "RIFF") || is(0, "RIFX") || is(0, "RF64")) && is(8, "WAVE")) return true;
  if (got >= 12 && is(0, "FORM") && (is(8, "AIFF") || is(8, "AIFC"))) return true;
  return got >= 4 && (is(0, "fLaC") || is(0, "OggS"));
}

bool KnownFormat(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_FLAC:
    case SF_FORMAT_OGG:
      return true;
    default:
      return false;
  }
}

struct TCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

// Full scale 1.0 to 16 bits, rounded; beyond full scale clipped, not wrapped.
int ToSixteenBits(float value) {
  if (!(value == value)) return 0;  // NaN
  return static_cast<int>(std::floor(std::clamp(value * 32768.0, -32768.0, 32767.0) + 0.5));
}

// Floor division: a mix of -1 and -2 is -2, as TAudioSample::Convert mixes.
int MixDown(const int* frame, int channels) {
  int sum = 0;
  for (int c = 0; c < channels; ++c) sum += frame[c];
  return sum >= 0 ? sum / channels : -((-sum + channels - 1) / channels);
}

void PutValue(std::vector<uint8_t>& out, int value, bool eightBit) {
  if (eightBit) {
    out.push_back(static_cast<uint8_t>((value >> 8) + 128));
    return;
  }
  const auto u = static_cast<uint16_t>(static_cast<int16_t>(value));
  out.push_back(static_cast<uint8_t>(u & 0xFF));
  out.push_back(static_cast<uint8_t>(u >> 8));
}

}  // namespace

TAudioSamplePtr LoadSoundFileSample(TStream& stream, std::string& why) {
  if (!KnownKind(stream)) return nullptr;
  TVirtualFile file{&stream, stream.Pos()};
  SF_VIRTUAL_IO io{FileLength, SeekFile, ReadFile, WriteNothing, TellFile};
  SF_INFO info{};
  std::unique_ptr<SNDFILE, TCloser> sound(sf_open_virtual(&io, SFM_READ, &info, &file));
  if (!sound) {
    why = sf_strerror(nullptr);
    return nullptr;
  }
  if (!KnownFormat(info.format)) {
    why = "not a WAV, AIFF, FLAC or Ogg file";
    return nullptr;
  }
  if (info.channels < 1) {
    why = "the file has no channels";
    return nullptr;
  }
  if (info.samplerate <= 0 || info.samplerate > kMaxRate) {
    why = "the sample rate " + std::to_string(info.samplerate) + " Hz is out of range";
    return nullptr;
  }

  // 8-bit files keep their own bytes; stereo stays stereo (the converters
  // mix it as every other stereo sample); more channels are mixed here.
  const int sub = info.format & SF_FORMAT_SUBMASK;
  const bool eightBit = sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8;
  const bool stereo = info.channels == 2;
  const int format = eightBit ? (stereo ? SF_STEREO8 : SF_MONO8) : (stereo ? SF_STEREO16LE : SF_MONO16LE);
  const int bytesPerFrame = BytesPerFrame(format);

  // Read as floats, which every encoding converts to without loss of what
  // 16 bits keep (and float files to without libsndfile's own scaling).
  const sf_count_t pieceFrames =
      std::clamp<sf_count_t>(info.frames, 1, std::max<sf_count_t>(1, kPieceValues / info.channels));
  std::vector<float> piece(static_cast<size_t>(pieceFrames) * static_cast<size_t>(info.channels));
  std::vector<int> frame(static_cast<size_t>(info.channels));
  std::vector<uint8_t> bytes;
  for (;;) {
    const sf_count_t got = sf_readf_float(sound.get(), piece.data(), pieceFrames);
    if (got <= 0) break;
    if (static_cast<int64_t>(bytes.size()) + got * bytesPerFrame > kMaxBytes) {
      why = "the sound is too long";
      return nullptr;
    }
    for (sf_count_t i = 0; i < got; ++i) {
      for (int c = 0; c < info.channels; ++c)
        frame[static_cast<size_t>(c)] = ToSixteenBits(piece[static_cast<size_t>(i * info.channels + c)]);
      if (stereo) {
        PutValue(bytes, frame[0], eightBit);
        PutValue(bytes, frame[1], eightBit);
      } else {
        PutValue(bytes, info.channels == 1 ? frame[0] : MixDown(frame.data(), info.channels), eightBit);
      }
    }
  }
  // A file that breaks off in its data is refused, not taken as whole.
  if (sf_error(sound.get()) != SF_ERR_NO_ERROR) {
    why = sf_strerror(sound.get());
    return nullptr;
  }
  auto sample = TAudioSample::Create(static_cast<int>(bytes.size() / static_cast<size_t>(bytesPerFrame)),
                                     info.samplerate, format);
  if (!sample) {
    why = "the sound is too long";
    return nullptr;
  }
  sample->samples = std::move(bytes);
  return sample;
}
