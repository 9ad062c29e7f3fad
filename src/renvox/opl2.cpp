#include "renvox/opl2.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace {

constexpr int kSinBits = 10;
constexpr int kSinLen = 1 << kSinBits;
constexpr uint32_t kSinMask = kSinLen - 1;
constexpr int kTlResLen = 256;
constexpr int kTlTabLen = 12 * 2 * kTlResLen;  // 6144: index at or past it is silence
// The largest attenuation a sounding operator can reach: total level, key
// scaling, envelope and tremolo at their most.
constexpr uint32_t kMaxAttenuationSum = 252 + 224 + 511 + 26;
// The level table runs on past kTlTabLen in zeros, up to a power of two above
// any index an attenuation and a waveform give, so a level is a masked
// lookup with no test for silence.
constexpr uint32_t kLevelTableLen = 1u << 15;
static_assert((kMaxAttenuationSum << 4) + kTlTabLen < kLevelTableLen);
constexpr uint32_t kEnvQuiet = kTlTabLen >> 4;  // 384
constexpr int32_t kMaxAttenuation = 511;
constexpr double kEnvStep = 128.0 / 1024.0;
constexpr int kFreqShift = 16;
constexpr int kLfoShift = 24;
constexpr int kAmTableLen = 210;
constexpr int kRateSteps = 8;
constexpr int kEgTimerBits = 16;  // the envelope counter counts once per 2^16 of the timer

// Register offset (low five bits) to slot number (2 x channel + operator).
constexpr std::array<int8_t, 32> kSlotOfOffset = {0,  2,  4,  1,  3,  5,  -1, -1, 6,  8,  10, 7,  9,  11, -1, -1,
                                                  12, 14, 16, 13, 15, 17, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Twice the frequency factor, so that code 0 can stand for one half: it gives 1 where code 1 gives
// 2.
constexpr std::array<uint8_t, 16> kMultiplier = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};

// Steps of 16 up to 224; the last code jumps to 496, close to the 511 of full silence.
constexpr std::array<int32_t, 16> kSustainLevel = {0,   16,  32,  48,  64,  80,  96,  112,
                                                   128, 144, 160, 176, 192, 208, 224, 496};

// Each row holds eight increments that successive envelope steps cycle through. Row 0 adds 4 over
// eight steps, row 1 adds 5, row 2 adds 6 and row 3 adds 7, which gives the quarter steps between
// rates.
constexpr std::array<uint8_t, 15 * kRateSteps> kEgIncrement = {
    0, 1, 0, 1, 0, 1, 0, 1,  // rates 0..12, low two bits 0
    0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // rate 13
    1, 1, 1, 2, 1, 1, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // rate 14
    2, 2, 2, 4, 2, 2, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 4, 4, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,  // rate 15
    8, 8, 8, 8, 8, 8, 8, 8,  // the fastest attacks
    0, 0, 0, 0, 0, 0, 0, 0,  // infinite time
};
constexpr uint8_t kRowFastAttack = 13 * kRateSteps;
constexpr uint8_t kRowNoChange = 14 * kRateSteps;

// Effective rate (16 + 4 x rate + key scaling, 0..95) to row x 8 and counter shift.
struct TRateTables {
  std::array<uint8_t, 96> select{};
  std::array<uint8_t, 96> shift{};
};
// Up to rate 63 the shift sets how seldom the envelope moves and the row how much: 38 gives row 2
// and shift 12 - 22 / 4 = 7, so a step every 128 counts. From 64 on it moves at every count and
// only the row grows. Register rates reach 76 and key scaling adds at most 15, so indices end at
// 91.
constexpr TRateTables MakeRateTables() {
  TRateTables t;
  for (int r = 0; r < 96; ++r) {
    int row;
    int shift = 0;
    if (r < 16) {
      // A register rate of 0 is stored as 0, and key scaling cannot lift it to 16, so the envelope
      // stands still.
      row = kRowNoChange / kRateSteps;
    } else if (r < 68) {
      row = r % 4;
      if (r < 64) shift = 12 - (r - 16) / 4;
    } else if (r < 72) {
      row = 4 + r % 4;
    } else if (r < 76) {
      row = 8 + r % 4;
    } else {
      row = 12;
    }
    t.select[r] = static_cast<uint8_t>(row * kRateSteps);
    t.shift[r] = static_cast<uint8_t>(shift);
  }
  return t;
}
constexpr TRateTables kRates = MakeRateTables();

