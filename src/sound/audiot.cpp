#include "sound/audiot.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

#include "base/log.h"
#include "base/settings.h"
#include "gamedata/game_files.h"
#include "platform/files.h"

namespace {
constexpr char kSectionTag[4] = {'!', 'I', 'D', '!'};
}

bool TMuseAudioT::LoadHeader(const std::string& path) {
  auto stream = TFileStream::Open(path, TFileMode::Read);
  if (!stream) return false;
  bool ok = LoadHeader(*stream);
  stream->Close();
  return ok;
}

bool TMuseAudioT::LoadHeader(TStream& stream) {
  stream.Seek(0);
  const int64_t count = stream.Size() / 4;
  // No offset at all leaves no chunk count to work with.
  if (count < 1 || count > INT32_MAX) return false;
  std::vector<int32_t> offsets(static_cast<size_t>(count));
  for (auto& offset : offsets) offset = stream.ReadSignedInt();
  if (stream.ReadFailed()) return false;
  Offsets = std::move(offsets);
  NumSndChunks = static_cast<int32_t>(count - 1);
  return true;
}

bool TMuseAudioT::LoadAudio(const std::string& path) {
  auto stream = TFileStream::Open(path, TFileMode::Read);
  if (!stream) return false;
  bool ok = LoadAudio(*stream);
  stream->Close();
  return ok;
}

bool TMuseAudioT::LoadAudio(TStream& stream) {
  const int32_t n = NumSndChunks;
  if (n < 0 || Offsets.size() != static_cast<size_t>(n) + 1) return false;
  const int64_t size = stream.Size();
  std::vector<TAudioEntryPtr> entries(static_cast<size_t>(n));
  bool known = NumSounds != 0;
  int32_t s = known ? NumSounds : n;

  stream.Seek(0);
  for (int32_t i = 0; i < n; ++i) {
    const int64_t start = Offsets[static_cast<size_t>(i)];
    const int64_t end = Offsets[static_cast<size_t>(i) + 1];
    if (end - start < 0) continue;
    // An ordinary chunk leaves a gap of 1 (its terminator) before the next;
    // the section tag makes it 5. An empty (zero-length) slot is looked at
    // too: when it opens a section, the gap stands before it, and skipping
    // it first would put the section end one slot late.
    if (!known && start - stream.Pos() > 1) {
      s = i;
      known = true;
    }
    if (end == start) continue;
    // A chunk must lie inside the data; reading one past its end would
    // leave a half-loaded archive.
    if (start < 0 || end > size) return false;
    // Only a chunk of at least 4 bytes can be the tag: an empty song at the
    // end of the file has 3.
    char head[4] = {};
    stream.Seek(start);
    if (end - start >= 4 && !stream.ReadBytes(head, 4)) return false;
    if (std::memcmp(head, kSectionTag, 4) == 0) {
      // A chunk of nothing but the tag is an empty slot that ends a section;
      // it leaves no gap, so it has to mark the section end itself.
      if (!known) {
        s = i + 1;
        known = true;
      }
      continue;
    }
    stream.Seek(start);
    TAudioEntryPtr entry;
    const int64_t sections = s;
    if (i < sections)
      entry = TAudioPCSpeaker::ReadFromStream(stream, false);
    else if (i < 2 * sections)
      entry = TAudioAdlib::ReadFromStream(stream, false);
    else if (i < 3 * sections)
      entry = TAudioSampled::ReadFromStream(stream, false);
    else
      entry = TAudioMusic::ReadFromStream(stream, false);
    if (!entry) return false;
    // A name field that ran short is no error, but it must not make the
    // next chunk fail.
    stream.ClearReadFailed();
    entries[static_cast<size_t>(i)] = std::move(entry);
  }
  AudioEntries = std::move(entries);
  NumSounds = s;
  return true;
}

TMuseAudioT::TKind TMuseAudioT::KindOf(int index) const {
  const int64_t s = NumSounds, i = index;
  if (i < s) return TKind::PCSpeaker;
  if (i < 2 * s) return TKind::Adlib;
  if (i < 3 * s) return TKind::Digitized;
  return TKind::Music;
}

bool TMuseAudioT::WriteChunks(TStream& stream, bool bare, std::vector<int32_t>& offsets) const {
  const size_t n = AudioEntries.size();
  if (n > static_cast<size_t>(INT32_MAX) - 1) return false;
  offsets.assign(n + 1, 0);
  // With no entry at all the end offset stays what it was.
  if (Offsets.size() == n + 1) offsets[n] = Offsets[n];
  const int64_t base = stream.Pos();
  const int64_t s = NumSounds;
  for (size_t i = 0; i < n; ++i) {
    int64_t pos = stream.Pos() - base;
    if (pos > INT32_MAX) return false;
    offsets[i] = static_cast<int32_t>(pos);
    if (AudioEntries[i]) {
      if (!AudioEntries[i]->WriteToStream(stream, bare)) return false;
      pos = stream.Pos() - base;
      if (pos > INT32_MAX) return false;
      offsets[n] = static_cast<int32_t>(pos);
    }
    const int64_t next = static_cast<int64_t>(i) + 1;
    if (s > 0 && (next == s || next == 2 * s || next == 3 * s)) stream.WriteBytes(kSectionTag, 4);
  }
  return !stream.WriteFailed();
}

