// The AdLib MIDI driver: plays MIDI channel events on nine melodic OPL2
// voices and records every register write through a TImfCreator.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "music/imf_creator.h"

class TVoice {
 public:
  TVoice* _next = nullptr;
  TVoice* _prev = nullptr;
  int32_t num = 0;
  int32_t key = 0;
  int32_t velocity = 0;
  int32_t channel = -1;
  int32_t pitchleft = 0;  // block and frequency number, key-on bit clear
  int32_t pitchright = 0;
  int32_t timbre = -1;
  int32_t port = 0;
  int32_t status = 0;  // 0x2000 while the note is on
};

// Intrusive list over the player's own voices; it owns nothing.
class TVoiceList {
 public:
  TVoice* _start = nullptr;
  TVoice* _end = nullptr;

  void AddToTail(TVoice* voice);
  // A voice that is not in this list leaves it unchanged.
  void Remove(TVoice* voice);
  bool Contains(const TVoice* voice) const;
  bool Empty() const { return _start == nullptr; }
  void Clear() { _start = _end = nullptr; }
};

class TAChannel {
 public:
  TVoiceList Voices;  // oldest first
  int32_t Timbre = 0;
  int32_t PitchBend = 0;
  int32_t KeyOffset = 0;
  int32_t KeyDetune = 0;
  int32_t Volume = 90;
  int32_t EffectiveVolume = 0;
  int32_t Pan = 64;
  int32_t Detune = 0;
  int32_t RPN = 0;
  int32_t PitchBendRange = 200;
  int32_t PitchBendSemiTones = 2;
  int32_t PitchBendHundreds = 0;
};

class TTimbre {
 public:
  std::array<uint8_t, 2> SAVEK{};  // [0] modulator, [1] carrier
  std::array<uint8_t, 2> Level{};
  std::array<uint8_t, 2> Env1{};
  std::array<uint8_t, 2> Env2{};
  std::array<uint8_t, 2> Wave{};
  uint8_t Feedback = 0;
  int32_t Transpose = 0;
  int32_t Velocity = 0;
};

class TAdLibPlayer {
 public:
  static constexpr int kVoices = 9;
  static constexpr int kChannels = 16;
  static constexpr int kPercussionChannel = 9;
  static constexpr int kTimbreRecordSize = 13;
  static constexpr int kTimbreBankSize = 256 * kTimbreRecordSize;

  std::unique_ptr<TImfCreator> ImfCreator;
  std::array<TVoice, 18> Voices;
  std::array<TAChannel, kChannels> Channels;
  TVoiceList Voice_Pool;
  std::array<uint8_t, 18> VoiceReserved{};
  std::array<TTimbre, 256> TimbreBank;
  int32_t AL_MaxMidiChannel = 16;
  int32_t IgnoredNotes = 0;
  int32_t KilledNotes = 0;
  int32_t NotesTotal = 0;

  static const int slotVoice[9][2];
  static const int offsetSlot[18];
  static const int NotePitch[32][12];
  std::array<int, 96> NoteMod12{};
  std::array<int, 96> NoteDiv12{};
  int VoiceLevel[18][2] = {};
  int VoiceKsl[18][2] = {};
  std::array<int, 8> OctavePitch{};

  // Loads the embedded bank "timbre.dat" and starts the song with the
  // register-0 command every converted song begins with.
  TAdLibPlayer();
  virtual ~TAdLibPlayer() = default;
  // The voice lists point into Voices: a copy would point into the original.
  TAdLibPlayer(const TAdLibPlayer&) = delete;
  TAdLibPlayer& operator=(const TAdLibPlayer&) = delete;

  virtual void Init();
  virtual void CalcPitchInfo();
  virtual void SetVoiceTimbre(int voice);
  virtual void SetVoiceVolume(int voice);
  virtual void SetVoicePitch(int voice);
  virtual void SetChannelVolume(int channel, int volume);
  virtual void SetChannelPan(int channel, int pan);
  virtual void SetChannelDetune(int channel, int detune);
  virtual void NoteOn(int channel, int key, int velocity);
  virtual void NoteOff(int channel, int key, int velocity);
  virtual void AllNotesOff(int channel);
  virtual int ReserveVoice(int voice);
  virtual int ReleaseVoice(int voice);
  virtual void ResetVoices();
  virtual int AllocVoice(int timbre);
  virtual int GetVoice(int channel, int key);
  virtual void SendOutput(int port, int reg, int value);
  virtual void SendOutputToPort(int port, int reg, int value);
  virtual void FlushCard(int port);
  virtual void Reset();
  virtual void ControlChange(int channel, int number, int value);
  virtual void ProgramChange(int channel, int program);
  virtual void SetPitchBend(int channel, int lsb, int msb);
  virtual void SetMaxMidiChannel(int channel);
  // False (bank unchanged) when fewer than 3328 bytes are given.
  virtual bool RegisterTimbreBank(const std::vector<uint8_t>& bytes);

 private:
  bool ChannelIgnored(int channel) const;
  // The key-off of one sounding voice: back to the pool's end.
  void ReleaseNote(TVoice& voice);
  int VoicePatch(const TVoice& voice) const;
};

// The embedded bank's bytes (empty when the resource is missing); read
// once, at start-up through LoadTimbreBank.
const std::vector<uint8_t>& DefaultTimbreBank();
bool LoadTimbreBank();
