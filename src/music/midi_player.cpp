#include "music/midi_player.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "base/log.h"
#include "base/text_util.h"
#include "music/tick_carry.h"

namespace {
constexpr int kMetaEndOfTrack = 0x2F;
constexpr int kMetaTempo = 0x51;
constexpr int kMetaTimeSignature = 0x58;
constexpr int kMetaTrackName = 0x03;
constexpr uint32_t kMaxDelta = 0x0FFFFFFF;  // what four bytes of a MIDI number hold

[[noreturn]] void ThrowOutOfBounds(int track) {
  throw std::runtime_error("Track " + std::to_string(track) + " out of bounds!");
}
}  // namespace

// Data bytes after a status byte, indexed by its high four bits: two for 0x8 to 0xB and 0xE, one
// for 0xC and 0xD. Both passes rely on it to stay in step with the stream. The entry for 0xF is 0
// because those events are told apart before the table is used.
const int TMidiPlayer::CommandLengths[16] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 2, 0};

// 256 is full volume for a channel, since SetChannelVolume shifts its product right by 8.
TMidiPlayer::TMidiPlayer() : AdlibPlayer(std::make_unique<TAdLibPlayer>()) { UserChannelVolume.fill(256); }

// --- forwarding to the driver ------------------------------------------------------

void TMidiPlayer::F_NoteOff(int channel, int key, int velocity) {
  if (AdlibPlayer) AdlibPlayer->NoteOff(channel, key, velocity);
}

void TMidiPlayer::F_NoteOn(int channel, int key, int velocity) {
  // Opens the clock in Convert: without keepLeadingSilence, ticks before the first note on are not
  // written. It is set before the driver is asked, so it does not depend on whether the note gets
  // a voice.
  FirstNotePlayed = 1;
  if (AdlibPlayer) AdlibPlayer->NoteOn(channel, key, velocity);
}

void TMidiPlayer::F_ControlChange(int channel, int controller, int value) {
  if (AdlibPlayer) AdlibPlayer->ControlChange(channel, controller, value);
}

void TMidiPlayer::F_ProgramChange(int channel, int program) {
  if (AdlibPlayer) AdlibPlayer->ProgramChange(channel, program);
}

void TMidiPlayer::F_PitchBend(int channel, int lsb, int msb) {
  if (AdlibPlayer) AdlibPlayer->SetPitchBend(channel, lsb, msb);
}

void TMidiPlayer::SendControlChange(int channel, int controller, int value) {
  F_ControlChange(channel, controller, value);
}

// --- volume and reset --------------------------------------------------------------

void TMidiPlayer::SetVolume(int volume) {
  TotalVolume = std::clamp(volume, 0, 255);
  SendChannelVolumes();
}

void TMidiPlayer::SetChannelVolume(int channel, int volume) {
  if (channel < 0 || channel > 15) return;
  // Scales by channel share (256 is full) and total volume (255 is full). Volume 100 at share 128
  // and total 255 gives 100 * 128 * 255 / 255 = 12800, and 12800 >> 8 = 50. The product is 64-bit
  // so that it cannot overflow on the way.
  int64_t v = static_cast<int64_t>(volume) * UserChannelVolume[static_cast<size_t>(channel)] * TotalVolume / 255;
  SendControlChange(channel, 7, static_cast<int>(v >> 8));
}

void TMidiPlayer::SendChannelVolumes() {
  for (int ch = 0; ch < 16; ++ch) SetChannelVolume(ch, ChannelVolume[static_cast<size_t>(ch)]);
}

void TMidiPlayer::AllNotesOff() {
  for (int ch = 0; ch < 16; ++ch) {
    // The sustain pedal (64) is released first, so that it cannot hold the notes which all notes
    // off (123) ends; 120 then silences what still sounds.
    SendControlChange(ch, 64, 0);
    SendControlChange(ch, 123, 0);
    SendControlChange(ch, 120, 0);
  }
}

