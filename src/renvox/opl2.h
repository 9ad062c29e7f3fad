// Table-driven YM3812 (OPL2) emulator: one chip, mono 16-bit output.
// Laid out like the chip: operators inside channels inside the chip, register
// writes decoded by group, and the per-sample work as small steps in a fixed
// order. Nothing in the per-sample path allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

struct TOpl2Tables;

enum class TEnvelopeState : uint8_t { Off = 0, Release = 1, Sustain = 2, Decay = 3, Attack = 4 };

// Key sources of an operator: a melodic key (0xB0) and a rhythm key (0xBD).
constexpr uint8_t kKeyMelodic = 1;
constexpr uint8_t kKeyRhythm = 2;

// One envelope state's rate: the state moves when the envelope counter has
// none of mask's bits set, by the increment row select at (counter >> shift).
struct TEnvelopeStep {
  uint32_t mask = ~0u;
  uint8_t shift = 0;
  uint8_t select = 0;
};

struct TOpl2Operator {
  // Phase generator (16.16 fixed point over the 1024-entry sine table).
  uint32_t pgCounter = 0;
  uint32_t pgStep = 0;      // without vibrato
  uint32_t multiplier = 0;  // twice the chip's factor
  bool vibrato = false;

  // Register values.
  uint32_t amMask = 0;       // all ones when tremolo is on
  bool sustained = false;    // envelope type (0x20 bit 5)
  uint8_t ksrShift = 2;      // 0 with 0x20 bit 4, else 2
  uint8_t kslShift = 31;     // 31: no key scaling
  uint32_t totalLevel = 0;   // 6 bits shifted left by 2
  uint32_t attenuation = 0;  // total level plus key scaling
  int32_t sustainLevel = 0;
  uint8_t attackRate = 0;  // 16 + 4r, or 0
  uint8_t decayRate = 0;
  uint8_t releaseRate = 0;
  uint16_t waveOffset = 0;  // waveform x 1024 into the sine table

  // Envelope generator.
  uint8_t keyScaleRate = 0;  // channel key code >> ksrShift
  uint8_t egShiftAttack = 0, egShiftDecay = 0, egShiftRelease = 0;
  uint8_t egSelectAttack = 0, egSelectDecay = 0, egSelectRelease = 0;  // row x 8
  TEnvelopeState egState = TEnvelopeState::Off;
  std::array<TEnvelopeStep, 5> egStep{};  // by state, from the rates above (set for each Render)
  int32_t egVolume = 511;                 // 0 loudest, 511 silent
  uint8_t key = 0;                        // kKeyMelodic | kKeyRhythm

  // Modulator only: feedback and connection.
  uint8_t feedbackShift = 0;         // 0 none, else 8..14
  int32_t feedbackFactor = 0;        // 0 none, else 1 << feedbackShift
  bool additive = false;             // connection 1: both operators sound
  int32_t additiveMask = 0;          // all ones when additive
  std::array<int32_t, 2> lastOut{};  // older, newer
};

struct TOpl2Channel {
  std::array<TOpl2Operator, 2> op;  // modulator, carrier
  uint32_t blockFnum = 0;           // 13 bits: block in 12-10, frequency number in 9-0
  uint32_t phaseBase = 0;           // frequency table entry >> (7 - block)
  uint32_t kslBase = 0;
  uint8_t keyCode = 0;
};

class TOpl2 {
 public:
  static constexpr uint32_t kClockHz = 3579545;

  // Builds the shared tables on first use, sets the rates for sampleRateHz and
  // resets the chip. Null when the chip cannot be made.
  static std::unique_ptr<TOpl2> Create(uint32_t sampleRateHz);

  // Direct register write; registers outside the map are ignored.
  void Write(uint8_t reg, uint8_t value);

  // Renders count samples: the chip's sum times the gain, clipped to 16 bits.
  void Render(int16_t* buffer, size_t count);