// Key-scale attenuation by block and frequency-number bits 9-6.
constexpr std::array<uint32_t, 128> MakeKslTable() {
  constexpr int k[16] = {0, -96, -64, -44, -32, -20, -12, -4, 0, 8, 12, 16, 20, 24, 28, 32};
  std::array<uint32_t, 128> t{};
  for (int b = 0; b < 8; ++b) {
    for (int n = 0; n < 16; ++n) {
      // Each block adds 32, one halving of the level, and negative results become 0: block 3 with
      // n = 4 gives -32 + 64 = 32.
      int v = (b == 0 || n == 0) ? 0 : std::max(0, k[n] + 32 * (b - 1));
      t[b * 16 + n] = static_cast<uint32_t>(v);
    }
  }
  return t;
}
constexpr std::array<uint32_t, 128> kKslTable = MakeKslTable();

// A triangle from 0 to 26 and back; 7 + 100 + 3 + 100 entries fill the 210 exactly.
constexpr std::array<uint8_t, kAmTableLen> MakeAmTable() {
  std::array<uint8_t, kAmTableLen> t{};
  int i = 7;  // seven zeros first
  for (int v = 1; v <= 25; ++v)
    for (int j = 0; j < 4; ++j) t[i++] = static_cast<uint8_t>(v);
  for (int j = 0; j < 3; ++j) t[i++] = 26;
  for (int v = 25; v >= 1; --v)
    for (int j = 0; j < 4; ++j) t[i++] = static_cast<uint8_t>(v);
  return t;
}
constexpr std::array<uint8_t, kAmTableLen> kAmTable = MakeAmTable();

// By the tremolo counter's top byte: its levels, shallow and deep, and what
// it gives back on wrapping. Any byte indexes them, so the per-sample step
// has no test.
struct TAmSteps {
  std::array<std::array<uint8_t, 256>, 2> level{};  // [deep]
  std::array<uint32_t, 256> wrap{};
};
constexpr TAmSteps MakeAmSteps() {
  TAmSteps t;
  for (int i = 0; i < 256; ++i) {
    const uint8_t am = i < kAmTableLen ? kAmTable[static_cast<size_t>(i)] : 0;
    t.level[0][static_cast<size_t>(i)] = static_cast<uint8_t>(am >> 2);
    t.level[1][static_cast<size_t>(i)] = am;
    t.wrap[static_cast<size_t>(i)] = i >= kAmTableLen ? static_cast<uint32_t>(kAmTableLen) << kLfoShift : 0;
  }
  return t;
}
constexpr TAmSteps kAmSteps = MakeAmSteps();

// Vibrato offsets: 8 rows by frequency bits 9-7, 8 shallow then 8 deep values.
constexpr std::array<int8_t, 128> MakeVibTable() {
  std::array<int8_t, 128> t{};
  for (int k = 0; k < 8; ++k) {
    for (int deep = 0; deep < 2; ++deep) {
      int v = deep ? k : k / 2;
      // For k = 7 the deep row is 7, 3, 0, -3, -7, -3, 0, 3, and the shallow one, with v = 3, is
      // 3, 1, 0, -1, -3, -1, 0, 1.
      const int values[8] = {v, v / 2, 0, -(v / 2), -v, -(v / 2), 0, v / 2};
      for (int p = 0; p < 8; ++p) t[k * 16 + deep * 8 + p] = static_cast<int8_t>(values[p]);
    }
  }
  return t;
}
constexpr std::array<int8_t, 128> kVibTable = MakeVibTable();

// Conversions of real rates to 32-bit steps wrap like the core we match does.
uint32_t ToStep(double value) { return static_cast<uint32_t>(static_cast<int64_t>(value)); }

}  // namespace

// The tables computed with floating point, built once.
struct TOpl2Tables {
  std::array<int32_t, kLevelTableLen> linear{};  // attenuation index to signed level; 0 from kTlTabLen
  std::array<uint32_t, 4 * kSinLen> sine{};      // phase to attenuation index, four waveforms