void TMidiPlayer::Reset() {
  AllNotesOff();
  for (int ch = 0; ch < 16; ++ch) {
    SendControlChange(ch, 121, 0);
    // Controllers 100 and 101 select registered parameter 0, the pitch-bend range. They must come
    // before 6 and 38, which write to whichever parameter is selected.
    SendControlChange(ch, 100, 0);
    SendControlChange(ch, 101, 0);
    SendControlChange(ch, 6, 2);  // pitch-bend range: 2 semitones
    SendControlChange(ch, 38, 0);
    ChannelVolume[static_cast<size_t>(ch)] = 255;
  }
  SendChannelVolumes();
  // Spares the next load a second reset. Convert clears the flag, because a conversion leaves the
  // channels changed.
  IsReset = 1;
  FirstNotePlayed = 0;
}

void TMidiPlayer::ExcludeTrack(int track) {
  if (track >= 0 && track < static_cast<int>(Tracks.size())) Tracks[static_cast<size_t>(track)].EMIDI_IncludeTrack = 0;
}

void TMidiPlayer::SetTempo(int bpm) {
  Tempo = bpm;
  // MIDI ticks per second: 120 bpm at 96 ticks per quarter note gives 192. FPSecondsPerTick is its
  // inverse in 16.16, here 65536 / 192 = 341. Both divisions drop the fraction, and a rate of 0
  // makes Convert write no time at all.
  int64_t rate = static_cast<int64_t>(bpm) * Division / 60;
  CurrentImfRate = static_cast<int32_t>(std::clamp<int64_t>(rate, 0, INT32_MAX));
  FPSecondsPerTick = CurrentImfRate > 0 ? 65536 / CurrentImfRate : 0;
  ++NumTempoChanges;
}

bool TMidiPlayer::EMIDI_AffectsCurrentCard(int card, int type) { return card == kAllCards || card == type; }

// Weights a position so that two of them compare as plain integers, with the measure counting
// most: measure 2, beat 1, tick 0 gives 131072 + 512 = 131584. InitEMIDI uses it to find the track
// that ends last.
int64_t TMidiPlayer::RelativeBeat(int64_t measure, int64_t beat, int64_t tick) {
  return measure * 65536 + beat * 512 + tick;
}

// --- reading the song buffer -------------------------------------------------------

int TMidiPlayer::ByteAt(int64_t pos) const {
  // Past the end reads as 0, so a damaged song can never read outside it.
  const std::vector<uint8_t>& song = SongBuffer;  // the checked build checks each member touch
  return pos >= 0 && pos < static_cast<int64_t>(song.size()) ? song[static_cast<size_t>(pos)] : 0;
}

// The position moves on even past the end of the buffer, so OutOfBounds can notice an overrun
// afterwards.
int TMidiPlayer::GetNextEvent(TTrack& track) { return ByteAt(track.pos++); }

int32_t TMidiPlayer::ReadDelta(TTrack& track) {
  // Saturates: a number of more than four groups stays at the largest one
  // instead of wrapping round to a short one.
  uint64_t value = 0;
  // Seven bits come from each byte, highest group first, and the top bit says that another
  // follows: 0x81 0x48 gives 1 * 128 + 72 = 200. The loop ends on a cut-off song too, because the
  // 0 read past the end has no top bit.
  int b;
  do {
    b = GetNextEvent(track);
    value = std::min<uint64_t>((value << 7) | static_cast<uint64_t>(b & 0x7F), kMaxDelta);
  } while (b & 0x80);
  return static_cast<int32_t>(value);
}

uint32_t TMidiPlayer::ReadNumber(const uint8_t* bytes, int n) {
  uint32_t v = 0;
  // Highest byte first, as MIDI headers store numbers: 0x01 0xE0 gives 480. The caller must make
  // sure the bytes exist; LoadBuffer does so by checking the size beforehand.
  for (int i = 0; i < std::min(n, 4); ++i) v = (v << 8) | bytes[i];
  return v;
}

uint32_t TMidiPlayer::ReadNumberLE(const uint8_t* bytes, int n) {
  uint32_t v = 0;
  // Starts at the last byte, so the first one ends up lowest.
  for (int i = std::min(n, 4) - 1; i >= 0; --i) v = (v << 8) | bytes[i];
  return v;
}

