// The demo's sounds and songs: 34 sound effects in all three sections of
// the audio archive, digitized copies as VOC files, the intro's voices, and
// three tunes composed here as MIDI and converted by the program's MIDI
// converter.
#include "demo/demo_sound.h"

#include <algorithm>
#include <cmath>

#include "demo/demo_draw.h"
#include "music/midi_import.h"
#include "platform/audio.h"
#include "sound/audio_entry.h"
#include "sound/audiot.h"
#include "sound/voc.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr int kDemoSounds = 34;
constexpr int kDigiRate = 8000;

// --- MIDI ----------------------------------------------------------------------
struct TMidiEvent {
  uint32_t tick;
  int order;  // note-offs before note-ons at the same tick
  std::vector<uint8_t> bytes;
};

class TMidiTrack {
 public:
  void Program(int ch, int program) { Add(0, 1, {uint8_t(0xC0 | ch), uint8_t(program)}); }
  void Control(uint32_t tick, int ch, int controller, int value) {
    Add(tick, 1, {uint8_t(0xB0 | ch), uint8_t(controller), uint8_t(value)});
  }
  void Note(uint32_t tick, uint32_t length, int ch, int key, int velocity) {
    Add(tick, 2, {uint8_t(0x90 | ch), uint8_t(key), uint8_t(velocity)});
    Add(tick + length, 0, {uint8_t(0x80 | ch), uint8_t(key), 0x40});
  }
  void Meta(uint32_t tick, uint8_t type, std::vector<uint8_t> data) {
    std::vector<uint8_t> b = {0xFF, type};
    AppendVarLen(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    Add(tick, 1, b);
  }
  std::vector<uint8_t> Chunk() {
    std::stable_sort(events_.begin(), events_.end(), [](const TMidiEvent& a, const TMidiEvent& b) {
      return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> body;
    uint32_t last = 0;
    for (const TMidiEvent& e : events_) {
      AppendVarLen(body, e.tick - last);
      body.insert(body.end(), e.bytes.begin(), e.bytes.end());
      last = e.tick;
    }
    for (uint8_t b : {0x00, 0xFF, 0x2F, 0x00}) body.push_back(b);  // end of track
    std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
    AppendBE32(chunk, static_cast<uint32_t>(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
  }
  static void AppendVarLen(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
    while (n--) out.push_back(buf[n]);
  }
  static void AppendBE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
  }

 private:
  void Add(uint32_t tick, int order, std::vector<uint8_t> bytes) { events_.push_back({tick, order, std::move(bytes)}); }
  std::vector<TMidiEvent> events_;
};

std::vector<uint8_t> MidiFile(std::vector<TMidiTrack>& tracks, int division) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  out.push_back(static_cast<uint8_t>(tracks.size() >> 8));
  out.push_back(static_cast<uint8_t>(tracks.size()));
  out.push_back(static_cast<uint8_t>(division >> 8));
  out.push_back(static_cast<uint8_t>(division));
  for (TMidiTrack& t : tracks) {
    std::vector<uint8_t> c = t.Chunk();
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

TMidiTrack TempoTrack(uint32_t microsPerQuarter, const std::string& title) {
  TMidiTrack t;
  t.Meta(0, 0x03, std::vector<uint8_t>(title.begin(), title.end()));
  t.Meta(0, 0x51, {uint8_t(microsPerQuarter >> 16), uint8_t(microsPerQuarter >> 8), uint8_t(microsPerQuarter)});
  t.Meta(0, 0x58, {4, 2, 24, 8});
  return t;
}

// Chords as root keys of minor or major triads.
struct TChord {
  int root;
  bool minor;
};
}  // namespace

std::vector<uint8_t> DemoSongMidi() {
  // 120 bpm, 16 bars: A minor, F, C, G; lead, bass, chords and drums.
  constexpr int q = 96;
  constexpr int bar = 4 * q;
  const TChord chords[4] = {{57, true}, {53, false}, {48, false}, {55, false}};
  std::vector<TMidiTrack> tracks;
  tracks.push_back(TempoTrack(500000, "Krantel demo song"));
  TMidiTrack lead, bass, pad, drums;
  lead.Program(0, 80);  // square lead
  bass.Program(1, 33);  // finger bass
  pad.Program(2, 4);    // electric piano
  lead.Control(0, 0, 7, 110);
  TDemoRandom rnd(0x50460001);
  for (int b = 0; b < 16; ++b) {
    TChord c = chords[b % 4];
    uint32_t t0 = static_cast<uint32_t>(b * bar);
    int third = c.minor ? 3 : 4;
    for (int k = 0; k < 4; ++k) pad.Note(t0 + uint32_t(k * q), q - 8, 2, c.root + (k % 2 ? third : 7), 70);
    for (int k = 0; k < 8; ++k)
      bass.Note(t0 + uint32_t(k * q / 2), q / 2 - 6, 1, c.root - 24 + (k % 4 == 3 ? 7 : 0), 95);
    if (b >= 2) {
      const int scale[5] = {0, third, 5, 7, 10};
      for (int k = 0; k < 8; ++k) {
        if (rnd.Below(6) == 0) continue;  // rests
        int key = c.root + 12 + scale[rnd.Below(5)];
        uint32_t len = rnd.Below(3) == 0 ? q : q / 2;
        lead.Note(t0 + uint32_t(k * q / 2), len - 8, 0, key, 100);
      }
    }
    for (int k = 0; k < 8; ++k) {
      uint32_t t = t0 + uint32_t(k * q / 2);
      drums.Note(t, 20, 9, 42, 60);                   // closed hi-hat
      if (k % 4 == 0) drums.Note(t, 30, 9, 36, 110);  // kick
      if (k % 4 == 2) drums.Note(t, 30, 9, 38, 100);  // snare
    }
  }
  for (TMidiTrack* t : {&lead, &bass, &pad, &drums}) tracks.push_back(std::move(*t));
  return MidiFile(tracks, q);
}

std::vector<uint8_t> CalmSongMidi() {
  // 70 bpm, 12 bars of slow strings, a flute and a harp.
  constexpr int q = 120;
  constexpr int bar = 4 * q;
  const TChord chords[4] = {{60, false}, {57, true}, {53, false}, {55, false}};
  std::vector<TMidiTrack> tracks;
  tracks.push_back(TempoTrack(857143, "Krantel calm song"));
  TMidiTrack strings, flute, harp;
  strings.Program(0, 48);
  flute.Program(1, 73);
  harp.Program(2, 46);
  TDemoRandom rnd(0x50460002);
  for (int b = 0; b < 12; ++b) {
    TChord c = chords[b % 4];
    uint32_t t0 = static_cast<uint32_t>(b * bar);
    int third = c.minor ? 3 : 4;
    for (int k : {0, third, 7}) strings.Note(t0, bar - 10, 0, c.root - 12 + k, 60);
    for (int k = 0; k < 8; ++k)
      harp.Note(t0 + uint32_t(k * q / 2), q, 2,
                c.root + (k % 4 == 0   ? 0
                          : k % 4 == 1 ? third
                          : k % 4 == 2 ? 7
                                       : 12),
                55);
    if (b % 2 == 1) {
      int key = c.root + 12 + (rnd.Below(2) ? 7 : third);
      flute.Note(t0, 2 * q, 1, key, 80);
      flute.Note(t0 + uint32_t(2 * q), 2 * q - 10, 1, key - 2, 75);
    }
  }
  for (TMidiTrack* t : {&strings, &flute, &harp}) tracks.push_back(std::move(*t));
  return MidiFile(tracks, q);
}

std::vector<uint8_t> MenuSongMidi() {
  // 100 bpm, 8 bars: a fanfare over a marching bass, for the game's menus.
  constexpr int q = 96;
  constexpr int bar = 4 * q;
  const TChord chords[4] = {{50, true}, {46, false}, {48, false}, {45, false}};
  std::vector<TMidiTrack> tracks;
  tracks.push_back(TempoTrack(600000, "Krantel menu song"));
  TMidiTrack brass, bass, drums;
  brass.Program(0, 61);  // brass section
  bass.Program(1, 38);   // synth bass
  for (int b = 0; b < 8; ++b) {
    TChord c = chords[b % 4];
    uint32_t t0 = static_cast<uint32_t>(b * bar);
    int third = c.minor ? 3 : 4;
    const int motif[4] = {0, 7, 12, third + 12};
    for (int k = 0; k < 4; ++k) brass.Note(t0 + uint32_t(k * q), k == 3 ? q - 4 : q / 2, 0, c.root + 12 + motif[k], 96);
    for (int k = 0; k < 4; ++k) bass.Note(t0 + uint32_t(k * q), q - 10, 1, c.root - 12 + (k % 2 ? 7 : 0), 100);
    for (int k = 0; k < 4; ++k) drums.Note(t0 + uint32_t(k * q), 30, 9, k % 2 ? 38 : 36, 100);
  }
  for (TMidiTrack* t : {&brass, &bass, &drums}) tracks.push_back(std::move(*t));
  return MidiFile(tracks, q);
}

namespace {
std::vector<uint8_t> ConvertSong(std::vector<uint8_t> midi) {
  TMidiImportResult r = ImportMidiSong(std::move(midi), kDefaultImfRate);
  if (!r.song) return {};
  TBytesStream out;
  r.song->WriteIMF(out);
  return out.Bytes();
}

// --- sound effects -------------------------------------------------------------
// PC speaker: tone t plays 1193181 / (60 t) Hz.
uint8_t ToneFor(double hz) { return static_cast<uint8_t>(std::clamp(1193181.0 / (60.0 * hz), 1.0, 255.0)); }

std::shared_ptr<TAudioPCSpeaker> SpeakerSound(int i, TDemoRandom& rnd) {
  auto s = std::make_shared<TAudioPCSpeaker>();
  s->priority = static_cast<uint16_t>(10 + i * 3);
  int len = 12 + (i * 5) % 30;
  for (int k = 0; k < len; ++k) {
    double p = double(k) / len;
    double hz;
    switch (i % 5) {
      case 0:
        hz = 200 + 1800 * p;
        break;  // sweep up
      case 1:
        hz = 2000 - 1800 * p;
        break;  // sweep down
      case 2:
        hz = (k / 3) % 2 ? 0 : 600 + 100 * (i % 7);
        break;  // beeps
      case 3:
        hz = 500 + 300 * std::sin(k * 0.9);
        break;  // warble
      default:
        hz = 150 + rnd.Below(1500);
        break;  // rattle
    }
    s->data.push_back(hz <= 0 ? 0 : ToneFor(hz));
  }
  s->length = static_cast<int32_t>(s->data.size());
  return s;
}

std::shared_ptr<TAudioAdlib> AdlibSound(int i, TDemoRandom& rnd) {
  auto s = std::make_shared<TAudioAdlib>();
  s->priority = static_cast<uint16_t>(10 + i * 3);
  TInstrument& in = s->Instrument;
  // Five timbres, each varied by the sound's number.
  switch (i % 5) {
    case 0:  // bright square-ish lead
      in.mChar = 0x21, in.cChar = 0x21, in.mScale = 0x1A, in.cScale = 0x00, in.mAttack = 0xF2, in.cAttack = 0xF4;
      in.mSus = 0x34, in.cSus = 0x36, in.mWave = 2, in.cWave = 0, in.nConn = 0x0E;
      break;
    case 1:  // bell
      in.mChar = 0x07, in.cChar = 0x11, in.mScale = 0x25, in.cScale = 0x00, in.mAttack = 0xF6, in.cAttack = 0xF3;
      in.mSus = 0x14, in.cSus = 0x15, in.mWave = 0, in.cWave = 0, in.nConn = 0x04;
      break;
    case 2:  // noisy hit
      in.mChar = 0x0F, in.cChar = 0x00, in.mScale = 0x00, in.cScale = 0x00, in.mAttack = 0xF8, in.cAttack = 0xF6;
      in.mSus = 0x0A, in.cSus = 0x28, in.mWave = 0, in.cWave = 3, in.nConn = 0x0E;
      break;
    case 3:  // soft organ
      in.mChar = 0x31, in.cChar = 0x32, in.mScale = 0x4F, in.cScale = 0x04, in.mAttack = 0xD2, in.cAttack = 0xD2;
      in.mSus = 0x53, in.cSus = 0x63, in.mWave = 1, in.cWave = 1, in.nConn = 0x01;
      break;
    default:  // zap
      in.mChar = 0x01, in.cChar = 0x01, in.mScale = 0x10, in.cScale = 0x08, in.mAttack = 0xFF, in.cAttack = 0xF7;
      in.mSus = 0x0F, in.cSus = 0x2F, in.mWave = 3, in.cWave = 2, in.nConn = 0x08;
      break;
  }
  in.mScale = static_cast<uint8_t>(((in.mScale + i) & 0x3F) | (in.mScale & 0xC0));
  in.Name = "FX" + std::to_string(i + 1);
  s->block = static_cast<uint8_t>(3 + i % 3);
  int len = 14 + (i * 7) % 26;
  for (int k = 0; k < len; ++k) {
    double p = double(k) / len;
    int note;
    switch (i % 4) {
      case 0:
        note = 80 + static_cast<int>(170 * p);
        break;  // rising
      case 1:
        note = 250 - static_cast<int>(170 * p);
        break;  // falling
      case 2:
        note = (k % 6 < 2) ? 0x81 : (k % 6 < 4) ? 0xA3 : 0xC1;
        break;  // arpeggio
      default:
        note = k % 5 == 4 ? 0 : 100 + rnd.Below(140);
        break;  // sparkle
    }
    s->data.push_back(static_cast<uint8_t>(std::clamp(note, 0, 255)));
  }
  s->length = static_cast<int32_t>(s->data.size());
  return s;
}

TAudioSamplePtr DigitizedSample(int i, TDemoRandom& rnd) {
  int frames = kDigiRate * (12 + (i * 7) % 30) / 100;  // 0.12 to 0.41 s
  auto sample = TAudioSample::Create(frames, kDigiRate, SF_MONO8);
  double phase = 0;
  for (int n = 0; n < frames; ++n) {
    double p = double(n) / frames;
    double env = (1 - p) * std::min(1.0, n / 40.0);
    double v;
    switch (i % 4) {
      case 0:
        v = (rnd.Below(256) - 128) / 128.0;
        env *= 1 - p;
        break;  // explosion
      case 1:
        phase += 2 * kPi * (1800 - 1500 * p) / kDigiRate;
        v = std::sin(phase) > 0 ? 0.8 : -0.8;
        break;  // laser
      case 2:
        phase += 2 * kPi * (p < 0.33 ? 523 : p < 0.66 ? 659 : 784) / kDigiRate;
        v = std::sin(phase);
        break;  // pickup
      default:
        phase += 2 * kPi * (120 + 40 * std::sin(n * 0.01)) / kDigiRate;
        v = std::sin(phase) + 0.3 * (rnd.Below(256) - 128) / 128.0;
        break;  // rumble
    }
    sample->samples[size_t(n)] = static_cast<uint8_t>(std::clamp(128 + static_cast<int>(v * env * 110), 0, 255));
  }
  return sample;
}
}  // namespace

std::vector<TDemoFile> MakeDemoMusic() {
  std::vector<uint8_t> demo = ConvertSong(DemoSongMidi());
  std::vector<uint8_t> calm = ConvertSong(CalmSongMidi());
  std::vector<uint8_t> menu = ConvertSong(MenuSongMidi());
  if (demo.empty() || calm.empty() || menu.empty()) return {};
  // DUKEIIA.IMF is the song the game's menus play.
  return {{"DEMOSONG.IMF", demo}, {"CALM.IMF", calm}, {"DUKEIIA.IMF", menu}};
}

std::vector<TDemoFile> MakeDemoSounds() {
  TMuseAudioT archive;
  archive.NumSounds = kDemoSounds;
  archive.AudioEntries.resize(3 * kDemoSounds);
  std::vector<TDemoFile> files;
  TDemoRandom rnd(0x50FF0001);
  for (int i = 0; i < kDemoSounds; ++i) {
    archive.AudioEntries[size_t(i)] = SpeakerSound(i, rnd);
    archive.AudioEntries[size_t(kDemoSounds + i)] = AdlibSound(i, rnd);
    TAudioSamplePtr sample = DigitizedSample(i, rnd);
    auto chunk = TAudioSampled::FromSample(*sample);
    if (!chunk) return {};
    chunk->priority = static_cast<uint16_t>(10 + i * 3);
    archive.AudioEntries[size_t(2 * kDemoSounds + i)] = chunk;
    std::string loose = DigitizedSoundFile(i);
    if (!loose.empty()) {
      TBytesStream voc;
      if (!SaveAudioSampleVOC(*sample, voc, 0)) return {};
      files.push_back({loose, voc.Bytes()});
    }
  }
  // The voices of the game's intro, in the digitized sounds' format; their
  // own random numbers, so the sounds above stay as they were.
  TDemoRandom introRnd(0x50FF0002);
  for (int n = 3; n <= 9; ++n) {
    TAudioSamplePtr sample = DigitizedSample(n, introRnd);
    TBytesStream voc;
    if (!SaveAudioSampleVOC(*sample, voc, 0)) return {};
    files.push_back({"INTRO" + std::to_string(n) + ".MNI", voc.Bytes()});
  }
  TBytesStream data, header;
  if (!archive.SaveAudio(data, false)) return {};
  archive.SaveHeader(header);
  files.insert(files.begin(), {{"AUDIOHED.MNI", header.Bytes()}, {"AUDIOT.MNI", data.Bytes()}});
  return files;
}
