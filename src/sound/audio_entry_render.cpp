// Rendering of archive entries: PC-speaker synthesis, digitized entries to
// samples, AdLib sounds to IMF songs. Both tone formats step at 140 Hz.
#include <algorithm>
#include <climits>

#include "sound/audio_entry.h"

namespace {
constexpr int kToneRate = 140;
constexpr double kTwiceTimerClock = 2386362.0;  // 2 x 1193181 Hz
}  // namespace

TAudioSamplePtr TAudioPCSpeaker::ToAudioSample(int hertz) const {
  if (hertz <= 0) return nullptr;
  const int64_t perTone = hertz / kToneRate;  // 0 below 140 Hz: an empty sample
  const int64_t tones = std::min<int64_t>(std::max(length, 0), static_cast<int64_t>(data.size()));
  if (perTone > 0 && tones > INT_MAX / perTone) return nullptr;
  auto sample = std::make_shared<TAudioSample>();
  sample->format = SF_MONO8;
  sample->hertz = hertz;
  sample->length = static_cast<int>(tones * perTone);
  sample->samples.resize(static_cast<size_t>(sample->length));
  uint8_t* p = sample->samples.data();
  // Phase (count, sign) runs on across tones; silence restarts the count only.
  int64_t count = 0;
  int sign = -1;
  for (int64_t i = 0; i < tones; ++i) {
    const int t = data[static_cast<size_t>(i)];
    const int64_t half = static_cast<int64_t>(static_cast<double>(t) * 60.0 * hertz / kTwiceTimerClock);
    for (int64_t k = 0; k < perTone; ++k) {
      if (t != 0) {
        *p++ = static_cast<uint8_t>(128 + 20 * sign);
        if (++count >= half) {
          count = 0;
          sign = -sign;
        }
      } else {
        *p++ = 128;
        count = 0;
      }
    }
  }
  return sample;
}

TAudioSamplePtr TAudioSampled::ToAudioSample(int) const {
  auto sample = std::make_shared<TAudioSample>();
  sample->format = SF_MONO8;
  sample->hertz = hertz;
  sample->samples.assign(data.begin(),
                         data.begin() + std::min<int64_t>(std::max(length, 0), static_cast<int64_t>(data.size())));
  sample->length = static_cast<int>(sample->samples.size());
  return sample;
}

std::shared_ptr<TAudioMusic> TAudioAdlib::ToAudioMusic(int imfRate, bool useConnection) const {
  auto song = std::make_shared<TAudioMusic>();
  std::vector<uint8_t>& out = song->data;
  const uint8_t blockByte = static_cast<uint8_t>(0x20 | ((block & 7) << 2));
  const int64_t step = std::clamp(imfRate / kToneRate, 0, 0xFFFF);
  constexpr int64_t kMaxDelay = 0xFFFF;

  auto emit = [&out](uint8_t reg, uint8_t value, uint16_t delay) {
    out.push_back(reg);
    out.push_back(value);
    out.push_back(static_cast<uint8_t>(delay & 0xFF));
    out.push_back(static_cast<uint8_t>(delay >> 8));
  };
  auto setDelay = [&out](size_t at, int64_t delay) {
    out[at] = static_cast<uint8_t>(delay & 0xFF);
    out[at + 1] = static_cast<uint8_t>((delay >> 8) & 0xFF);
  };

  const TInstrument& ins = Instrument;
  const uint8_t setup[14][2] = {{0x00, 0},           {0xBD, 0},
                                {0x08, 0},           {0x20, ins.mChar},
                                {0x40, ins.mScale},  {0x60, ins.mAttack},
                                {0x80, ins.mSus},    {0xE0, ins.mWave},
                                {0x23, ins.cChar},   {0x43, ins.cScale},
                                {0x63, ins.cAttack}, {0x83, ins.cSus},
                                {0xE3, ins.cWave},   {0xC0, static_cast<uint8_t>(useConnection ? ins.nConn : 0)}};
  for (const auto& c : setup) emit(c[0], c[1], 0);

  const size_t count = std::min<size_t>(static_cast<size_t>(std::max(length, 0)), data.size());
  if (count > 0) {
    uint8_t cur = data[0];
    if (cur != 0) emit(0xB0, blockByte, 0);
    emit(0xA0, cur, 0);
    size_t open = out.size() - 2;  // delay field of the open 0xA0 command
    int64_t held = step;
    for (size_t i = 1; i < count; ++i) {
      uint8_t n = data[i];
      if (n == cur) {
        held += step;
        // A delay is 16 bits: a longer run goes on in a repeat of the command.
        if (held > kMaxDelay) {
          setDelay(open, kMaxDelay);
          emit(0xA0, cur, 0);
          open = out.size() - 2;
          held -= kMaxDelay;
        }
        continue;
      }
      setDelay(open, held);
      if (cur == 0)
        emit(0xB0, blockByte, 0);
      else if (n == 0)
        emit(0xB0, 0, 0);
      emit(0xA0, n, 0);
      open = out.size() - 2;
      cur = n;
      held = step;
    }
    setDelay(open, held);
  }
  emit(0xB0, 0, 0);
  emit(0xB0, 0, 0);
  song->length = static_cast<int32_t>(out.size());
  return song;
}