// Returns the status to use and leaves pos at the first data byte in either case. A data byte
// before the first status yields 0, a command with no data; the byte is then read as part of the
// next delta, so the track still moves forward.
int TMidiPlayer::ChannelStatus(TTrack& track, int event) {
  if (event < 0x80) {
    // A data byte: running status, and the byte is read again as data.
    --track.pos;
    return track.RunningStatus;
  }
  track.RunningStatus = event;
  return event;
}

void TMidiPlayer::SysEx(TTrack& track) {
  // The length is stored like a delta. The contents are skipped unread, which keeps pos at the
  // next delta.
  int32_t length = ReadDelta(track);
  track.pos += length;
}

void TMidiPlayer::MetaEvent(TTrack& track) {
  int type = GetNextEvent(track);
  int32_t length = ReadDelta(track);
  // The cases look at the contents through data and leave pos alone. The one step at the end then
  // skips the declared length, whether the type is known or not and however much of it was used.
  int64_t data = track.pos;
  switch (type) {
    case kMetaEndOfTrack:
      track.active = 0;
      // The pre-scan lowers this counter as well; ResetTracks counts afresh before conversion.
      --ActiveTracks;
      break;
    case kMetaTempo: {
      // The three bytes hold microseconds per quarter note: 500000 gives 120 bpm. The division
      // drops the fraction, and a value above 60000000 gives 0.
      int us = (ByteAt(data) << 16) | (ByteAt(data + 1) << 8) | ByteAt(data + 2);
      int bpm = us > 0 ? 60000000 / us : 0;
      // A tempo that leaves no MIDI ticks per second cannot be timed: the
      // song is refused after the pre-scan and the event never applies.
      if (bpm <= 0 || static_cast<int64_t>(bpm) * Division / 60 <= 0)
        fBadTiming = true;
      else
        SetTempo(bpm);
      break;
    }
    case kMetaTimeSignature: {
      // A new signature starts at a measure line, so a measure already begun is counted as
      // finished.
      if (Tick > 0 || Beat > 1) ++Measure;
      Tick = 0;
      Beat = 1;
      BeatsPerMeasure = ByteAt(data);
      // The denominator is stored as a power of two. For 6/8 the bytes are 6 and 3, so TimeBase is
      // 8, and with a Division of 96 a beat has 96 * 4 / 8 = 48 ticks. Powers of 31 and up would
      // not fit the shift, so they leave the beat as it was.
      int d = ByteAt(data + 1);
      if (d < 31) {
        TimeBase = 1 << d;
        TicksPerBeat = Division * 4 / TimeBase;
      }
      break;
    }
    case kMetaTrackName: {
      // The declared length may run past the buffer, so the name is cut to the bytes that exist.
      // With none left it becomes empty and the offset is not applied.
      int64_t avail = std::max<int64_t>(0, static_cast<int64_t>(SongBuffer.size()) - data);
      int64_t n = std::min<int64_t>(length, avail);
      track.TrackName.assign(reinterpret_cast<const char*>(SongBuffer.data()) + (n > 0 ? data : 0),
                             static_cast<size_t>(n));
      break;
    }
    default:
      break;
  }
  track.pos += length;
}

// --- position ----------------------------------------------------------------------

void TMidiPlayer::AdvanceTick() {
  // Each member is touched once: the checked build checks every touch.
  int32_t &tick = Tick, &beat = Beat;
  const int32_t ticksPerBeat = TicksPerBeat, beatsPerMeasure = BeatsPerMeasure;
  ++PositionInTicks;
  Time += FPSecondsPerTick;
  ++tick;
  // A time signature can leave zero ticks per beat or beats per measure;
  // the position then just keeps counting instead of wrapping forever.
  if (ticksPerBeat > 0)
    while (tick > ticksPerBeat) {
      tick -= ticksPerBeat;
      ++beat;
    }
  if (beatsPerMeasure > 0)
    while (beat > beatsPerMeasure) {
      beat -= beatsPerMeasure;
      ++Measure;
    }
}