  TOpl2Tables() {
    // Entries come in pairs, the even index positive and the odd one negative. Each further 512
    // entries halve the level: linear[0] is 4084 and linear[512] is 2042.
    for (int x = 0; x < kTlResLen; ++x) {
      double m = std::floor((1 << 16) / std::pow(2.0, (x + 1) * (kEnvStep / 4.0) / 8.0));
      int n = static_cast<int>(m) >> 4;
      n = (n & 1) ? (n >> 1) + 1 : n >> 1;  // round half up
      n <<= 1;
      for (int k = 0; k < 12; ++k) {
        linear[x * 2 + k * 2 * kTlResLen] = n >> k;
        linear[x * 2 + 1 + k * 2 * kTlResLen] = -(n >> k);
      }
    }
    for (int i = 0; i < kSinLen; ++i) {
      // Sampling at odd half steps keeps the sine away from 0, where the logarithm would be
      // infinite. The first entry is 4274 and the peak is 0; bit 0 carries the sign.
      double m = std::sin(((i * 2) + 1) * std::numbers::pi / kSinLen);
      double o = (m > 0.0) ? 8 * std::log(1.0 / m) / std::log(2.0) : 8 * std::log(-1.0 / m) / std::log(2.0);
      o = o / (kEnvStep / 4);
      int n = static_cast<int>(2.0 * o);
      n = (n & 1) ? (n >> 1) + 1 : n >> 1;
      sine[i] = static_cast<uint32_t>(n * 2 + (m >= 0.0 ? 0 : 1));
    }
    // The other waveforms derive from the first: negative half silenced, first half repeated, and
    // first quarter alternating with silence. An entry of kTlTabLen is silent whatever attenuation
    // is added.
    for (int i = 0; i < kSinLen; ++i) {
      sine[1 * kSinLen + i] = (i & (1 << (kSinBits - 1))) ? kTlTabLen : sine[i];
      sine[2 * kSinLen + i] = sine[i & (kSinMask >> 1)];
      sine[3 * kSinLen + i] = (i & (1 << (kSinBits - 2))) ? kTlTabLen : sine[i & (kSinMask >> 2)];
    }
  }
};

namespace {

const TOpl2Tables& SharedTables() {
  static const TOpl2Tables tables;  // static storage: freed at exit, never per chip
  return tables;
}

// An operator's level at phase index and attenuation.
inline int32_t OperatorLevel(const TOpl2Tables& t, uint32_t phaseIndex, uint32_t att, uint32_t wave) {
  // Masks that change no valid index, so checked builds test no bound.
  const uint32_t p = (att << 4) + t.sine[(wave + (phaseIndex & kSinMask)) & (4 * kSinLen - 1)];
  return t.linear[p & (kLevelTableLen - 1)];
}

inline uint32_t Attenuation(const TOpl2Operator& op, uint32_t am) {
  return op.attenuation + static_cast<uint32_t>(op.egVolume) + (am & op.amMask);
}

// One step of a channel's modulator: returns its older output (which the
// caller adds to the carrier's phase or to the output) and computes its new
// one, fed back through the sum of the last two.
// An attenuation at or past kEnvQuiet reads a zero level, as the chip's
// silence: no test for it per sample.
inline int32_t StepModulator(const TOpl2Tables& t, TOpl2Operator& mod, uint32_t am) {
  const uint32_t att = Attenuation(mod, am);
  const int32_t out = mod.lastOut[0] + mod.lastOut[1];
  mod.lastOut[0] = mod.lastOut[1];
  const int32_t fbIndex = (out * mod.feedbackFactor) >> kFreqShift;
  mod.lastOut[1] =
      OperatorLevel(t, (mod.pgCounter >> kFreqShift) + static_cast<uint32_t>(fbIndex), att, mod.waveOffset);
  return mod.lastOut[0];
}

// One two-operator channel; returns what it adds to the output.
inline int32_t MelodicChannel(const TOpl2Tables& t, TOpl2Channel& ch, uint32_t am) {
  TOpl2Operator& mod = ch.op[0];
  TOpl2Operator& car = ch.op[1];
  int32_t output = 0;
  int32_t phaseMod = 0;

  const int32_t older = StepModulator(t, mod, am);
  output += older & mod.additiveMask;
  phaseMod += older & ~mod.additiveMask;

  const uint32_t att = Attenuation(car, am);
  output += OperatorLevel(t, (car.pgCounter >> kFreqShift) + static_cast<uint32_t>(phaseMod), att, car.waveOffset);
  return output;
}

// Melodic and rhythm keys are separate bits in op.key. Only the first one restarts the phase and
// the attack, so a repeated key-on does not retrigger; the attack starts from the current
// egVolume.
void KeyOn(TOpl2Operator& op, uint8_t source) {
  if (!op.key) {
    op.pgCounter = 0;
    op.egState = TEnvelopeState::Attack;
  }
  op.key |= source;
}

// Release begins only when the last source lets go, so a drum key-off cannot cut a note still held
// by its channel.
void KeyOff(TOpl2Operator& op, uint8_t source) {
  if (!op.key) return;
  op.key &= static_cast<uint8_t>(~source);
  if (!op.key && op.egState > TEnvelopeState::Release) op.egState = TEnvelopeState::Release;
}

}  // namespace

