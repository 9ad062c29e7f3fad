#include "sound/audiot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "support/test_support.h"

namespace {

std::shared_ptr<TAudioPCSpeaker> Pc(std::vector<uint8_t> tones) {
  auto e = std::make_shared<TAudioPCSpeaker>();
  e->length = static_cast<int32_t>(tones.size());
  e->priority = 3;
  e->data = std::move(tones);
  return e;
}

std::shared_ptr<TAudioAdlib> Ad(std::vector<uint8_t> notes, const std::string& name) {
  auto e = std::make_shared<TAudioAdlib>();
  e->length = static_cast<int32_t>(notes.size());
  e->priority = 4;
  e->data = std::move(notes);
  e->block = 4;
  e->Instrument.mChar = 0x21;
  e->Instrument.Name = name;
  return e;
}

std::shared_ptr<TAudioSampled> Digi(std::vector<uint8_t> frames) {
  auto e = std::make_shared<TAudioSampled>();
  e->length = static_cast<int32_t>(frames.size());
  e->hertz = 7000;
  e->reference = 2;
  e->data = std::move(frames);
  return e;
}

std::shared_ptr<TAudioMusic> Song(std::vector<uint8_t> bytes) {
  auto e = std::make_shared<TAudioMusic>();
  e->length = static_cast<int32_t>(bytes.size());
  e->data = std::move(bytes);
  return e;
}

// Two sounds of each kind and two songs, every slot filled.
TMuseAudioT FullArchive() {
  TMuseAudioT a;
  a.NumSounds = 2;
  a.AudioEntries = {Pc({1, 2, 3}),    Pc({9}),         Ad({5, 6}, "ONE"),  Ad({7}, "TWO"),
                    Digi({128, 130}), Digi({1, 2, 3}), Song({0, 0, 0, 0}), Song({0x20, 1, 2, 0, 0xB0, 0, 0, 0})};
  a.NumSndChunks = static_cast<int32_t>(a.AudioEntries.size());
  return a;
}

struct TFiles {
  std::vector<uint8_t> header, data;
};

TFiles Save(TMuseAudioT& a) {
  TBytesStream data, header;
  EXPECT_TRUE(a.SaveAudio(data, false));
  a.SaveHeader(header);
  return {header.Bytes(), data.Bytes()};
}

std::shared_ptr<TMuseAudioT> Load(const TFiles& f) {
  TBytesStream header(f.header), data(f.data);
  return TMuseAudioT::Load(header, data);
}

bool HasTagAt(const std::vector<uint8_t>& data, size_t at) {
  return at + 4 <= data.size() && std::memcmp(data.data() + at, "!ID!", 4) == 0;
}

TEST(MuseAudioT, SavesSectionsWithTagsAndReloadsByteForByte) {
  TMuseAudioT a = FullArchive();
  TFiles f = Save(a);
  ASSERT_EQ(a.Offsets.size(), 9u);
  // PC chunks: 6 + 3 + 1, 6 + 1 + 1, then the tag.
  EXPECT_EQ(a.Offsets[0], 0);
  EXPECT_EQ(a.Offsets[1], 10);
  EXPECT_TRUE(HasTagAt(f.data, 18));
  EXPECT_EQ(a.Offsets[2], 22);
  // AdLib chunks are 24 + length + 9.
  EXPECT_EQ(a.Offsets[3], 22 + 35);
  EXPECT_TRUE(HasTagAt(f.data, 57 + 34));
  EXPECT_EQ(a.Offsets[4], 57 + 34 + 4);
  // The end offset leaves out nothing here: music has no tag after it.
  EXPECT_EQ(a.Offsets[8], static_cast<int32_t>(f.data.size()));
  EXPECT_EQ(f.header.size(), 36u);

  auto back = Load(f);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->NumSounds, 2);  // found from the gaps
  EXPECT_EQ(back->NumSndChunks, 8);
  ASSERT_EQ(back->AudioEntries.size(), 8u);
  auto* pc = dynamic_cast<TAudioPCSpeaker*>(back->AudioEntries[1].get());
  auto* ad = dynamic_cast<TAudioAdlib*>(back->AudioEntries[3].get());
  auto* dg = dynamic_cast<TAudioSampled*>(back->AudioEntries[5].get());
  auto* mu = dynamic_cast<TAudioMusic*>(back->AudioEntries[7].get());
  ASSERT_TRUE(pc && ad && dg && mu);
  EXPECT_EQ(pc->data, std::vector<uint8_t>{9});
  EXPECT_EQ(ad->Instrument.Name, "TWO");
  EXPECT_EQ(ad->Instrument.mChar, 0x21);
  EXPECT_EQ(dg->hertz, 7000);
  EXPECT_EQ(mu->length, 8);

