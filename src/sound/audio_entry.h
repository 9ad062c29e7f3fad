// The chunks of the audio archive (PC-speaker, AdLib, digitized sounds and
// IMF songs) and the 16-byte AdLib instrument record with its SBI file.
// All values are little-endian.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/stream.h"

class TInstrument {
 public:
  static constexpr int kRecordSize = 16;
  static constexpr int kSbiSize = 52;
  static constexpr int kSbiNameSize = 32;

  // Field order is the declaration order; the record on disk interleaves
  // modulator and carrier (mChar, cChar, mScale, cScale, ...).
  uint8_t mChar = 0;    // 0x20
  uint8_t mScale = 0;   // 0x40
  uint8_t mAttack = 0;  // 0x60
  uint8_t mSus = 0;     // 0x80
  uint8_t mWave = 0;    // 0xE0
  uint8_t cChar = 0;    // 0x23
  uint8_t cScale = 0;   // 0x43
  uint8_t cAttack = 0;  // 0x63
  uint8_t cSus = 0;     // 0x83
  uint8_t cWave = 0;    // 0xE3
  uint8_t nConn = 0;    // 0xC0
  uint8_t voice = 0;
  uint8_t mode = 0;
  uint8_t unused0 = 0;
  uint8_t unused1 = 0;
  uint8_t unused2 = 0;
  std::string Name;

  virtual ~TInstrument() = default;

  // The 16-byte record.
  virtual void WriteToStream(TStream& stream) const;
  // Null when the stream does not hold 16 bytes.
  static std::unique_ptr<TInstrument> ReadFromStream(TStream& stream);
  // A 52-byte SBI file ("SBI" 0x1A, 32-byte name, record); null for any
  // other size or signature. The stream form reads from the stream's start
  // and leaves it open.
  static std::unique_ptr<TInstrument> ReadSBI(const std::string& path);
  static std::unique_ptr<TInstrument> ReadSBI(TStream& stream);
  // The path form saves atomically and returns false quietly on failure.
  virtual bool WriteSBI(const std::string& path) const;
  virtual void WriteSBI(TStream& stream) const;
  virtual std::unique_ptr<TInstrument> Clone() const;

  bool operator==(const TInstrument& other) const;
};

class TAudioMusic;

class TAudioEntry {
 public:
  virtual ~TAudioEntry() = default;
  // Writes the chunk layout; bare omits the trailing bytes where the class
  // has optional ones. False when the entry cannot be stored as a chunk.
  virtual bool WriteToStream(TStream& stream, bool bare) const = 0;
  // Null for entries that are not sampled sound (AdLib, music).
  virtual TAudioSamplePtr ToAudioSample(int hertz) const;
};

using TAudioEntryPtr = std::shared_ptr<TAudioEntry>;

// Tone bytes at 140 per second: t = 0 silence, else a square wave of
// 1193181 / (60 t) Hz.
class TAudioPCSpeaker : public TAudioEntry {
 public:
  int32_t length = 0;
  uint16_t priority = 0;
  std::vector<uint8_t> data;

  bool WriteToStream(TStream& stream, bool bare) const override;
  TAudioSamplePtr ToAudioSample(int hertz) const override;
  std::shared_ptr<TAudioPCSpeaker> Clone() const;
  // Reads length, priority and the tone bytes (not the terminator). Null
  // when the stream ends early or length is negative.
  static std::shared_ptr<TAudioPCSpeaker> ReadFromStream(TStream& stream, bool bare);
};

// One-voice AdLib tone sequence: note bytes at 140 per second, the low eight
// bits of the OPL2 frequency number (0 = silence), played in `block`.
class TAudioAdlib : public TAudioEntry {
 public:
  static constexpr int kNameFieldSize = 9;

  int32_t length = 0;
  uint16_t priority = 0;
  TInstrument Instrument;  // its Name is the sound's name
  uint8_t block = 0;
  std::vector<uint8_t> data;

  bool WriteToStream(TStream& stream, bool bare) const override;
  std::shared_ptr<TAudioAdlib> Clone() const;
  // When not bare and the stream goes on, also reads the terminator and the
  // 9-byte name; an empty (or blank) name becomes "NO-NAME".
  static std::shared_ptr<TAudioAdlib> ReadFromStream(TStream& stream, bool bare);
  // The sound as an IMF song of 4-byte commands at imfRate ticks per
  // second; useConnection writes nConn to register 0xC0 (else 0).
  std::shared_ptr<TAudioMusic> ToAudioMusic(int imfRate, bool useConnection) const;
};

class TAudioSampled : public TAudioEntry {
 public:
  int32_t length = 0;
  uint16_t priority = 0;
  uint16_t hertz = 0;
  uint8_t bits = 8;
  uint8_t reference = 0;
  std::vector<uint8_t> data;  // unsigned 8-bit mono

  bool WriteToStream(TStream& stream, bool bare) const override;
  // A copy of the data at the entry's own rate; the argument is not used.
  TAudioSamplePtr ToAudioSample(int hertz) const override;
  static std::shared_ptr<TAudioSampled> ReadFromStream(TStream& stream, bool bare);
  // From any sample format (converted to 8-bit mono); null when the sample
  // cannot be converted or its rate does not fit 16 bits.
  static std::shared_ptr<TAudioSampled> FromSample(const TAudioSample& sample);
};

// An IMF song: 4-byte commands (register, value, 16-bit delay in ticks).
// The song carries no tick rate; whoever plays it chooses one.
class TAudioMusic : public TAudioEntry {
 public:
  int32_t length = 0;  // bytes of command data
  std::vector<uint8_t> data;

  // The chunk form: 16-bit length, the bytes, a terminator. False for songs
  // longer than 65535 bytes, which that length cannot hold.
  bool WriteToStream(TStream& stream, bool bare) const override;
  std::shared_ptr<TAudioMusic> Clone() const;
  // A chunk (type 1 song): the 16-bit count and that many bytes.
  static std::shared_ptr<TAudioMusic> ReadFromStream(TStream& stream, bool bare);

  // Song operations (music/imf_song.cpp).
  std::shared_ptr<TAudioMusic> ConvertRate(int fromRate, int toRate) const;
  int GetSampleCount() const;       // sum of all delays, in ticks
  int GetDuration(int rate) const;  // milliseconds
  uint8_t CheckChannels() const;    // bit 0 instrument/frequency, bit 1 key on/off on channel 0
  // A type 0 file: the first `length` bytes of data. False when it could
  // not be written; a file already there is then left as it was.
  bool WriteIMF(const std::string& path) const;
  void WriteIMF(TStream& stream) const;
  // The whole stream as a type 0 song; null when it cannot be opened.
  static std::shared_ptr<TAudioMusic> ReadIMF(const std::string& path);
  static std::shared_ptr<TAudioMusic> ReadIMF(TStream& stream);
};