void TMidiPlayer::AdvanceTicks(int64_t n) {
  if (n <= 0) return;
  // Each member is touched once: the checked build checks every touch.
  int32_t &position = PositionInTicks, &tickNow = Tick, &beatNow = Beat, &measure = Measure;
  const int64_t ticksPerBeat = TicksPerBeat, beatsPerMeasure = BeatsPerMeasure;
  position = static_cast<int32_t>(position + n);
  Time += static_cast<int64_t>(FPSecondsPerTick) * n;
  int64_t tick = tickNow + n, beat = beatNow;
  if (ticksPerBeat > 0 && tick > ticksPerBeat) {
    int64_t k = (tick - 1) / ticksPerBeat;
    tick -= k * ticksPerBeat;
    beat += k;
  }
  if (beatsPerMeasure > 0 && beat > beatsPerMeasure) {
    int64_t k = (beat - 1) / beatsPerMeasure;
    beat -= k * beatsPerMeasure;
    measure = static_cast<int32_t>(measure + k);
  }
  tickNow = static_cast<int32_t>(tick);
  beatNow = static_cast<int32_t>(beat);
}

void TMidiPlayer::ResetPosition(int context) {
  Tick = 0;
  Beat = 1;
  Measure = 1;
  Time = 0;
  BeatsPerMeasure = 4;
  TicksPerBeat = Division;
  TimeBase = 4;
  PositionInTicks = 0;
  Context = context;
}

void TMidiPlayer::ResetTracks() {
  // The clock goes back to the start but the tempo does not: ResetPosition leaves Tempo and the
  // rates as they are.
  ResetPosition(0);
  ActiveTracks = 0;
  for (auto& t : Tracks) {
    t.pos = t.start;
    // Reading the first delta here leaves pos at the first event. PrescanTrack counts on that, as
    // it does not rewind the track itself.
    t.Delay = ReadDelta(t);
    // Tracks that the EMIDI rules or ExcludeTrack left out stay silent. Before the pre-scan the
    // flag is still 0 in new tracks, so PrescanTrack sets active itself.
    t.active = t.EMIDI_IncludeTrack;
    t.RunningStatus = 0;
    t.currentcontext = 0;
    t.Context[0].loopstart = t.start;
    t.Context[0].loopcount = 0;
    if (t.active) ++ActiveTracks;
  }
}

// --- loading and the EMIDI pre-scan ------------------------------------------------

int TMidiPlayer::LoadSong(const std::string& path) {
  LogLine("MidiPlayer :: LoadSong() started");
  // Cleared before anything can fail, so that Convert refuses to run after an unsuccessful load.
  SongLoaded = 0;
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes)) return MIDI_ERR_NOT_MIDI;
  SongBuffer = std::move(bytes);
  return LoadBuffer();
}

int TMidiPlayer::LoadSong(TStream& stream) {
  LogLine("MidiPlayer :: LoadSong() started");
  SongLoaded = 0;
  stream.Seek(0);
  SongBuffer = ReadAllBytes(stream);
  return LoadBuffer();
}

int TMidiPlayer::LoadSong(std::vector<uint8_t> bytes) {
  LogLine("MidiPlayer :: LoadSong() started");
  SongLoaded = 0;
  SongBuffer = std::move(bytes);
  return LoadBuffer();
}

