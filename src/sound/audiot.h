// The game's audio archive: AUDIOHED.MNI (chunk offsets) and AUDIOT.MNI (the
// chunks). Sections: S PC-speaker sounds, S AdLib sounds, S digitized sounds,
// then music; each sound section ends with the tag "!ID!".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "sound/audio_entry.h"

class TMuseAudioT {
 public:
  // NumSndChunks + 1 entries, the last one the end of the data.
  std::vector<int32_t> Offsets;
  // One slot per chunk; null = no chunk.
  std::vector<TAudioEntryPtr> AudioEntries;
  int32_t NumSounds = 0;     // S; 0 until known (found from the section gaps)
  int32_t NumSndChunks = 0;  // N

  // The offset table; false when it cannot be opened or holds no offset.
  bool LoadHeader(const std::string& path);
  bool LoadHeader(TStream& stream);
  // The chunks after LoadHeader. False when the data cannot be opened or a
  // chunk does not fit in it; the archive then keeps what it had.
  bool LoadAudio(const std::string& path);
  bool LoadAudio(TStream& stream);
  // Writes the chunks and recomputes Offsets; save the header after it.
  bool SaveAudio(TStream& stream, bool bare);
  void SaveHeader(TStream& stream) const;
  // Both files as one save: the data and the header are written whole
  // before either replaces its old file, and when the second cannot, the
  // first gets its old contents back. Offsets change only once both are in
  // place; on failure *why tells what went wrong.
  bool SaveArchive(const std::string& headerPath, const std::string& dataPath, bool bare, std::string* why = nullptr);

  // Header and data into a fresh archive; null when either fails, so a
  // caller's current archive is only replaced by a complete one.
  static std::shared_ptr<TMuseAudioT> Load(TStream& header, TStream& data);

  // The section a chunk index falls in.
  enum class TKind { PCSpeaker, Adlib, Digitized, Music };
  TKind KindOf(int index) const;

  // Sound i (from 0) of a section; null for an empty slot, an index outside
  // the section or a chunk of another kind.
  const TAudioPCSpeaker* PCSpeakerSound(int i) const;
  const TAudioAdlib* AdlibSound(int i) const;
  const TAudioSampled* DigitizedSound(int i) const;

 private:
  template <class TEntry>
  const TEntry* SoundIn(int section, int i) const;
  // The chunks and the offsets they get, without touching the archive.
  bool WriteChunks(TStream& stream, bool bare, std::vector<int32_t>& offsets) const;
};

// The archive of the current game folder (AUDIOHED.MNI and AUDIOT.MNI, loose
// or from the CMP archive), each file's reading logged; null when either is
// missing or does not load.
std::shared_ptr<TMuseAudioT> LoadGameAudioT();

// Display name of sound i (from 0): settings SOUNDS / "sound" + (i + 1),
// default "SND_" + (i + 1).
std::string SoundName(int index);
// "SB_" + (i + 1) + ".MNI" for the sounds the game has digitized versions
// of, "" for the others.
std::string DigitizedSoundFile(int index);
// The game's SB_ file of sound i (loose or from the CMP archive) as a
// sample; null when the sound has none or it does not load (why then says
// what was wrong).
TAudioSamplePtr LoadDigitizedSoundFile(int index, std::string* why = nullptr);
// The digitized version of sound i: the game's SB_ file (loose or from the
// CMP archive), else the archive's digitized chunk; null when neither loads.
TAudioSamplePtr DigitizedSoundSample(const TMuseAudioT& archive, int index);
// Where that version is, without loading it: the SB_ file's name, "digi"
// for the archive's chunk, or "" when there is none.
std::string DigitizedSoundSource(const TMuseAudioT& archive, int index);