bool TMuseAudioT::SaveAudio(TStream& stream, bool bare) {
  std::vector<int32_t> offsets;
  if (!WriteChunks(stream, bare, offsets)) return false;
  Offsets = std::move(offsets);
  NumSndChunks = static_cast<int32_t>(AudioEntries.size());
  return true;
}

void TMuseAudioT::SaveHeader(TStream& stream) const {
  for (int32_t offset : Offsets) stream.WriteInt(static_cast<uint32_t>(offset));
}

bool TMuseAudioT::SaveArchive(const std::string& headerPath, const std::string& dataPath, bool bare, std::string* why) {
  TBytesStream data;
  std::vector<int32_t> offsets;
  if (!WriteChunks(data, bare, offsets)) {
    if (why) *why = "the sounds do not fit into " + StripDir(dataPath);
    return false;
  }
  TBytesStream header;
  for (int32_t offset : offsets) header.WriteInt(static_cast<uint32_t>(offset));
  auto bytesOf = [](const TBytesStream& bytes) {
    return [&bytes](TStream& out) {
      out.WriteVector(bytes.Bytes());
      return !out.WriteFailed();
    };
  };
  if (!SaveFilesAtomically({{dataPath, bytesOf(data)}, {headerPath, bytesOf(header)}}, why)) return false;
  Offsets = std::move(offsets);
  NumSndChunks = static_cast<int32_t>(AudioEntries.size());
  return true;
}

std::shared_ptr<TMuseAudioT> TMuseAudioT::Load(TStream& header, TStream& data) {
  auto archive = std::make_shared<TMuseAudioT>();
  if (!archive->LoadHeader(header) || !archive->LoadAudio(data)) return nullptr;
  return archive;
}

std::shared_ptr<TMuseAudioT> LoadGameAudioT() {
  auto archive = std::make_shared<TMuseAudioT>();
  auto step = [](const std::string& name, const std::function<bool(TStream&)>& load) {
    LogText("Reading " + name + " ... ");
    auto stream = OpenGameFile(name);
    const bool ok = stream && load(*stream);
    if (stream) stream->Close();
    LogLine(ok ? "OK" : "ERROR");
    return ok;
  };
  if (!step("AUDIOHED.MNI", [&](TStream& stream) { return archive->LoadHeader(stream); }) ||
      !step("AUDIOT.MNI", [&](TStream& stream) { return archive->LoadAudio(stream); }))
    return nullptr;
  const int sounds = archive->NumSounds, chunks = archive->NumSndChunks;
  LogLine("AudioT has " + std::to_string(sounds) + " sounds and a total of " + std::to_string(chunks) +
          " sound chunks (" + std::to_string(chunks - 3 * sounds) + " music chunks)");
  LogLine("");
  return archive;
}

std::string SoundName(int index) {
  const std::string n = std::to_string(index + 1);
  return Settings().GetString("SOUNDS", "sound" + n, "SND_" + n);
}

std::string DigitizedSoundFile(int index) {
  static constexpr int kDigitized[] = {0, 1, 2, 3, 4, 6, 7, 8, 12, 16, 18, 19, 20, 21, 24, 27, 29};
  if (std::find(std::begin(kDigitized), std::end(kDigitized), index) == std::end(kDigitized)) return "";
  return "SB_" + std::to_string(index + 1) + ".MNI";
}

template <class TEntry>
const TEntry* TMuseAudioT::SoundIn(int section, int i) const {
  if (i < 0 || i >= NumSounds) return nullptr;
  const int64_t index = int64_t{section} * NumSounds + i;
  if (index >= static_cast<int64_t>(AudioEntries.size())) return nullptr;
  return dynamic_cast<const TEntry*>(AudioEntries[static_cast<size_t>(index)].get());
}

const TAudioPCSpeaker* TMuseAudioT::PCSpeakerSound(int i) const { return SoundIn<TAudioPCSpeaker>(0, i); }
const TAudioAdlib* TMuseAudioT::AdlibSound(int i) const { return SoundIn<TAudioAdlib>(1, i); }
const TAudioSampled* TMuseAudioT::DigitizedSound(int i) const { return SoundIn<TAudioSampled>(2, i); }

TAudioSamplePtr LoadDigitizedSoundFile(int index, std::string* why) {
  const std::string name = DigitizedSoundFile(index);
  if (name.empty()) return nullptr;
  auto stream = OpenGameFile(name);
  if (!stream) {
    if (why) *why = "the file is not in the game folder";
    return nullptr;
  }
  auto sample = LoadAudioSample(*stream, why);
  stream->Close();
  return sample;
}

TAudioSamplePtr DigitizedSoundSample(const TMuseAudioT& archive, int index) {
  if (auto sample = LoadDigitizedSoundFile(index)) return sample;
  const TAudioSampled* digi = archive.DigitizedSound(index);
  return digi ? digi->ToAudioSample(0) : nullptr;
}

std::string DigitizedSoundSource(const TMuseAudioT& archive, int index) {
  const std::string name = DigitizedSoundFile(index);
  if (!name.empty() && GameFileSize(name) > 0) return name;
  return archive.DigitizedSound(index) ? "digi" : "";
}