std::unique_ptr<TOpl2> TOpl2::Create(uint32_t sampleRateHz) {
  if (sampleRateHz == 0) return nullptr;
  std::unique_ptr<TOpl2> chip(new (std::nothrow) TOpl2());
  if (!chip) return nullptr;
  chip->fTables = &SharedTables();
  chip->SetRates(sampleRateHz);
  chip->Reset();
  return chip;
}

void TOpl2::SetRates(uint32_t sampleRateHz) {
  double freqBase = (static_cast<double>(kClockHz) / 72.0) / sampleRateHz;
  for (int i = 0; i < 1024; ++i)
    fFreqTable[i] = ToStep(static_cast<double>(i) * 64 * freqBase * (1 << (kFreqShift - 10)));
  fAmStep = ToStep((1.0 / 64.0) * (1 << kLfoShift) * freqBase);
  fVibStep = ToStep((1.0 / 1024.0) * (1 << kLfoShift) * freqBase);
  fNoiseStep = ToStep((1.0 / 1.0) * (1 << kFreqShift) * freqBase);
  fEgTimerStep = ToStep((1 << kEgTimerBits) * freqBase);
}

void TOpl2::Reset() {
  fEgTimer = 0;
  fEgCounter = 0;
  fNoiseRegister = 1;
  fNoiseStepsOwed = 0;
  fMode = 0;
  Write(0x01, 0);
  Write(0x02, 0);
  Write(0x03, 0);
  Write(0x04, 0);
  for (int reg = 0xFF; reg >= 0x20; --reg) Write(static_cast<uint8_t>(reg), 0);
  for (auto& ch : fChannels) {
    for (auto& op : ch.op) {
      op.waveOffset = 0;
      op.egState = TEnvelopeState::Off;
      op.egVolume = kMaxAttenuation;
    }
  }
}

// ---- register writes ----------------------------------------------------------

void TOpl2::Write(uint8_t reg, uint8_t value) {
  fPlanStale = true;
  auto slotOp = [this](uint8_t r, TOpl2Channel*& ch) -> TOpl2Operator* {
    int slot = kSlotOfOffset[r & 0x1F];
    if (slot < 0) return nullptr;
    ch = &fChannels[slot / 2];
    return &ch->op[slot & 1];
  };
  TOpl2Channel* ch = nullptr;
  switch (reg & 0xE0) {
    case 0x00:
      WriteControl(reg, value);
      break;
    case 0x20:
      if (TOpl2Operator* op = slotOp(reg, ch)) Write20(*ch, *op, value);
      break;
    case 0x40:
      if (TOpl2Operator* op = slotOp(reg, ch)) Write40(*ch, *op, value);
      break;
    case 0x60:
      if (TOpl2Operator* op = slotOp(reg, ch)) Write60(*op, value);
      break;
    case 0x80:
      if (TOpl2Operator* op = slotOp(reg, ch)) Write80(*op, value);
      break;
    case 0xA0:
      if (reg == 0xBD)
        WriteBD(value);
      else if ((reg & 0x0F) <= 8)
        WriteAB(reg, value);
      break;
    case 0xC0:
      // The chip decodes only the low four bits here: 0xD0..0xD8 alias 0xC0..0xC8.
      if ((reg & 0x0F) <= 8) WriteC0(fChannels[reg & 0x0F], value);
      break;
    case 0xE0:
      if (TOpl2Operator* op = slotOp(reg, ch)) WriteE0(*op, value);
      break;
  }
}

void TOpl2::WriteControl(uint8_t reg, uint8_t value) {
  switch (reg) {
    case 0x01:
      fWaveSelect = (value & 0x20) != 0;  // the waveforms already chosen stay
      break;
    case 0x02:
      fTimerPeriod[0] = (256 - value) * 4;
      break;
    case 0x03:
      fTimerPeriod[1] = (256 - value) * 16;
      break;
    case 0x04:
      fTimerControl = value;
      break;
    case 0x08:
      // Bit 0x40 is read by WriteAB when a channel's pitch changes; key codes already computed
      // stay as they are.
      fMode = value;
      break;
  }
}

void TOpl2::Write20(TOpl2Channel& ch, TOpl2Operator& op, uint8_t value) {
  op.multiplier = kMultiplier[value & 0x0F];
  // A shift of 0 uses the full key code, 2 just its top two bits: key code 13 scales rates by 13
  // or by 3.
  op.ksrShift = (value & 0x10) ? 0 : 2;
  op.sustained = (value & 0x20) != 0;
  op.vibrato = (value & 0x40) != 0;
  op.amMask = (value & 0x80) ? ~0u : 0u;
  UpdateFrequency(ch, op);
}