int TMidiPlayer::LoadBuffer() {
  const int64_t size = static_cast<int64_t>(SongBuffer.size());
  const uint8_t* b = SongBuffer.data();
  Tracks.clear();
  NumTracks = 0;
  // 14 bytes is the smallest header: an 8-byte chunk head and three 16-bit fields. Testing the
  // size first keeps the reads below inside the buffer, and the upper limit lets track lengths fit
  // 32 bits.
  if (size < 14 || std::memcmp(b, "MThd", 4) != 0 || size > INT32_MAX) return MIDI_ERR_NOT_MIDI;
  int64_t headerLength = ReadNumber(b + 4, 4);
  if (ReadNumber(b + 8, 2) > 1) return MIDI_ERR_FORMAT;
  int tracks = static_cast<int>(ReadNumber(b + 10, 2));
  if (tracks == 0) return MIDI_ERR_NO_TRACKS;
  Division = static_cast<int16_t>(ReadNumber(b + 12, 2));
  if (Division < 0) Division = 96;  // time-code division: not supported
  if (Division == 0) return MIDI_ERR_TIMING;

  // Every track chunk must lie within the file; its 8-byte header bounds
  // the count before anything is allocated.
  int64_t pos = 8 + headerLength;
  if (pos > size || tracks > (size - pos) / 8) return MIDI_ERR_TRACK;
  Tracks.resize(static_cast<size_t>(tracks));
  for (auto& t : Tracks) {
    // Track chunks must follow one another directly; a chunk of another kind between them refuses
    // the song.
    if (pos > size - 8 || std::memcmp(b + pos, "MTrk", 4) != 0) return MIDI_ERR_TRACK;
    int64_t length = ReadNumber(b + pos + 4, 4);
    t.start = pos + 8;
    if (length > size - t.start) return MIDI_ERR_TRACK;
    t.length = static_cast<int32_t>(length);
    pos = t.start + length;
  }
  NumTracks = tracks;

  InitEMIDI();
  if (fBadTiming) return MIDI_ERR_TIMING;
  if (fTooLong) return MIDI_ERR_TOO_LONG;
  // The pre-scan sent the song's own tempo events through SetTempo, so the MIDI default is put
  // back for conversion to start from.
  SetTempo(120);
  SongLoaded = 1;
  if (!IsReset) Reset();
  LogLine("MidiPlayer :: LoadSong() finished");
  return MIDI_OK;
}

void TMidiPlayer::InitEMIDI() {
  NumTempoChanges = 0;
  fBadTiming = false;
  fTooLong = false;
  // Sets each track on its first event for the pre-scan. The second call at the end rewinds them
  // again and counts the active ones, now that the include flags are known.
  ResetTracks();
  TotalTime = 0;
  TotalTicks = TotalBeats = TotalMeasures = 0;
  LongestTrackTicks = 0;
  for (int i = 0; i < static_cast<int>(Tracks.size()); ++i) {
    PrescanTrack(i);
    TotalTime = std::max(TotalTime, Time);
    if (RelativeBeat(Measure, Beat, Tick) > RelativeBeat(TotalMeasures, TotalBeats, TotalTicks)) {
      TotalTicks = Tick;
      TotalBeats = Beat;
      TotalMeasures = Measure;
    }
  }
  ResetTracks();
}