  TFiles again = Save(*back);
  EXPECT_EQ(again.data, f.data);
  EXPECT_EQ(again.header, f.header);
}

TEST(MuseAudioT, AnEmptySongLastReloadsByteForByte) {
  // An empty song is a 3-byte chunk: at the end of the file there are not
  // the 4 bytes a section tag would need.
  struct TCase {
    const char* what;
    std::vector<std::shared_ptr<TAudioMusic>> songs;
  } cases[] = {
      {"one empty song", {Song({})}},
      {"an empty song after a song", {Song({0x20, 1, 2, 0}), Song({})}},
      {"an empty song before a song", {Song({}), Song({0x20, 1, 2, 0})}},
  };
  for (const auto& c : cases) {
    TMuseAudioT a = FullArchive();
    a.AudioEntries.resize(6);
    for (const auto& song : c.songs) a.AudioEntries.push_back(song);
    const std::string dir = MakeTempDir();
    ASSERT_TRUE(a.SaveArchive(dir + "AUDIOHED.MNI", dir + "AUDIOT.MNI", false)) << c.what;
    const std::vector<uint8_t> header = ReadFile(dir + "AUDIOHED.MNI"), data = ReadFile(dir + "AUDIOT.MNI");
    TMuseAudioT back;
    ASSERT_TRUE(back.LoadHeader(dir + "AUDIOHED.MNI")) << c.what;
    ASSERT_TRUE(back.LoadAudio(dir + "AUDIOT.MNI")) << c.what;
    ASSERT_EQ(back.AudioEntries.size(), a.AudioEntries.size()) << c.what;
    auto* last = dynamic_cast<TAudioMusic*>(back.AudioEntries.back().get());
    ASSERT_TRUE(last) << c.what;
    EXPECT_EQ(last->length, c.songs.back()->length) << c.what;
    ASSERT_TRUE(back.SaveArchive(dir + "AUDIOHED.MNI", dir + "AUDIOT.MNI", false)) << c.what;
    EXPECT_EQ(ReadFile(dir + "AUDIOT.MNI"), data) << c.what;
    EXPECT_EQ(ReadFile(dir + "AUDIOHED.MNI"), header) << c.what;
  }
}

TEST(MuseAudioT, BothFilesChangeTogetherOrNotAtAll) {
  const std::string dir = MakeTempDir();
  TMuseAudioT a = FullArchive();
  ASSERT_TRUE(a.SaveArchive(dir + "AUDIOHED.MNI", dir + "AUDIOT.MNI", false));
  const std::vector<uint8_t> header = ReadFile(dir + "AUDIOHED.MNI"), data = ReadFile(dir + "AUDIOT.MNI");
  const std::vector<int32_t> offsets = a.Offsets;

  // The header cannot be put in place (a folder holds its name), so the
  // data written before it must be taken back, and the offsets kept.
  a.AudioEntries[0] = Pc({1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_TRUE(DeleteFile(dir + "AUDIOHED.MNI"));
  ASSERT_TRUE(CreateFolder(dir + "AUDIOHED.MNI"));
  std::string why;
  EXPECT_FALSE(a.SaveArchive(dir + "AUDIOHED.MNI", dir + "AUDIOT.MNI", false, &why));
  EXPECT_EQ(why, dir + "AUDIOHED.MNI is a folder");
  EXPECT_EQ(ReadFile(dir + "AUDIOT.MNI"), data);
  EXPECT_EQ(a.Offsets, offsets);

  // Without a data file before, a failed save leaves none behind.
  const std::string fresh = MakeTempDir();
  ASSERT_TRUE(CreateFolder(fresh + "AUDIOHED.MNI"));
  EXPECT_FALSE(a.SaveArchive(fresh + "AUDIOHED.MNI", fresh + "AUDIOT.MNI", false));
  EXPECT_EQ(ListFolder(fresh), std::vector<std::string>{"AUDIOHED.MNI"});
  auto names = ListFolder(dir);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"AUDIOHED.MNI", "AUDIOT.MNI"}));  // no temporary files left
}