void TOpl2::Write40(TOpl2Channel& ch, TOpl2Operator& op, uint8_t value) {
  int ksl = value >> 6;
  // Setting 0 shifts the base, at most 224, right by 31 and so adds nothing; settings 1, 2 and 3
  // add a quarter, a half and all of it.
  op.kslShift = ksl ? static_cast<uint8_t>(3 - ksl) : 31;
  op.totalLevel = static_cast<uint32_t>(value & 0x3F) << 2;
  op.attenuation = op.totalLevel + (ch.kslBase >> op.kslShift);
}

void TOpl2::UpdateAttackRate(TOpl2Operator& op) {
  int r = op.attackRate + op.keyScaleRate;
  if (r < 16 + 62) {
    op.egShiftAttack = kRates.shift[r];
    op.egSelectAttack = kRates.select[r];
  } else {
    op.egShiftAttack = 0;
    // An increment of 8 makes the attack add ~egVolume, which lands on -1 from any level and is
    // clamped to 0: full volume in one step.
    op.egSelectAttack = kRowFastAttack;
  }
}

void TOpl2::Write60(TOpl2Operator& op, uint8_t value) {
  op.attackRate = (value >> 4) ? static_cast<uint8_t>(16 + ((value >> 4) << 2)) : 0;
  UpdateAttackRate(op);
  op.decayRate = (value & 0x0F) ? static_cast<uint8_t>(16 + ((value & 0x0F) << 2)) : 0;
  op.egShiftDecay = kRates.shift[op.decayRate + op.keyScaleRate];
  op.egSelectDecay = kRates.select[op.decayRate + op.keyScaleRate];
}

void TOpl2::Write80(TOpl2Operator& op, uint8_t value) {
  op.sustainLevel = kSustainLevel[value >> 4];
  op.releaseRate = (value & 0x0F) ? static_cast<uint8_t>(16 + ((value & 0x0F) << 2)) : 0;
  op.egShiftRelease = kRates.shift[op.releaseRate + op.keyScaleRate];
  op.egSelectRelease = kRates.select[op.releaseRate + op.keyScaleRate];
}

void TOpl2::WriteE0(TOpl2Operator& op, uint8_t value) {
  if (fWaveSelect) op.waveOffset = static_cast<uint16_t>((value & 0x03) * kSinLen);
}

// Phase step and, when the key-scale rate changed, the envelope rate selectors.
void TOpl2::UpdateFrequency(TOpl2Channel& ch, TOpl2Operator& op) {
  op.pgStep = ch.phaseBase * op.multiplier;
  uint8_t ksr = static_cast<uint8_t>(ch.keyCode >> op.ksrShift);
  // The selectors can stay, since Write60 and Write80 compute them with the current keyScaleRate.
  if (op.keyScaleRate == ksr) return;
  op.keyScaleRate = ksr;
  UpdateAttackRate(op);
  op.egShiftDecay = kRates.shift[op.decayRate + ksr];
  op.egSelectDecay = kRates.select[op.decayRate + ksr];
  op.egShiftRelease = kRates.shift[op.releaseRate + ksr];
  op.egSelectRelease = kRates.select[op.releaseRate + ksr];
}

// Writing 0x98 to 0xA0 and 0x31 to 0xB0 keys channel 0 with blockFnum 0x1198: block 4, frequency
// number 408, and key code 8, or 9 with note select.
void TOpl2::WriteAB(uint8_t reg, uint8_t value) {
  TOpl2Channel& ch = fChannels[reg & 0x0F];
  uint32_t blockFnum;
  if (!(reg & 0x10)) {
    blockFnum = (ch.blockFnum & 0x1F00) | value;
  } else {
    blockFnum = (static_cast<uint32_t>(value & 0x1F) << 8) | (ch.blockFnum & 0xFF);
    // Keys are handled before the early return below, because a note is often keyed or released
    // without a change of pitch.
    for (auto& op : ch.op) {
      if (value & 0x20)
        KeyOn(op, kKeyMelodic);
      else
        KeyOff(op, kKeyMelodic);
    }
  }
  if (ch.blockFnum == blockFnum) return;
  uint32_t block = blockFnum >> 10;
  ch.blockFnum = blockFnum;
  ch.kslBase = kKslTable[blockFnum >> 6];
  ch.phaseBase = fFreqTable[blockFnum & 0x03FF] >> (7 - block);
  // Block in bits 3-1; bit 0 from frequency bit 9, or bit 8 with note select.
  ch.keyCode = static_cast<uint8_t>((blockFnum & 0x1C00) >> 9);
  if (fMode & 0x40)
    ch.keyCode |= static_cast<uint8_t>((blockFnum & 0x100) >> 8);
  else
    ch.keyCode |= static_cast<uint8_t>((blockFnum & 0x200) >> 9);
  // Both operators cache values derived from the channel's pitch, so both are refreshed.
  for (auto& op : ch.op) {
    op.attenuation = op.totalLevel + (ch.kslBase >> op.kslShift);
    UpdateFrequency(ch, op);
  }
}

