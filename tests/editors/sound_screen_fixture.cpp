#include "editors/sound_screen_fixture.h"

#include "base/settings.h"
#include "sound/voc.h"

namespace {
std::shared_ptr<TAudioPCSpeaker> Pc(std::vector<uint8_t> tones, uint16_t priority) {
  auto e = std::make_shared<TAudioPCSpeaker>();
  // The size is read before tones is moved from; its contents cannot be relied on afterwards.
  e->length = static_cast<int32_t>(tones.size());
  e->priority = priority;
  e->data = std::move(tones);
  return e;
}

std::shared_ptr<TAudioAdlib> Adlib(std::vector<uint8_t> notes, const std::string& name) {
  auto e = std::make_shared<TAudioAdlib>();
  e->length = static_cast<int32_t>(notes.size());
  e->priority = 4;
  e->block = 4;
  e->data = std::move(notes);
  // A plain voice: both operators at full level, quick attack, some sustain.
  TInstrument& i = e->Instrument;
  i.mChar = i.cChar = 0x01;
  i.mScale = 0x3F;
  i.mAttack = i.cAttack = 0xF0;
  i.mSus = i.cSus = 0x0F;
  i.nConn = 0x0E;
  i.Name = name;
  return e;
}
}  // namespace

TMuseAudioT MakeSoundArchive() {
  TMuseAudioT a;
  a.NumSounds = kSounds;
  // Chunks are grouped by kind: PC speaker at 0-5, AdLib at 6-11, digitized at 12-17. Slots not
  // filled below stay null, such as AdLib 3-5.
  a.AudioEntries.resize(3 * kSounds);
  a.AudioEntries[0] = Pc({0, 40, 41, 42}, 5);
  a.AudioEntries[1] = Pc({20, 30}, 6);
  a.AudioEntries[2] = Pc({160, 0}, 7);
  for (int i = 3; i < kSounds; ++i) a.AudioEntries[static_cast<size_t>(i)] = Pc({uint8_t(50 + i)}, 1);
  a.AudioEntries[kSounds + 0] = Adlib({0x80, 0x80, 0x90, 0, 0xA0}, "BEEP");
  a.AudioEntries[kSounds + 1] = Adlib({102, 102}, "TWO");
  a.AudioEntries[kSounds + 2] = Adlib({0x70}, "THREE");
  auto song = std::make_shared<TAudioMusic>();
  song->data = {0x20, 0x01, 0x02, 0x00, 0xB0, 0x00, 0x00, 0x00};
  song->length = 8;
  a.AudioEntries.push_back(song);
  // Counted after the song is appended at index 18, so the total is 19.
  a.NumSndChunks = static_cast<int32_t>(a.AudioEntries.size());
  return a;
}

TAudioSample MakeDigitizedSample() {
  TAudioSample s;
  s.format = SF_MONO8;
  s.hertz = 8000;
  s.length = 400;
  // A sawtooth from 103 to 152 that repeats every 50 samples; 400 samples at 8000 Hz last 0.05
  // seconds.
  for (int i = 0; i < 400; ++i) s.samples.push_back(static_cast<uint8_t>(128 + (i % 50) - 25));
  return s;
}

void SoundScreenTest::SetUp() {
  ShellScreenTest::SetUp();
  ResetAudioTEditor();
  ResetVocConverter();
  game = dir + "game/";
  ASSERT_TRUE(CreateFolder(game));
  TMuseAudioT archive = MakeSoundArchive();
  WriteArchive(archive);
  ASSERT_TRUE(SaveAudioSampleVOC(MakeDigitizedSample(), game + "SB_1.MNI", 0));
  Settings().SetString("GAME", "dir", game);
  Settings().SetString("IMFCONVERTER", "path", RENVOX_PATH);
}

void SoundScreenTest::TearDown() {
  ResetAudioTEditor();
  ResetVocConverter();
  ShellScreenTest::TearDown();
}

void SoundScreenTest::WriteArchive(TMuseAudioT& archive) {
  ASSERT_TRUE(archive.SaveArchive(game + "AUDIOHED.MNI", game + "AUDIOT.MNI", false));
}

TScriptResult SoundScreenTest::OnScreen(const std::string& steps, const std::function<void()>& body, bool loaded) {
  return Run(
      steps,
      [&] {
        OpenScreen();
        if (loaded) {
          // A failed load returns from this lambda, so body is not run without an archive.
          ASSERT_TRUE(LoadAudioTArchive());
        }
        body();
      },
      dir + "shots");
}

uint32_t SoundScreenTest::BoxFrame(const std::string& shot, const std::string& text, int minimumCols, int extraRows) {
  auto pixmap = LoadPixmap(shot);
  if (!pixmap) return 0;
  TBoxLayout box;
  const bool wasEnded = ended;  // the layout's own run must not hide how the test's ended
  Run("", [&] {
    OpenScreen();
    box = LayoutBox(text, minimumCols, extraRows);
  });
  ended = wasEnded;
  return pixmap->ReadPixel(box.left + 3, box.top - 5) & 0xFFFFFF;
}

bool SoundScreenTest::ShowsText(const std::string& shot, const std::string& text, int x, int y) {
  const TPixmapPtr screen = LoadPixmap(shot);
  return screen && ::ShowsText(*screen, text, x, y);
}
