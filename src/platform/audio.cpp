#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/platform_internal.h"
#include "platform/system.h"

namespace {
struct TAudioState {
  std::vector<std::pair<std::string, TSampleLoader>> loaders{{"SOUNDFILE", LoadSoundFileSample}};
  SDL_AudioDeviceID device = 0;
  uint64_t endMs = 0;       // when the playing sample is over, by Millisecs()
  int simulatedPasses = 0;  // headless: passes the sample still "plays"
};
TAudioState& State() {
  // Built on first call, so a loader can be registered even during static initialisation
  // elsewhere.
  static TAudioState s;
  return s;
}

bool IsStereo(int format) { return format == SF_STEREO8 || format == SF_STEREO16LE || format == SF_STEREO16BE; }
// Also false for an unknown format, whose frame size is 0.
bool Is16(int format) { return BytesPerFrame(format) == (IsStereo(format) ? 4 : 2); }

// One channel value as signed 16 bits.
int ReadValue(const uint8_t* p, int format) {
  // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
  if (!Is16(format)) return (static_cast<int>(p[0]) - 128) * 256;
  // Bytes are combined by hand, so the result does not depend on the machine's byte order. The
  // cast below restores the sign: 0xFFFF is -1.
  uint16_t v = format == SF_MONO16BE || format == SF_STEREO16BE ? static_cast<uint16_t>((p[0] << 8) | p[1])
                                                                : static_cast<uint16_t>(p[0] | (p[1] << 8));
  return static_cast<int16_t>(v);
}

void WriteValue(uint8_t* p, int format, int v) {
  v = std::clamp(v, -32768, 32767);
  if (!Is16(format)) {
    // Reverses ReadValue, dropping the low byte: -32768 gives 0 and 32767 gives 127 + 128 = 255.
    p[0] = static_cast<uint8_t>((v >> 8) + 128);
    return;
  }
  auto u = static_cast<uint16_t>(v);
  if (format == SF_MONO16BE || format == SF_STEREO16BE) {
    p[0] = static_cast<uint8_t>(u >> 8);
    p[1] = static_cast<uint8_t>(u);
  } else {
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
  }
}

void CloseDevice() {
  auto& s = State();
  if (s.device) SDL_CloseAudioDevice(s.device);
  s.device = 0;
}
}  // namespace

// The 0 for an unknown format doubles as the validity test in Create, Convert and PlayAudioSample.
int BytesPerFrame(int format) {
  switch (format) {
    case SF_MONO8:
      return 1;
    case SF_MONO16LE:
    case SF_MONO16BE:
    case SF_STEREO8:
      return 2;
    case SF_STEREO16LE:
    case SF_STEREO16BE:
      return 4;
    default:
      return 0;
  }
}

const char* SampleFormatName(int format) {
  static const char* const kNames[] = {"",           "SF_MONO8",      "SF_MONO16LE",  "SF_MONO16BE",
                                       "SF_STEREO8", "SF_STEREO16LE", "SF_STEREO16BE"};
  // The names are looked up by number, so their order has to follow the SF_ values.
  return format >= 1 && format <= 6 ? kNames[format] : "";
}

std::shared_ptr<TAudioSample> TAudioSample::Create(int length, int hertz, int format) {
  int bpf = BytesPerFrame(format);
  // A sample lives in memory whole; 2^28 bytes is far beyond any game sound.
  if (bpf == 0 || length < 0 || hertz <= 0 || static_cast<int64_t>(length) * bpf > (int64_t{1} << 28)) return nullptr;
  auto s = std::make_shared<TAudioSample>();
  // Starts as silence, which is 0 for signed 16-bit data and 128 for unsigned 8-bit data.
  s->samples.assign(static_cast<size_t>(length) * static_cast<size_t>(bpf), Is16(format) ? 0 : 128);
  s->length = length;
  s->hertz = hertz;
  s->format = format;
  return s;
}

std::shared_ptr<TAudioSample> TAudioSample::Convert(int to) const {
  int fromBpf = BytesPerFrame(format);
  // The fields can be set separately, so the buffer is checked against length before the loop
  // reads from it.
  if (fromBpf == 0 || samples.size() < static_cast<size_t>(length) * static_cast<size_t>(fromBpf)) return nullptr;
  auto out = Create(length, hertz, to);
  if (!out) return nullptr;
  int toBpf = BytesPerFrame(to);
  int fromStep = Is16(format) ? 2 : 1, toStep = Is16(to) ? 2 : 1;
  for (int i = 0; i < length; ++i) {
    const uint8_t* src = samples.data() + static_cast<size_t>(i) * fromBpf;
    uint8_t* dst = out->samples.data() + static_cast<size_t>(i) * toBpf;
    int left = ReadValue(src, format);
    // A mono source feeds both sides. Mono to mono then averages a value with itself and gets it
    // back: -3 and -3 sum to -6, and -((6 + 1) / 2) is -3.
    int right = IsStereo(format) ? ReadValue(src + fromStep, format) : left;
    if (IsStereo(to)) {
      WriteValue(dst, to, left);
      WriteValue(dst + toStep, to, right);
    } else {
      // Floor division keeps -1 and -2 averaging to -2, not -1: no bias toward zero.
      int sum = left + right;
      WriteValue(dst, to, sum >= 0 ? sum / 2 : -((-sum + 1) / 2));
    }
  }
  return out;
}