  // The output gain in thousandths (1..64000); 4000, four times the sum, is
  // the chip's own.
  static constexpr uint32_t kDefaultGainThousandths = 4000;
  void SetGain(uint32_t thousandths) { fGainThousandths = thousandths; }
  // Samples clipped to 16 bits since the chip was made.
  uint64_t ClippedSamples() const { return fClipped; }

  const TOpl2Channel& Channel(int index) const { return fChannels[index]; }

 private:
  TOpl2() = default;
  void SetRates(uint32_t sampleRateHz);
  void Reset();

  // Register groups.
  void WriteControl(uint8_t reg, uint8_t value);
  void Write20(TOpl2Channel& ch, TOpl2Operator& op, uint8_t value);
  void Write40(TOpl2Channel& ch, TOpl2Operator& op, uint8_t value);
  void Write60(TOpl2Operator& op, uint8_t value);
  void Write80(TOpl2Operator& op, uint8_t value);
  void WriteE0(TOpl2Operator& op, uint8_t value);
  void WriteAB(uint8_t reg, uint8_t value);
  void WriteBD(uint8_t value);
  void WriteC0(TOpl2Channel& ch, uint8_t value);
  void UpdateFrequency(TOpl2Channel& ch, TOpl2Operator& op);
  void UpdateAttackRate(TOpl2Operator& op);

  // The work of the Render calls, listed again at the start of a call after
  // a register write or an operator falling silent (keeping a silent one
  // listed costs time, not exactness).
  void PlanRender();
  template <bool kRhythm>
  void RenderSamples(int16_t* buffer, size_t count);

  // Per-sample steps, in this order.
  void AdvanceLfo();
  int32_t RhythmChannels();
  void AdvanceEnvelopes();
  void AdvancePhases();
  void AdvanceNoise();
  void SettleNoise();

  const TOpl2Tables* fTables = nullptr;
  uint32_t fGainThousandths = kDefaultGainThousandths;
  uint64_t fClipped = 0;

  // Made by PlanRender: the channels summed as melodic channels, the
  // operators whose envelope can move and those whose phase is ever heard,
  // with their phase step at each vibrato position.
  std::array<TOpl2Channel*, 9> fPlayingChannels{};
  std::array<TOpl2Operator*, 18> fMovingEnvelopes{};
  std::array<TOpl2Operator*, 18> fPhaseOps{};
  std::array<std::array<uint32_t, 16>, 18> fPhaseSteps{};  // by vibrato position
  // The bits of the envelope counter that are clear whenever any listed
  // envelope moves (the common part of their masks).
  uint32_t fEgDueMask = ~0u;
  bool fPlanStale = true;
  size_t fPlayingCount = 0, fMovingCount = 0, fPhaseCount = 0;
  std::array<TOpl2Channel, 9> fChannels;

  // Rates derived from the sample rate.
  std::array<uint32_t, 1024> fFreqTable{};  // phase step per frequency number at block 7
  uint32_t fAmStep = 0, fVibStep = 0;       // 8.24
  uint32_t fNoiseStep = 0;                  // 16.16
  uint32_t fEgTimerStep = 0;

  // Shared state.
  uint32_t fEgCounter = 0, fEgTimer = 0;
  uint32_t fAmCounter = 0, fVibCounter = 0;
  uint32_t fAmValue = 0;      // current tremolo attenuation
  uint32_t fVibPosition = 0;  // 0..7 plus 8 for the deep setting
  uint32_t fNoiseRegister = 1, fNoiseCounter = 0;
  uint64_t fNoiseStepsOwed = 0;
  uint8_t fRhythm = 0;  // 0xBD bits 5-0
  bool fAmDeep = false;
  const uint8_t* fAmLevels = nullptr;  // the tremolo levels at this depth, by counter top byte
  uint32_t fVibDepth = 0;              // 0 or 8
  bool fWaveSelect = false;
  uint8_t fMode = 0;                       // 0x08: CSM and note select
  std::array<uint32_t, 2> fTimerPeriod{};  // no effect on the sound
  uint8_t fTimerControl = 0;
};