// Runs through one track from its first event to its end without sending notes or controllers to
// the driver. What it finds holds for the whole track when converting, even where the controller
// comes late. A track that leaves its chunk before an end-of-track event throws.
void TMidiPlayer::PrescanTrack(int index) {
  TTrack& t = Tracks[static_cast<size_t>(index)];
  ResetPosition(-1);
  t.RunningStatus = 0;
  t.active = 1;
  t.EMIDI_ProgramChange = 0;
  t.EMIDI_VolumeChange = 0;
  t.EMIDI_IncludeTrack = 1;
  t.ResetContext();

  int64_t ticks = t.Delay;
  AdvanceTicks(t.Delay);
  if (ticks > kMaxSongTicks) fTooLong = true;
  bool includeFound = false;
  auto saveTiming = [&](TSongContext& c) {
    c.RunningStatus = t.RunningStatus;
    c.time = Time;
    c.FPSecondsPerTick = FPSecondsPerTick;
    c.tick = Tick;
    c.beat = Beat;
    c.measure = Measure;
    c.BeatsPerMeasure = BeatsPerMeasure;
    c.TicksPerBeat = TicksPerBeat;
    c.TimeBase = TimeBase;
  };

  t.EventCount = 0;
  while (t.active && !fTooLong) {
    int event = GetNextEvent(t);
    ++t.EventCount;
    if (event == 0xF0 || event == 0xF7) {
      SysEx(t);
    } else if (event == 0xFF) {
      MetaEvent(t);
    } else if (event < 0xF0) {
      int status = ChannelStatus(t, event);
      int command = GetMidiCommand(status);
      int skip = CommandLengths[command];
      // Mono mode on (126) is read as the two-byte controller it is; skipping
      // a third byte for it would misread every event after it.
      if (command == 0xB) {
        int c1 = GetNextEvent(t);
        int c2 = GetNextEvent(t);
        // Controllers have read their two data bytes already, so nothing is left to skip. Other
        // commands are passed over unread by the step after this block.
        skip -= 2;
        switch (c1) {
          case 116:  // loop start
          case 118:  // song loop start
            // A count of 0 is kept as -1, which tells it apart from the 0 that means no loop.
            t.Context[0].loopcount = c2 == 0 ? -1 : c2;
            t.Context[0].pos = t.pos;
            t.Context[0].loopstart = t.pos;
            saveTiming(t.Context[0]);
            break;
          case 117:  // loop end
          case 119:
            if (c2 == 127) {
              t.Context[0].loopstart = 0;
              t.Context[0].loopcount = 0;
            }
            break;
          case 110:  // include track
            // An include for this card wins over includes for others, in either order: card 3 and
            // then card 7 drops the track and takes it back, while 7 and then 3 keeps it. An
            // exclude for this card drops the track at the point where it comes.
            if (EMIDI_AffectsCurrentCard(c2, kAdlibCard)) {
              includeFound = true;
              t.EMIDI_IncludeTrack = 1;
            } else if (!includeFound) {
              includeFound = true;
              t.EMIDI_IncludeTrack = 0;
            }
            break;
          case 111:  // exclude track
            if (EMIDI_AffectsCurrentCard(c2, kAdlibCard)) t.EMIDI_IncludeTrack = 0;
            break;
          case 112:
            // From the first 112 found, the whole track takes its programs from controller 112,
            // and conversion ignores its ordinary program changes. Controller 113 does the same
            // for volume and controller 7.
            t.EMIDI_ProgramChange = 1;
            break;
          case 113:
            t.EMIDI_VolumeChange = 1;
            break;
          case 114:  // context start
            // Slot 0 holds the track's own loop data, which leaves slots 1 to 6 for numbered
            // contexts.
            if (c2 >= 1 && c2 <= 6) {
              TSongContext& c = t.Context[static_cast<size_t>(c2)];
              c.pos = t.pos;
              c.loopstart = t.Context[0].loopstart;
              c.loopcount = t.Context[0].loopcount;
              saveTiming(c);
            }
            break;
          default:
            break;
        }
      }
      t.pos += skip;
    }
    // This must come before the bounds test: a correct end-of-track event finishes exactly at the
    // chunk's end, which OutOfBounds already counts as outside, and no delta follows it.
    if (!t.active) break;
    if (t.OutOfBounds()) ThrowOutOfBounds(index);
    int32_t delta = ReadDelta(t);
    ticks += delta;
    // Tested before the clock moves, which keeps the 32-bit position far from overflowing.
    if (ticks > kMaxSongTicks) {
      fTooLong = true;
      break;
    }
    AdvanceTicks(delta);
  }
  LongestTrackTicks = std::max(LongestTrackTicks, ticks);
}

// --- conversion --------------------------------------------------------------------

void TMidiPlayer::InterpretControllerInfo(TTrack& track, bool, int channel, int c1, int c2) {
  switch (c1) {
    case 7:
      // Volume goes through SetChannelVolume to be scaled, and whichever of 7 and 113 the track
      // does not use is dropped. The EMIDI controllers 110, 111, 114 and 115 stop here, so the
      // driver does not see them.
      if (!track.EMIDI_VolumeChange) SetChannelVolume(channel, c2);
      break;
    case 110:
    case 111:
    case 114:
    case 115:
      break;
    case 112:
      if (track.EMIDI_ProgramChange) F_ProgramChange(channel, c2 & 127);
      break;
    case 113:
      if (track.EMIDI_VolumeChange) SetChannelVolume(channel, c2);
      break;
    default:  // 126 (mono mode on) too, with no extra byte
      F_ControlChange(channel, c1, c2);
      break;
  }
}