void TOpl2::WriteBD(uint8_t value) {
  fAmDeep = (value & 0x80) != 0;
  fAmLevels = kAmSteps.level[fAmDeep].data();
  fVibDepth = (value & 0x40) ? 8 : 0;
  fRhythm = value & 0x3F;
  TOpl2Operator& bassMod = fChannels[6].op[0];
  TOpl2Operator& bassCar = fChannels[6].op[1];
  TOpl2Operator& hihat = fChannels[7].op[0];
  TOpl2Operator& snare = fChannels[7].op[1];
  TOpl2Operator& tom = fChannels[8].op[0];
  TOpl2Operator& cymbal = fChannels[8].op[1];
  auto key = [](TOpl2Operator& op, bool on) {
    if (on)
      KeyOn(op, kKeyRhythm);
    else
      KeyOff(op, kKeyRhythm);
  };
  bool rhythm = (fRhythm & 0x20) != 0;
  key(bassMod, rhythm && (value & 0x10));
  key(bassCar, rhythm && (value & 0x10));
  key(hihat, rhythm && (value & 0x01));
  key(snare, rhythm && (value & 0x08));
  key(tom, rhythm && (value & 0x04));
  key(cymbal, rhythm && (value & 0x02));
}

void TOpl2::WriteC0(TOpl2Channel& ch, uint8_t value) {
  TOpl2Operator& mod = ch.op[0];
  uint8_t fb = (value >> 1) & 7;
  mod.feedbackShift = fb ? static_cast<uint8_t>(fb + 7) : 0;
  mod.feedbackFactor = fb ? int32_t{1} << mod.feedbackShift : 0;
  mod.additive = (value & 1) != 0;
  mod.additiveMask = mod.additive ? -1 : 0;
}

// ---- per-sample work ----------------------------------------------------------

void TOpl2::AdvanceLfo() {
  fAmCounter += fAmStep;
  fAmCounter -= kAmSteps.wrap[fAmCounter >> kLfoShift];
  fAmValue = fAmLevels[fAmCounter >> kLfoShift];
  fVibCounter += fVibStep;
  fVibPosition = ((fVibCounter >> kLfoShift) & 7) | fVibDepth;
}

int32_t TOpl2::RhythmChannels() {
  const TOpl2Tables& t = *fTables;
  SettleNoise();
  const uint32_t noise = fNoiseRegister & 1;
  int32_t output = 0;

  // Bass drum: channel 6; with connection 1 only the carrier sounds.
  TOpl2Operator& mod = fChannels[6].op[0];
  TOpl2Operator& car = fChannels[6].op[1];
  const int32_t older = StepModulator(t, mod, fAmValue);
  const int32_t phaseMod = mod.additive ? 0 : older;
  uint32_t att = Attenuation(car, fAmValue);
  if (att < kEnvQuiet)
    output +=
        OperatorLevel(t, (car.pgCounter >> kFreqShift) + static_cast<uint32_t>(phaseMod), att, car.waveOffset) * 2;

  const TOpl2Operator& hihat = fChannels[7].op[0];
  const TOpl2Operator& snare = fChannels[7].op[1];
  const TOpl2Operator& tom = fChannels[8].op[0];
  const TOpl2Operator& cymbal = fChannels[8].op[1];
  const uint32_t p7 = hihat.pgCounter >> kFreqShift;
  const uint32_t p8 = cymbal.pgCounter >> kFreqShift;
  const uint32_t r = ((((p7 >> 2) ^ (p7 >> 7)) | (p7 >> 3)) | ((p8 >> 5) ^ (p8 >> 3))) & 1;

  att = Attenuation(hihat, fAmValue);
  if (att < kEnvQuiet) {
    uint32_t phase = r ? 0x234 : 0xD0;
    if (noise) phase = (phase & 0x200) ? 0x2D0 : 0x34;
    output += OperatorLevel(t, phase, att, hihat.waveOffset) * 2;
  }
  att = Attenuation(snare, fAmValue);
  if (att < kEnvQuiet) {
    uint32_t phase = ((p7 >> 8) & 1) ? 0x200 : 0x100;
    if (noise) phase ^= 0x100;
    output += OperatorLevel(t, phase, att, snare.waveOffset) * 2;
  }
  att = Attenuation(tom, fAmValue);
  if (att < kEnvQuiet) output += OperatorLevel(t, tom.pgCounter >> kFreqShift, att, tom.waveOffset) * 2;
  att = Attenuation(cymbal, fAmValue);
  if (att < kEnvQuiet) output += OperatorLevel(t, r ? 0x300 : 0x100, att, cymbal.waveOffset) * 2;
  return output;
}

