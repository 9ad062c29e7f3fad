// The MIDI sequencer: reads a Standard MIDI File, walks its tracks tick by
// tick with the extended-MIDI (EMIDI) rules for an AdLib card, and hands the
// channel events to the AdLib driver while timing its IMF writer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "music/adlib_player.h"
#include "platform/stream.h"

class TSongContext {
 public:
  int64_t pos = 0;
  int64_t loopstart = 0;
  int32_t loopcount = 0;
  int32_t RunningStatus = 0;
  int64_t time = 0;
  int32_t FPSecondsPerTick = 0;
  int32_t tick = 0;
  int32_t beat = 0;
  int32_t measure = 0;
  int32_t BeatsPerMeasure = 0;
  int32_t TicksPerBeat = 0;
  int32_t TimeBase = 0;
  int32_t Delay = 0;
  int32_t active = 0;
};

class TTrack {
 public:
  int64_t start = 0;   // first byte of the events in the song buffer
  int64_t pos = 0;     // next byte to read
  int32_t length = 0;  // bytes of events
  int32_t Delay = 0;   // ticks until the next event
  int32_t active = 0;
  int32_t RunningStatus = 0;
  int32_t currentcontext = 0;
  std::array<TSongContext, 7> Context;
  int32_t EMIDI_IncludeTrack = 0;
  int32_t EMIDI_ProgramChange = 0;
  int32_t EMIDI_VolumeChange = 0;
  std::string TrackName;
  int32_t EventCount = 0;  // events read by the pre-scan

  TTrack() { ResetContext(); }
  void ResetContext() { Context = {}; }
  bool OutOfBounds() const { return pos - start >= length; }
};

// LoadSong results.
enum : int {
  MIDI_OK = 0,
  MIDI_ERR_NOT_MIDI = 2,  // cannot be opened, or no "MThd"
  MIDI_ERR_FORMAT = 3,    // format above 1
  MIDI_ERR_NO_TRACKS = 4,
  MIDI_ERR_TRACK = 5,     // a track chunk without "MTrk", or running past the file's end
  MIDI_ERR_TIMING = 6,    // division 0, or a tempo that gives no ticks per second
  MIDI_ERR_TOO_LONG = 7,  // a track longer than kMaxSongTicks
};

class TMidiPlayer {
 public:
  static constexpr int kAdlibCard = 7;
  static constexpr int kAllCards = 127;
  // Converting may walk every MIDI tick (at a step too fine to count in
  // bulk), so a track of absurd length (a few bytes can announce billions
  // of ticks) is refused instead of run.
  static constexpr int64_t kMaxSongTicks = int64_t{1} << 27;

  std::unique_ptr<TAdLibPlayer> AdlibPlayer;
  int32_t Tempo = 120;
  int32_t ActiveTracks = 0;
  uint8_t SongActive = 0;
  uint8_t SongLoaded = 0;
  uint8_t IsReset = 0;
  int32_t NumTracks = 0;
  int32_t Tick = 0, Beat = 0, Measure = 0;
  int32_t BeatsPerMeasure = 0, TimeBase = 0;
  int32_t FPSecondsPerTick = 0;
  int32_t Division = 0;
  int64_t Time = 0;  // 16.16 seconds
  int32_t TicksPerBeat = 0;
  int32_t PositionInTicks = 0;
  int32_t Context = 0;
  int64_t TotalTime = 0;
  int32_t TotalTicks = 0, TotalBeats = 0, TotalMeasures = 0;
  int64_t LongestTrackTicks = 0;  // MIDI ticks of the longest track, from the pre-scan
  std::vector<TTrack> Tracks;
  static const int CommandLengths[16];
  int32_t CurrentImfRate = 0;
  int32_t TargetImfRate = 560;
  int32_t NumTempoChanges = 0;
  int32_t FirstNotePlayed = 0;
  std::array<int32_t, 16> ChannelVolume{};
  std::array<int32_t, 16> UserChannelVolume{};
  int32_t TotalVolume = 255;
  std::vector<uint8_t> SongBuffer;

  TMidiPlayer();
  virtual ~TMidiPlayer() = default;

  virtual void F_NoteOff(int channel, int key, int velocity);
  virtual void F_NoteOn(int channel, int key, int velocity);
  virtual void F_ControlChange(int channel, int controller, int value);
  virtual void F_ProgramChange(int channel, int program);
  virtual void F_PitchBend(int channel, int lsb, int msb);
  // 0 on success, else one of the MIDI_ERR_* codes. The pre-scan throws
  // std::runtime_error "Track n out of bounds!".
  virtual int LoadSong(const std::string& path);
  virtual int LoadSong(TStream& stream);
  virtual int LoadSong(std::vector<uint8_t> bytes);
  // 1 when no song is loaded, else 0.
  virtual int Convert(bool keepLeadingSilence);
  virtual bool EMIDI_AffectsCurrentCard(int card, int type);
  virtual void InitEMIDI();
  virtual int64_t RelativeBeat(int64_t measure, int64_t beat, int64_t tick);
  virtual void ResetTracks();
  virtual void SendControlChange(int channel, int controller, int value);
  virtual void AllNotesOff();
  virtual void SetVolume(int volume);
  virtual void SetChannelVolume(int channel, int volume);
  virtual void SendChannelVolumes();
  virtual void Reset();
  virtual void ExcludeTrack(int track);
  virtual void SetTempo(int bpm);
  virtual void MetaEvent(TTrack& track);
  virtual void SysEx(TTrack& track);
  virtual void InterpretControllerInfo(TTrack& track, bool timeSet, int channel, int c1, int c2);
  virtual int GetNextEvent(TTrack& track);
  virtual int32_t ReadDelta(TTrack& track);
  static int GetMidiCommand(int status) { return status >> 4; }
  static int GetMidiChannel(int status) { return status & 15; }
  static uint32_t ReadNumber(const uint8_t* bytes, int n);
  static uint32_t ReadNumberLE(const uint8_t* bytes, int n);
  virtual void ProcessNextTick();
  virtual void AdvanceTick();

  TImfCreator& ImfCreator() { return *AdlibPlayer->ImfCreator; }

 private:
  // The musical position moves on by n ticks at once (the pre-scan's way).
  void AdvanceTicks(int64_t n);
  // Start of song: tick 0 of beat 1 of measure 1 in 4/4, in that context.
  void ResetPosition(int context);
  int ByteAt(int64_t pos) const;
  // Reads a channel event's status (running status applied); -1 for 0xFn.
  int ChannelStatus(TTrack& track, int event);
  void PrescanTrack(int index);
  int LoadBuffer();
  bool fBadTiming = false;
  bool fTooLong = false;
};