void TMidiPlayer::ProcessNextTick() {
  if (!SongActive) return;
  for (auto& t : Tracks) {
    // Plays whatever is due now. A delta of 0 keeps the loop going, so the notes of a chord fall
    // on the same tick. Tracks are served in order, so a tempo change in an early track applies
    // before the later ones play.
    while (t.active && t.Delay == 0) {
      int event = GetNextEvent(t);
      if (event == 0xF0 || event == 0xF7) {
        SysEx(t);
      } else if (event == 0xFF) {
        MetaEvent(t);
      } else if (event < 0xF0) {
        int status = ChannelStatus(t, event);
        int command = GetMidiCommand(status);
        int channel = GetMidiChannel(status);
        int c1 = CommandLengths[command] >= 1 ? GetNextEvent(t) : 0;
        int c2 = CommandLengths[command] == 2 ? GetNextEvent(t) : 0;
        switch (command) {
          case 0x8:
            F_NoteOff(channel, c1, c2);
            break;
          case 0x9:
            F_NoteOn(channel, c1, c2);
            break;
          case 0xB:
            InterpretControllerInfo(t, false, channel, c1, c2);
            break;
          case 0xC:
            if (!t.EMIDI_ProgramChange) F_ProgramChange(channel, c1 & 127);
            break;
          case 0xE:
            F_PitchBend(channel, c1, c2);
            break;
          default:
            break;
        }
      }
      if (!t.active) break;
      // The pre-scan proved every track ends inside its chunk; this only
      // keeps a track from reading on if that ever did not hold.
      if (t.OutOfBounds()) {
        t.active = 0;
        --ActiveTracks;
        break;
      }
      t.Delay = ReadDelta(t);
    }
    if (t.active) --t.Delay;
    // The last track has ended, or none was active to begin with. Clearing SongActive stops
    // Convert, which still writes the wait for this final tick.
    if (ActiveTracks <= 0) {
      ResetTracks();
      SongActive = 0;
      break;
    }
  }
  AdvanceTick();
}

int TMidiPlayer::Convert(bool keepLeadingSilence) {
  if (!SongLoaded || !AdlibPlayer) return 1;
  SongActive = 1;
  LogLine("MidiPlayer :: Convert() started");
  ResetTracks();
  IsReset = 0;
  AdlibPlayer->Init();
  double carry = 0.0;
  TTickCarry ticks;
  // IMF ticks for count MIDI ticks, handed to the writer at once.
  auto waitTicks = [&](int64_t count) {
    if (!(FirstNotePlayed || keepLeadingSilence) || CurrentImfRate <= 0) return;
    ImfCreator().Wait(ticks.Advance(static_cast<double>(TargetImfRate) / CurrentImfRate, carry, count));
  };
  while (SongActive) {
    ProcessNextTick();
    waitTicks(1);
    if (!SongActive) break;
    // Ticks in which no track has an event change nothing but the clock:
    // pass them at once.
    int64_t idle = INT64_MAX;
    for (const auto& t : Tracks)
      if (t.active) idle = std::min<int64_t>(idle, t.Delay);
    if (idle <= 0 || idle == INT64_MAX) continue;
    for (auto& t : Tracks)
      if (t.active) t.Delay = static_cast<int32_t>(t.Delay - idle);
    AdvanceTicks(idle);
    waitTicks(idle);
  }
  ImfCreator().Done();
  const TAdLibPlayer& d = *AdlibPlayer;
  LogLine("MidiPlayer :: Convert() finished");
  LogLine("MidiPlayer :: Notes Total: " + std::to_string(d.NotesTotal) +
          ", Ignored: " + std::to_string(d.IgnoredNotes) + ", Killed: " + std::to_string(d.KilledNotes));
  std::string loss = d.NotesTotal > 0 ? PercentText(d.IgnoredNotes + d.KilledNotes, d.NotesTotal, 2) : "0.00";
  LogLine("MidiPlayer :: Loss: " + loss + " %");
  return 0;
}
