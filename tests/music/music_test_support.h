// Small MIDI files built in memory, and a driver that records its notes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "music/adlib_player.h"

// Calls append to fBytes and return *this, so a track reads as one chain. The bytes hold events
// alone: MidiFile adds the chunk header and length, and an end-of-track event is there just when a
// test calls End.
class TMidiTrackBuilder {
 public:
  TMidiTrackBuilder& Event(uint32_t delta, std::initializer_list<uint8_t> bytes) {
    Delta(delta);
    fBytes.insert(fBytes.end(), bytes);
    return *this;
  }
  TMidiTrackBuilder& Meta(uint32_t delta, uint8_t type, const std::vector<uint8_t>& data) {
    Delta(delta);
    fBytes.push_back(0xFF);
    fBytes.push_back(type);
    Number(static_cast<uint32_t>(data.size()));
    fBytes.insert(fBytes.end(), data.begin(), data.end());
    return *this;
  }
  // Stores the value as three bytes, high byte first: 500000 becomes 07 A1 20. Bits above the low
  // 24 are lost.
  TMidiTrackBuilder& Tempo(uint32_t delta, uint32_t microseconds) {
    return Meta(delta, 0x51,
                {static_cast<uint8_t>(microseconds >> 16), static_cast<uint8_t>(microseconds >> 8),
                 static_cast<uint8_t>(microseconds)});
  }
  TMidiTrackBuilder& End(uint32_t delta = 0) { return Meta(delta, 0x2F, {}); }
  // Writes no delta time, so the caller puts one in front with Delta or among the bytes.
  TMidiTrackBuilder& Raw(std::initializer_list<uint8_t> bytes) {
    fBytes.insert(fBytes.end(), bytes);
    return *this;
  }
  TMidiTrackBuilder& Delta(uint32_t delta) {
    Number(delta);
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return fBytes; }

 private:
  // Writes a MIDI variable-length number: seven bits per byte, highest group first, with bit 7 set
  // on every byte but the last. 200 splits into 0x48 and 1 and is written 81 48. The do loop makes
  // zero one byte, and five groups are enough for 32 bits.
  void Number(uint32_t v) {
    uint8_t groups[5];
    int n = 0;
    do {
      groups[n++] = v & 0x7F;
      v >>= 7;
    } while (v);
    while (n > 1) fBytes.push_back(groups[--n] | 0x80);
    fBytes.push_back(groups[0]);
  }
  std::vector<uint8_t> fBytes;
};

inline void PutBE(std::vector<uint8_t>& b, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline std::vector<uint8_t> MidiFile(const std::vector<TMidiTrackBuilder>& tracks, int division = 96, int format = 1) {
  std::vector<uint8_t> b = {'M', 'T', 'h', 'd'};
  PutBE(b, 6, 4);
  PutBE(b, static_cast<uint32_t>(format), 2);
  PutBE(b, static_cast<uint32_t>(tracks.size()), 2);
  PutBE(b, static_cast<uint32_t>(division & 0xFFFF), 2);
  for (const auto& t : tracks) {
    b.insert(b.end(), {'M', 'T', 'r', 'k'});
    PutBE(b, static_cast<uint32_t>(t.Bytes().size()), 4);
    b.insert(b.end(), t.Bytes().begin(), t.Bytes().end());
  }
  return b;
}

// Every note-on the sequencer hands over, and whether a voice took it.
class TRecordingAdLib : public TAdLibPlayer {
 public:
  struct TNote {
    int channel, key, velocity;
    bool sounded;
  };
  std::vector<TNote> notes;
  std::vector<std::vector<int>> controls;  // channel, number, value

  void NoteOn(int channel, int key, int velocity) override {
    // The count is taken before the base class runs: if it is the same afterwards, the note was
    // not refused. A note with velocity 0 is recorded as not sounded either way.
    int ignored = IgnoredNotes;
    TAdLibPlayer::NoteOn(channel, key, velocity);
    notes.push_back({channel, key, velocity, velocity != 0 && IgnoredNotes == ignored});
  }
  void ControlChange(int channel, int number, int value) override {
    controls.push_back({channel, number, value});
    TAdLibPlayer::ControlChange(channel, number, value);
  }
};

struct TImfCommand {
  int reg, value, delay;
  int64_t time;  // ticks before the write
};

inline std::vector<TImfCommand> ParseImf(const std::vector<uint8_t>& b) {
  std::vector<TImfCommand> out;
  int64_t t = 0;
  for (size_t p = 0; p + 4 <= b.size(); p += 4) {
    // The delay is little-endian and follows its write, so it moves the time of the next command:
    // delays 5 and 3 put the third write at 8. A tail shorter than four bytes is left out.
    int d = b[p + 2] | (b[p + 3] << 8);
    out.push_back({b[p], b[p + 1], d, t});
    t += d;
  }
  return out;
}

// Times of the writes that switch a voice's key on (key bit 0 -> 1).
inline std::vector<int64_t> KeyOnTimes(const std::vector<uint8_t>& imf) {
  std::vector<int64_t> times;
  int keyReg[9] = {};
  for (const auto& c : ParseImf(imf)) {
    if (c.reg < 0xB0 || c.reg > 0xB8) continue;
    int& last = keyReg[c.reg - 0xB0];
    // Compared with the previous write to the same voice, so a rewrite with 0x20 still set adds no
    // time, but one after a key-off does.
    if ((c.value & 0x20) && !(last & 0x20)) times.push_back(c.time);
    last = c.value;
  }
  return times;
}

// Voices whose last key register write leaves the key on (bit v set).
inline int VoicesLeftKeyedOn(const std::vector<uint8_t>& imf) {
  int keyReg[9] = {};
  for (const auto& c : ParseImf(imf))
    if (c.reg >= 0xB0 && c.reg <= 0xB8) keyReg[c.reg - 0xB0] = c.value;
  int voices = 0;
  for (int v = 0; v < 9; ++v)
    if (keyReg[v] & 0x20) voices |= 1 << v;
  return voices;
}