TEST(MuseAudioT, SectionFoundAfterAnOrdinaryChunkOnly) {
  // Three PC sounds whose last one is ordinary: S must be 3, not 1 or 2.
  TMuseAudioT a;
  a.NumSounds = 3;
  a.AudioEntries = {Pc({1}),      Pc({2, 2}), Pc({3, 3, 3}), Ad({1}, "A"), Ad({2}, "B"),
                    Ad({3}, "C"), Digi({1}),  Digi({2}),     Digi({3})};
  a.NumSndChunks = 9;
  auto back = Load(Save(a));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->NumSounds, 3);
  EXPECT_TRUE(dynamic_cast<TAudioAdlib*>(back->AudioEntries[3].get()));
  EXPECT_TRUE(dynamic_cast<TAudioSampled*>(back->AudioEntries[8].get()));
}

TEST(MuseAudioT, EmptyAndTagOnlySlots) {
  TMuseAudioT a = FullArchive();
  a.AudioEntries[0] = nullptr;  // empty inside a section: zero-length chunk
  a.AudioEntries[3] = nullptr;  // last of the AdLib section: the tag alone
  a.AudioEntries[5] = nullptr;  // last of the digitized section
  TFiles f = Save(a);
  EXPECT_EQ(a.Offsets[0], a.Offsets[1]);
  EXPECT_EQ(a.Offsets[4] - a.Offsets[3], 4);
  EXPECT_TRUE(HasTagAt(f.data, static_cast<size_t>(a.Offsets[3])));

  auto back = Load(f);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->NumSounds, 2);
  for (int i : {0, 3, 5}) EXPECT_FALSE(back->AudioEntries[i]) << i;
  EXPECT_TRUE(dynamic_cast<TAudioAdlib*>(back->AudioEntries[2].get()));
  EXPECT_TRUE(dynamic_cast<TAudioSampled*>(back->AudioEntries[4].get()));
  TFiles again = Save(*back);
  EXPECT_EQ(again.data, f.data);
  EXPECT_EQ(again.header, f.header);
}

TEST(MuseAudioT, TagOnlySlotEndingTheFirstSectionMarksIt) {
  // The tag-only chunk leaves no gap before the next chunk; without taking
  // it as the section end the AdLib sounds would be read as PC sounds.
  TMuseAudioT a = FullArchive();
  a.AudioEntries[1] = nullptr;
  auto back = Load(Save(a));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->NumSounds, 2);
  EXPECT_TRUE(dynamic_cast<TAudioAdlib*>(back->AudioEntries[2].get()));
}

TEST(MuseAudioT, EmptySlotOpeningASectionStillMarksIt) {
  // The first AdLib slot is empty: the gap of the tag stands before it.
  TMuseAudioT a = FullArchive();
  a.AudioEntries[2] = nullptr;
  TFiles f = Save(a);
  EXPECT_EQ(a.Offsets[2], a.Offsets[3]);
  auto back = Load(f);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->NumSounds, 2);
  EXPECT_FALSE(back->AudioEntries[2]);
  EXPECT_TRUE(dynamic_cast<TAudioAdlib*>(back->AudioEntries[3].get()));
  EXPECT_TRUE(dynamic_cast<TAudioSampled*>(back->AudioEntries[4].get()));
  TFiles again = Save(*back);
  EXPECT_EQ(again.data, f.data);
  EXPECT_EQ(again.header, f.header);
}