void TOpl2::AdvanceEnvelopes() {
  fEgTimer += fEgTimerStep;
  uint32_t steps = fEgTimer >> kEgTimerBits;
  fEgTimer &= (1u << kEgTimerBits) - 1;
  // Counts up to the next one on which a listed envelope may move pass at once.
  const uint32_t toNextTurn = (fEgCounter | fEgDueMask) + 1 - fEgCounter;
  if (toNextTurn > steps) {
    fEgCounter += steps;
    return;
  }
  // Plain pointers and a masked shift: every index here is in range, and
  // checked builds would test each one per envelope and count.
  TOpl2Operator* const* moving = fMovingEnvelopes.data();
  const uint8_t* increments = kEgIncrement.data();
  for (; steps; --steps) {
    const uint32_t cnt = ++fEgCounter;
    if (cnt & fEgDueMask) continue;  // no envelope's turn
    for (size_t i = 0; i < fMovingCount; ++i) {
      TOpl2Operator& op = *moving[i];
      const TEnvelopeStep& step = op.egStep.data()[static_cast<size_t>(op.egState)];
      if (cnt & step.mask) continue;  // not this rate's turn
      const int32_t inc = increments[step.select + ((cnt >> (step.shift & 31)) & 7)];
      switch (op.egState) {
        case TEnvelopeState::Attack:
          op.egVolume += (~op.egVolume * inc) >> 3;
          if (op.egVolume <= 0) {
            op.egVolume = 0;
            op.egState = TEnvelopeState::Decay;
            fEgDueMask &= op.egStep[static_cast<size_t>(TEnvelopeState::Decay)].mask;
          }
          break;
        case TEnvelopeState::Decay:
          op.egVolume += inc;
          if (op.egVolume >= op.sustainLevel) {
            op.egState = TEnvelopeState::Sustain;
            fEgDueMask &= op.egStep[static_cast<size_t>(TEnvelopeState::Sustain)].mask;
          }
          break;
        case TEnvelopeState::Sustain:
          // A percussive envelope keeps releasing while it sustains.
          if (!op.sustained) {
            op.egVolume += inc;
            if (op.egVolume >= kMaxAttenuation) {
              op.egVolume = kMaxAttenuation;
              fPlanStale = true;  // silent from now on
            }
          }
          break;
        case TEnvelopeState::Release:
          op.egVolume += inc;
          if (op.egVolume >= kMaxAttenuation) {
            op.egVolume = kMaxAttenuation;
            op.egState = TEnvelopeState::Off;
            fPlanStale = true;
          }
          break;
        case TEnvelopeState::Off:
          break;
      }
    }
  }
}

void TOpl2::AdvancePhases() {
  // Plain pointers and a masked position: checked builds would test each
  // index against its bound, per operator and sample.
  TOpl2Operator* const* ops = fPhaseOps.data();
  const std::array<uint32_t, 16>* steps = fPhaseSteps.data();
  const uint32_t position = fVibPosition & 15;
  for (size_t i = 0; i < fPhaseCount; ++i) ops[i]->pgCounter += steps[i][position];
}

// Only the rhythm section reads the noise register: its steps are counted
// here and taken when it does.
void TOpl2::AdvanceNoise() {
  fNoiseCounter += fNoiseStep;
  fNoiseStepsOwed += fNoiseCounter >> kFreqShift;
  fNoiseCounter &= (1u << kFreqShift) - 1;
}

void TOpl2::SettleNoise() {
  for (; fNoiseStepsOwed; --fNoiseStepsOwed) {
    // With the low bit set, XOR 0x800302 before the shift.
    fNoiseRegister = (fNoiseRegister >> 1) ^ ((0u - (fNoiseRegister & 1)) & (0x800302 >> 1));
  }
}