void RegisterSampleLoader(const std::string& name, TSampleLoader loader) {
  auto& loaders = State().loaders;
  for (auto& l : loaders)
    if (l.first == name) {
      // Replaced in place, so the loader keeps its turn in the search order.
      l.second = std::move(loader);
      return;
    }
  loaders.emplace_back(name, std::move(loader));
}

TAudioSamplePtr LoadAudioSample(TStream& stream, std::string* why) {
  std::string reason;
  for (const auto& l : State().loaders) {
    stream.Seek(0);
    stream.ClearReadFailed();
    std::string said;
    if (auto s = l.second(stream, said)) return s;
    if (reason.empty()) reason = said;
  }
  if (why) *why = reason.empty() ? "not a sound file of a known kind" : reason;
  return nullptr;
}

TAudioSamplePtr LoadAudioSample(const std::string& path, std::string* why) {
  if (FileType(path) == TFileType::Folder) {
    if (why) *why = "it is a folder";
    return nullptr;
  }
  auto stream = TFileStream::Open(path, TFileMode::Read);
  if (!stream) {
    if (why) *why = "the file cannot be opened";
    return nullptr;
  }
  return LoadAudioSample(*stream, why);
}

platform_internal::TAudioDevicePlan platform_internal::AudioDevicePlan(int sampleHertz) {
  constexpr int kMinDeviceHertz = 4000, kBuffersPerSecond = 20, kMaxBufferFrames = 2048;
  TAudioDevicePlan plan;
  if (sampleHertz <= 0) return plan;
  plan.repeat = sampleHertz >= kMinDeviceHertz ? 1 : (kMinDeviceHertz + sampleHertz - 1) / sampleHertz;
  plan.hertz = sampleHertz * plan.repeat;
  plan.bufferFrames = 1;
  while (plan.bufferFrames * 2 <= std::min(kMaxBufferFrames, plan.hertz / kBuffersPerSecond)) plan.bufferFrames *= 2;
  return plan;
}

bool PlayAudioSample(const TAudioSample& sample) {
  auto& s = State();
  StopAudio();
  int bpf = BytesPerFrame(sample.format);
  if (bpf == 0 || sample.hertz <= 0 || sample.length <= 0 ||
      sample.samples.size() < static_cast<size_t>(sample.length) * static_cast<size_t>(bpf))
    return false;
  const platform_internal::TAudioDevicePlan plan = platform_internal::AudioDevicePlan(sample.hertz);
  const int64_t bytes = static_cast<int64_t>(sample.length) * bpf * plan.repeat;
  if (bytes > (int64_t{1} << 28)) return false;  // the bound samples are made with
  std::vector<uint8_t> repeated;
  if (plan.repeat > 1) {
    repeated.reserve(static_cast<size_t>(bytes));
    for (int frame = 0; frame < sample.length; ++frame) {
      const auto first = sample.samples.begin() + static_cast<std::ptrdiff_t>(frame) * bpf;
      for (int k = 0; k < plan.repeat; ++k) repeated.insert(repeated.end(), first, first + bpf);
    }
  }
  const uint8_t* data = plan.repeat > 1 ? repeated.data() : sample.samples.data();
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = plan.hertz;
  want.format = !Is16(sample.format)                                               ? AUDIO_U8
                : (sample.format == SF_MONO16BE || sample.format == SF_STEREO16BE) ? AUDIO_S16MSB
                                                                                   : AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(IsStereo(sample.format) ? 2 : 1);
  want.samples = static_cast<Uint16>(plan.bufferFrames);
  want.callback = nullptr;  // queued
  SDL_AudioSpec have{};
  s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to what the device takes
  if (!s.device) return false;
  if (SDL_QueueAudio(s.device, data, static_cast<Uint32>(bytes)) != 0) {
    CloseDevice();
    return false;
  }
  s.endMs = Millisecs() + static_cast<uint64_t>(sample.length) * 1000 / static_cast<uint64_t>(sample.hertz);
  SDL_PauseAudioDevice(s.device, 0);
  if (HeadlessRun()) {
    // The sample goes out through the device (SDL's dummy driver in scripted
    // runs), but a run without pacing times it in passes at 60 a second.
    s.simulatedPasses = static_cast<int>(
        std::max<int64_t>(1, (static_cast<int64_t>(sample.length) * 60 + sample.hertz - 1) / sample.hertz));
  }
  return true;
}

bool AudioOutputOpen() { return State().device != 0; }

bool AudioIsPlaying() {
  auto& s = State();
  if (HeadlessRun()) {
    // Headless runs go by the pass count alone and ignore queue and clock, so the answer does not
    // vary with the machine's speed.
    if (s.simulatedPasses > 0) return true;
    CloseDevice();
    return false;
  }
  if (!s.device) return false;
  // The queue drains into the device's buffer before the last of it is heard.
  if (SDL_GetQueuedAudioSize(s.device) > 0 || Millisecs() < s.endMs) return true;
  // Asking is what releases the device after a sample ends; until then AudioOutputOpen stays true.
  CloseDevice();
  return false;
}

void StopAudio() {
  auto& s = State();
  // Cleared along with the device, or a headless run would go on reporting the stopped sample as
  // playing.
  s.simulatedPasses = 0;
  CloseDevice();
}

void platform_internal::AdvanceSimulatedAudio() {
  auto& s = State();
  // Only counts down, stopping at 0; the device is left for AudioIsPlaying to close.
  if (s.simulatedPasses > 0) --s.simulatedPasses;
}