TEST(MuseAudioT, NonIncreasingOffsetsGiveEmptySlots) {
  TMuseAudioT a = FullArchive();
  TFiles f = Save(a);
  // Chunk 6 (a song) gets a negative length: its offset beyond the next one.
  TBytesStream header(f.header);
  std::vector<int32_t> offsets = a.Offsets;
  offsets[6] = offsets[7] + 3;
  TBytesStream patched;
  for (int32_t o : offsets) patched.WriteInt(static_cast<uint32_t>(o));
  patched.Seek(0);
  TBytesStream data(f.data);
  auto back = TMuseAudioT::Load(patched, data);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->AudioEntries[6]);
  TBytesStream out;
  ASSERT_TRUE(back->SaveAudio(out, false));
  EXPECT_EQ(back->Offsets[6], back->Offsets[7]);  // saved as a zero-length chunk
}

TEST(MuseAudioT, BadArchivesFailAndKeepThePreviousContents) {
  TMuseAudioT good = FullArchive();
  TFiles f = Save(good);
  auto archive = Load(f);
  ASSERT_TRUE(archive);

  struct TCase {
    const char* what;
    std::vector<uint8_t> header, data;
  };
  std::vector<uint8_t> truncated(f.data.begin(), f.data.end() - 5);
  std::vector<uint8_t> longSong = f.data;
  longSong[static_cast<size_t>(good.Offsets[7])] = 0xF0;  // song length runs past the end
  std::vector<uint8_t> pastEnd = f.header;
  pastEnd[32] = 0xFF;  // end offset far beyond the data
  std::vector<uint8_t> negative = f.header;
  negative[0] = 0xF0, negative[1] = negative[2] = negative[3] = 0xFF;  // chunk 0 starts at -16
  const TCase cases[] = {
      {"data cut short", f.header, truncated},
      {"chunk length beyond the data", f.header, longSong},
      {"offset beyond the data", pastEnd, f.data},
      {"negative offset", negative, f.data},
  };
  for (const auto& c : cases) {
    TBytesStream header(c.header), data(c.data);
    ASSERT_TRUE(archive->LoadHeader(header)) << c.what;
    EXPECT_FALSE(archive->LoadAudio(data)) << c.what;
    EXPECT_EQ(archive->AudioEntries.size(), 8u) << c.what;
    EXPECT_TRUE(dynamic_cast<TAudioMusic*>(archive->AudioEntries[7].get())) << c.what;
    EXPECT_FALSE(TMuseAudioT::Load(header, data)) << c.what;
  }
  TBytesStream emptyHeader;
  EXPECT_FALSE(archive->LoadHeader(emptyHeader));
  EXPECT_EQ(archive->NumSndChunks, 8);
}

TEST(MuseAudioT, FilesOnDisk) {
  std::string dir = MakeTempDir();
  TMuseAudioT a = FullArchive();
  ASSERT_TRUE(a.SaveArchive(dir + "AUDIOHED.MNI", dir + "AUDIOT.MNI", false));
  TMuseAudioT b;
  ASSERT_TRUE(b.LoadHeader(dir + "AUDIOHED.MNI"));
  ASSERT_TRUE(b.LoadAudio(dir + "AUDIOT.MNI"));
  EXPECT_EQ(b.NumSounds, 2);
  EXPECT_FALSE(b.LoadAudio(dir + "missing.mni"));
  EXPECT_FALSE(b.LoadHeader(dir + "missing.mni"));
  EXPECT_FALSE(a.SaveArchive(dir + "no/dir/AUDIOHED.MNI", dir + "no/dir/AUDIOT.MNI", false));
  EXPECT_EQ(b.AudioEntries.size(), 8u);
}

}  // namespace