namespace {

// Silent until its next key-on, which starts its phase afresh: switched off,
// or a sustain at the quietest level, where the volume can only stay.
bool SilentUntilKeyOn(const TOpl2Operator& op) {
  return op.egState == TEnvelopeState::Off || (op.egState == TEnvelopeState::Sustain && op.egVolume >= kMaxAttenuation);
}

// The step of each envelope state at the operator's current rates; a state
// that holds is let through once in 2^31 counts and then changes nothing.
void PlanEnvelope(TOpl2Operator& op) {
  auto set = [&op](TEnvelopeState state, uint8_t shift, uint8_t select) {
    op.egStep[static_cast<size_t>(state)] = TEnvelopeStep{(1u << shift) - 1, shift, select};
  };
  set(TEnvelopeState::Off, 32 - 1, kRowNoChange);
  set(TEnvelopeState::Attack, op.egShiftAttack, op.egSelectAttack);
  set(TEnvelopeState::Decay, op.egShiftDecay, op.egSelectDecay);
  set(TEnvelopeState::Release, op.egShiftRelease, op.egSelectRelease);
  if (op.sustained)
    set(TEnvelopeState::Sustain, 32 - 1, kRowNoChange);
  else
    set(TEnvelopeState::Sustain, op.egShiftRelease, op.egSelectRelease);
}

}  // namespace

// An operator that is silent until its next key-on needs no envelope or phase
// steps, and a channel of two such operators with no feedback left adds
// nothing; skipping them changes no sample. The rhythm section reads the
// phases of channel 7's modulator and channel 8's carrier whatever their
// envelopes do, so those two always run.
void TOpl2::PlanRender() {
  if (!fPlanStale) return;
  fPlanStale = false;
  fPlayingCount = fMovingCount = fPhaseCount = 0;
  fEgDueMask = ~0u;
  const int melodic = (fRhythm & 0x20) ? 6 : 9;
  for (int c = 0; c < 9; ++c) {
    TOpl2Channel& ch = fChannels[c];
    bool sounds = ch.op[0].lastOut[0] != 0 || ch.op[0].lastOut[1] != 0;
    for (int o = 0; o < 2; ++o) {
      TOpl2Operator& op = ch.op[o];
      const bool silent = SilentUntilKeyOn(op);
      sounds = sounds || !silent;
      if (!silent && !(op.egState == TEnvelopeState::Sustain && op.sustained)) {
        PlanEnvelope(op);
        fMovingEnvelopes[fMovingCount++] = &op;
        fEgDueMask &= op.egStep[static_cast<size_t>(op.egState)].mask;
      }
      const bool rhythmPhase = (c == 7 && o == 0) || (c == 8 && o == 1);
      if (silent && !rhythmPhase) continue;
      // The step for each vibrato position, as the frequency word moved by
      // the vibrato table gives it; the same one at all without vibrato.
      for (uint32_t position = 0; position < 16; ++position) {
        uint32_t step = op.pgStep;
        uint32_t blockFnum = ch.blockFnum;
        const int32_t offset = kVibTable[position + 16 * ((blockFnum & 0x0380) >> 7)];
        if (offset && op.vibrato) {
          blockFnum += static_cast<uint32_t>(offset);
          const uint32_t block = (blockFnum & 0x1C00) >> 10;
          step = (fFreqTable[blockFnum & 0x03FF] >> (7 - block)) * op.multiplier;
        }
        fPhaseSteps[fPhaseCount][position] = step;
      }
      fPhaseOps[fPhaseCount++] = &op;
    }
    if (sounds && c < melodic) fPlayingChannels[fPlayingCount++] = &ch;
  }
}

void TOpl2::Render(int16_t* buffer, size_t count) {
  PlanRender();
  // The rhythm section chosen once per call, not tested per sample.
  if (fRhythm & 0x20)
    RenderSamples<true>(buffer, count);
  else
    RenderSamples<false>(buffer, count);
}

template <bool kRhythm>
void TOpl2::RenderSamples(int16_t* buffer, size_t count) {
  const TOpl2Tables& t = *fTables;
  TOpl2Channel* const* playing = fPlayingChannels.data();
  for (size_t i = 0; i < count; ++i) {
    AdvanceLfo();
    int32_t output = 0;
    const uint32_t am = fAmValue;
    for (size_t c = 0; c < fPlayingCount; ++c) output += MelodicChannel(t, *playing[c], am);
    if constexpr (kRhythm) output += RhythmChannels();
    // Exact for whole gains too: the product is then a multiple of 1000.
    int64_t sample = int64_t{output} * fGainThousandths / 1000;
    if (static_cast<uint64_t>(sample + 32768) > 65535) {
      sample = std::clamp<int64_t>(sample, -32768, 32767);
      ++fClipped;
    }
    buffer[i] = static_cast<int16_t>(sample);
    AdvanceEnvelopes();
    AdvancePhases();
    AdvanceNoise();
  }
}
