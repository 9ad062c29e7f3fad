// The AudioT editor run headless on a small game folder: the menu and its
// save prompt, the sound list, the sample cache, and the two sound editors
// with their items, graph, conversions, chunk files and instruments.
#include "editors/audiot_editor.h"

#include <filesystem>

#include "base/log.h"
#include "base/settings.h"
#include "editors/adlib_sound_editor.h"
#include "editors/pc_sound_editor.h"
#include "editors/sound_screen_fixture.h"
#include "sound/voc.h"
#include "support/screenshots.h"

namespace {

// Replaces a prefilled input of up to three characters with text; the
// input takes one character a pass.
std::string Typed(const std::string& text) {
  return Keys("Backspace", 3) + "type " + text + "\nwait " + std::to_string(text.size()) + "\nkey Return\n";
}

// Item rows of the sound editors.
enum { PC_LENGTH, PC_PRIORITY, PC_IMPORT, PC_EXPORT, PC_COPY_ADLIB };
enum {
  AD_BLOCK = 2,
  AD_MCHAR = 4,
  AD_IMPORT = 17,
  AD_COPY_PC = 19,
  AD_LOAD_INSTRUMENT,
  AD_SAVE_INSTRUMENT,
  AD_RANDOM,
  AD_ITEMS
};
// From the first item to another: the AdLib items wrap, so the last ones
// are nearer upwards.
std::string Item(int item, int count) { return item <= count / 2 ? Keys("Down", item) : Keys("Up", count - item); }
const char* const kStore = "key Escape\nkey Return\n";  // leave and answer Yes

const TAudioPCSpeaker& Pc(int sound) { return *AudioTEditor().archive->PCSpeakerSound(sound); }
const TAudioAdlib& Adlib(int sound) { return *AudioTEditor().archive->AdlibSound(sound); }

std::vector<uint8_t> Bank(int size) {
  std::vector<uint8_t> bytes = {'I', 'B', 'K', 0x1A};
  for (int i = 0; i < 128; ++i) {
    std::vector<uint8_t> record = {uint8_t(i), 0x01, 0x10, 0x00, 0xF0, 0xF0, 0x0F, 0x0F, 0, 0, 0x0E, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  for (int i = 0; i < 128; ++i) {
    std::string name = "BANK" + std::to_string(i);
    name.resize(9, '\0');
    bytes.insert(bytes.end(), name.begin(), name.end());
  }
  bytes.resize(static_cast<size_t>(size), 0);
  return bytes;
}

class AudioTEditorTest : public SoundScreenTest {
 protected:
  std::string At(int x, int y) const { return std::to_string(x) + " " + std::to_string(y); }
};

TEST_F(AudioTEditorTest, OpensFromTheMainMenuAndReturnsToIt) {
  // Entry 7, five up from the first; Load; Escape to the menu; Back To Main
  // Menu; Quit.
  int status = RunProgram("[GAME]\ndir=" + game + "\n[DOSBOX]\npath=*none*\n",
                          Keys("Up", 5) + "key Return\nkey Return\nwait 1\nshot list\nkey Escape\nkey Up\n" +
                              "key Return\nwait 1\nshot main\nkey Up\nkey Return\n",
                          {}, dir + "shots");
  EXPECT_EQ(status, 0);
  EXPECT_GE(lastRun.frames, 10);
  EXPECT_NE(LoggedText().find("Reading AUDIOT.MNI ... OK"), std::string::npos);
  EXPECT_TRUE(ShowsText(Shot("list"), "Sounds:", kListLeft + 8, kListTop + 8));
  EXPECT_EQ(MainMenuCursorRow(Shot("main")), 7);
}

TEST_F(AudioTEditorTest, LoadLogsItsStepsAndAFailedLoadKeepsTheArchive) {
  auto run = OnScreen("key Return\nwait 1\nkey Escape\nkey Escape\n", RunAudioTEditor, false);
  EXPECT_TRUE(run.finished);
  ASSERT_TRUE(AudioTEditor().archive);
  EXPECT_EQ(AudioTEditor().archive->NumSounds, kSounds);
  const std::string& log = LoggedText();
  EXPECT_NE(log.find("Reading AUDIOHED.MNI ... OK\r\nReading AUDIOT.MNI ... OK\r\n"
                     "AudioT has 6 sounds and a total of 19 sound chunks (1 music chunks)\r\n\r\n"),
            std::string::npos)
      << log;

  auto kept = AudioTEditor().archive;
  DeleteFile(game + "AUDIOT.MNI");
  run = OnScreen("key Return\nwait 1\nshot failed\nkey Return\nkey Escape\nkey Escape\n", RunAudioTEditor, false);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(AudioTEditor().archive, kept);
  EXPECT_NE(LoggedText().find("Reading AUDIOT.MNI ... ERROR"), std::string::npos);
  EXPECT_EQ(BoxFrame(Shot("failed"),
                     "An error occured while loading the AudioT file!\n\nMake sure the extracted data files are in "
                     "the\nDuke Nukem II folder you selected!"),
            0xFF0000u);
}

TEST_F(AudioTEditorTest, TheListShowsNamesFromTheSettingsAndDigitizedFiles) {
  Settings().SetString("SOUNDS", "sound2", "LASER");
  TSoundList list;
  OnScreen("", [&] { list = MakeSoundList(); });
  ASSERT_EQ(list.menu.entries.size(), static_cast<size_t>(kSounds));
  // The columns' words 26, 39 and 47 cells from the box's edge.
  EXPECT_EQ(list.menu.entries[0], "01: SND_1                PC Speaker   AdLib   Digitized: SB_1.MNI");
  EXPECT_EQ(list.menu.entries[1].substr(0, 9), "02: LASER");
  EXPECT_EQ(list.menu.entries[5].substr(46), "Digitized: * none *");
}

TEST_F(AudioTEditorTest, TheListKeepsItsPlaceAcrossASaveAndTheNextVisit) {
  // Forty PC sounds, so the list scrolls.
  TMuseAudioT archive;
  archive.NumSounds = 40;
  archive.AudioEntries.resize(3 * 40);
  for (size_t i = 0; i < 40; ++i) {
    auto pc = std::make_shared<TAudioPCSpeaker>();
    pc->length = 1;
    pc->data = {static_cast<uint8_t>(50 + i)};
    archive.AudioEntries[i] = pc;
  }
  archive.NumSndChunks = static_cast<int32_t>(archive.AudioEntries.size());
  WriteArchive(archive);
  // Load; the last sound but two in the AdLib column; Save AudioT opens the
  // list again, and so does Back To Edit Mode; Load AudioT starts afresh.
  // The menu keeps its entry when it comes back.
  const auto run = OnScreen(
      "key Return\nkey End\n" + Keys("Up", 2) + "key Right\nkey Escape\nkey Down\nkey Return\nwait 1\nshot saved\n" +
          "key Escape\nkey Down\nkey Return\nwait 1\nshot again\nkey Escape\nkey Up\nkey Up\nkey Return\n" +
          "wait 1\nshot fresh\nkey Escape\nkey Up\nkey Return\n",
      RunAudioTEditor, false);
  EXPECT_TRUE(run.finished);
  EXPECT_NE(LoggedText().find("Writing AUDIOT.MNI ... OK"), std::string::npos);
  EXPECT_EQ(SoundListView().sound, 0);
  EXPECT_EQ(SoundListView().scroll, 0);
  EXPECT_EQ(SoundListView().column, COLUMN_PC);
  EXPECT_TRUE(SameFrame(LoadPixmap(Shot("saved")), LoadPixmap(Shot("again"))));
  // Sound 38 on the 32nd of the 34 rows, the cursor before "AdLib"; afresh,
  // sound 1 on the first, the cursor before "PC Speaker".
  const std::string cursor(1, '\x1e');
  EXPECT_TRUE(ShowsText(Shot("saved"), "38: SND_38", kListLeft + 8, SoundRowY(31) - 4));
  EXPECT_TRUE(ShowsText(Shot("saved"), cursor, kListLeft + 8 * 38, SoundRowY(31) - 4));
  EXPECT_TRUE(ShowsText(Shot("fresh"), "01: SND_1", kListLeft + 8, SoundRowY(0) - 4));
  EXPECT_TRUE(ShowsText(Shot("fresh"), cursor, kListLeft + 8 * 25, SoundRowY(0) - 4));
}

TEST_F(AudioTEditorTest, SpaceAndXMakeTheSampleOnceAndKeepIt) {
  // Space on PC 1 (A stops it); Right, Space on AdLib 1; Right, X on digitized 1.
  auto run = OnScreen(
      "key Space\nkey A\nkey Right\nkey Space\nkey A\nkey Right\nanswer-file out.wav\nkey X\nwait 1\nkey Escape\n",
      RunSoundList);
  EXPECT_TRUE(run.finished);
  const auto& samples = AudioTEditor().samples;
  ASSERT_TRUE(samples[0]);
  EXPECT_EQ(samples[0]->samples, Pc(0).ToAudioSample(44100)->samples);
  ASSERT_TRUE(samples[kSounds]);  // rendered by Renvox
  EXPECT_GT(samples[kSounds]->length, 0);
  EXPECT_NE(LoggedText().find("Starting RENVOX Converter..."), std::string::npos);
  ASSERT_TRUE(samples[2 * kSounds]);
  EXPECT_EQ(samples[2 * kSounds]->samples, MakeDigitizedSample().samples);
  auto exported = LoadAudioSample(dir + "out.wav");
  ASSERT_TRUE(exported);
  EXPECT_EQ(exported->samples, MakeDigitizedSample().samples);
  // The cache is what plays: the file is not read again.
  TAudioSamplePtr cached = samples[2 * kSounds];
  DeleteFile(game + "SB_1.MNI");
  EXPECT_EQ(SoundSample(2 * kSounds), cached);
  EXPECT_FALSE(SoundSample(3 * kSounds + 1));  // past the chunks
}

TEST_F(AudioTEditorTest, ADigitizedFileOfAnyKindPlaysAndABrokenOneSaysWhy) {
  // A float WAV under the game's name plays as the sample it holds.
  TBytesStream wav;
  wav.WriteString("RIFF");
  wav.WriteInt(4 + 26 + 8 + 8);
  wav.WriteString("WAVEfmt ");
  wav.WriteInt(18);
  for (int v : {3, 1}) wav.WriteShort(static_cast<uint16_t>(v));  // float, mono
  wav.WriteInt(8000);
  wav.WriteInt(32000);
  for (int v : {4, 32, 0}) wav.WriteShort(static_cast<uint16_t>(v));
  wav.WriteString("data");
  wav.WriteInt(8);
  for (uint32_t bits : {0x3F000000u, 0xBF000000u}) wav.WriteInt(bits);  // 0.5, -0.5
  WriteFile(game + "SB_1.MNI", wav.Bytes());
  auto run = OnScreen("key Right\nkey Right\nkey Space\nwait 5\nkey Escape\n", RunSoundList);
  EXPECT_TRUE(run.finished);
  ASSERT_TRUE(AudioTEditor().samples[2 * kSounds]);
  EXPECT_EQ(AudioTEditor().samples[2 * kSounds]->samples, (std::vector<uint8_t>{0x00, 0x40, 0x00, 0xC0}));

  // A VOC file with a wrong check word is refused, and the box says so.
  ResetAudioTEditor();
  TBytesStream good;
  ASSERT_TRUE(SaveAudioSampleVOC(MakeDigitizedSample(), good, 0));
  std::vector<uint8_t> voc = good.Bytes();
  voc[24] ^= 1;
  WriteFile(game + "SB_1.MNI", voc);
  run = OnScreen("key Right\nkey Right\nkey Space\nwait 1\nshot broken\nkey Return\nkey Escape\n", RunSoundList);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(
      BoxFrame(Shot("broken"), "An error occured while reading SB_1.MNI\n\n(the VOC header's check word is wrong)"),
      0xFF0000u);
}

TEST_F(AudioTEditorTest, PreloadRendersEverySoundAtLoad) {
  Settings().SetInt("SOUNDS", "preload", 1);
  OnScreen("", [] {});
  const auto& samples = AudioTEditor().samples;
  int made = 0;
  for (const auto& s : samples) made += s != nullptr;
  EXPECT_EQ(made, kSounds + 3 + 1);  // every PC sound, the three AdLib sounds, SB_1.MNI
  EXPECT_TRUE(samples[kSounds + 2]);
  EXPECT_FALSE(samples[kSounds + 3]);  // an empty slot
}

TEST_F(AudioTEditorTest, WarndigiZeroSilencesTheTwoNotes) {
  // Enter on the digitized column, then Space on sound 6, which has no
  // digitized file: with warndigi each shows a note that waits for Enter.
  const std::string steps = "key Right\nkey Right\nkey Return\nwait 1\nshot edit\nkey Return\n" + Keys("Down", 5) +
                            "key Space\nwait 1\nshot play\nkey Return\nkey Escape\n";
  for (int warndigi : {1, 0}) {
    ResetAudioTEditor();
    Settings().SetInt("SOUNDS", "warndigi", warndigi);
    auto run = OnScreen(steps, RunSoundList);
    EXPECT_TRUE(run.finished) << warndigi;
    const uint32_t frame = warndigi ? 0x00FF00u : 0u;
    EXPECT_EQ(BoxFrame(Shot("edit"), "Please use the VOC converter\nto change the digitized sounds."), frame);
    EXPECT_EQ(BoxFrame(Shot("play"), "There is no digitized version of this sound!"), frame);
  }
}

TEST_F(AudioTEditorTest, TheMouseChoosesRowAndColumn) {
  // Row 3 in the AdLib column, clicked: the AdLib editor of sound 3, whose
  // instrument becomes random. Then the pointer left of the columns picks
  // nothing, so Enter edits the PC sound of row 1 (from Right back to PC).
  auto run = OnScreen("click left " + At(kListLeft + 320, SoundRowY(2)) + "\n" + Item(AD_RANDOM, AD_ITEMS) +
                          "key Return\n" + kStore + "move " + At(kListLeft + 100, SoundRowY(4)) + "\n" + Keys("Up", 2) +
                          "key Left\nkey Return\nkey Tab\nkey Up\n" + kStore + "key Escape\n",
                      RunSoundList);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(Adlib(2).Instrument.Name, "Random");
  EXPECT_EQ(Adlib(1).Instrument.Name, "TWO");
  EXPECT_EQ(Pc(0).data[0], 255);
  EXPECT_EQ(Pc(4).data, std::vector<uint8_t>{54});
  EXPECT_TRUE(AudioTEditor().changed);
}

TEST_F(AudioTEditorTest, PCGraphKeysAndMouse) {
  const int row9 = kEditorTop + 9, bottom = kEditorTop + 255;
  struct TCase {
    std::string steps;
    std::vector<uint8_t> data;
  };
  const TCase cases[] = {
      {"key Tab\nkey Up\n", {255, 40, 41, 42}},  // a silent byte up is the lowest tone
      {"key Tab\nkey Right\nkey Down\nkey Down\n", {0, 42, 41, 42}},
      {"key Tab\ndown LShift\nkey Right\nkey Right\nup LShift\n", {0, 0, 0, 42}},  // Shift carries the value along
      {"move " + At(GraphX(3), row9) + "\npress left\nwait 1\nrelease left\n", {0, 40, 41, 10}},
      {"move " + At(GraphX(1), bottom) + "\npress left\nwait 1\nrelease left\n", {0, 0, 41, 42}},
  };
  for (const auto& c : cases) {
    OnScreen(c.steps + kStore, [] { EditPCSound(0); });
    EXPECT_EQ(Pc(0).data, c.data) << c.steps;
  }
}

TEST_F(AudioTEditorTest, ACloseRequestInAnInputAsksAboutTheChanges) {
  // A change, then the Length input closed by the window: the input ends as
  // cancelled, the editor asks, Yes stores, and the request goes on.
  bool closeCame = false;
  auto run = OnScreen("key Tab\nkey Up\nkey Tab\nkey Return\nclose\nwait 1\nshot asked\nkey Return\n", [&] {
    EditPCSound(0);
    closeCame = AppTerminate();
  });
  EXPECT_TRUE(run.finished);
  EXPECT_TRUE(closeCame);
  EXPECT_EQ(Pc(0).data[0], 255);
  EXPECT_EQ(Pc(0).length, 4);
  EXPECT_EQ(BoxFrame(Shot("asked"), "Save the changes to the PC Sound?", 24), 0xFF0000u);
}

TEST_F(AudioTEditorTest, AdlibGraphKeysAndMouse) {
  struct TCase {
    std::string steps;
    std::vector<uint8_t> data;
  };
  const TCase cases[] = {
      {"key Tab\nkey Up\nkey Right\nkey Down\n", {0x81, 0x7F, 0x90, 0, 0xA0}},
      {"move " + At(GraphX(3), kEditorTop) + "\npress left\nwait 1\nrelease left\n", {0x80, 0x80, 0x90, 255, 0xA0}},
      {"move " + At(GraphX(0), kEditorTop + 255) + "\npress left\nwait 1\nrelease left\n", {0, 0x80, 0x90, 0, 0xA0}},
  };
  for (const auto& c : cases) {
    OnScreen(c.steps + kStore, [] { EditAdlibSound(0); });
    EXPECT_EQ(Adlib(0).data, c.data) << c.steps;
  }
  // Up stops at 255 and Down at 0: nothing changes, so nothing is asked.
  TMuseAudioT archive = MakeSoundArchive();
  std::static_pointer_cast<TAudioAdlib>(archive.AudioEntries[kSounds + 2])->data = {255};
  WriteArchive(archive);
  auto run = OnScreen("key Tab\nkey Up\nkey Escape\nwait 3\n", [] { EditAdlibSound(2); });
  EXPECT_TRUE(run.finished);
  EXPECT_LE(run.frames, 4);
}

TEST_F(AudioTEditorTest, LengthAndPriorityInputs) {
  const std::string yes = "key Left\nkey Return\n";
  struct TCase {
    std::string steps;
    int length;
  };
  const TCase cases[] = {
      {"key Return\n" + Typed("300") + "wait 1\nshot question\n" + yes, 300},  // longer, after Yes
      {"key Return\n" + Typed("300") + "key Return\n", 4},                     // No keeps it
      // Out of range or no number: told, and the length stays.
      {"key Return\n" + Typed("500") + "wait 1\nshot range\nkey Return\n", 4},
      {"key Return\n" + Typed("0") + "key Return\n", 4},
      {"key Return\n" + Typed("x") + "key Return\n", 4},
      {"key Return\n" + Typed("2"), 2},
  };
  for (const auto& c : cases) {
    OnScreen(c.steps + kStore, [] { EditPCSound(0); });
    EXPECT_EQ(Pc(0).length, c.length) << c.steps;
    EXPECT_EQ(Pc(0).data.size(), static_cast<size_t>(c.length));
  }
  EXPECT_EQ(BoxFrame(Shot("question"),
                     "Duke Nukem II cannot handle sound effects that\nare longer than the original sound "
                     "effects.\n\nDo you wish to change the length anyway?",
                     13),
            0xFF0000u);
  EXPECT_EQ(BoxFrame(Shot("range"), "Length must be 1..392"), 0xFF0000u);
  OnScreen("key Down\nkey Return\n" + Typed("12") + kStore, [] { EditPCSound(0); });
  EXPECT_EQ(Pc(0).priority, 12);
  const uint8_t block = Adlib(0).block;
  OnScreen(Item(AD_BLOCK, AD_ITEMS) + "key Return\n" + Typed("9") + "wait 1\nshot block\nkey Return\n" + kStore,
           [] { EditAdlibSound(0); });
  EXPECT_EQ(Adlib(0).block, block);
  EXPECT_EQ(BoxFrame(Shot("block"), "Block must be 0..7"), 0xFF0000u);
}

TEST_F(AudioTEditorTest, CopiesConvertBetweenTheKinds) {
  // AdLib 102 becomes PC 102; PC 160 becomes AdLib 1, silence staying 0.
  OnScreen(Item(PC_COPY_ADLIB, 5) + "key Return\n" + kStore, [] { EditPCSound(1); });
  EXPECT_EQ(Pc(1).data, (std::vector<uint8_t>{102, 102}));
  EXPECT_EQ(Pc(1).priority, 4);
  OnScreen(Item(AD_COPY_PC, AD_ITEMS) + "key Return\n" + kStore, [] { EditAdlibSound(2); });
  EXPECT_EQ(Adlib(2).data, (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(Adlib(2).Instrument.Name, "THREE");  // the instrument and block stay
  EXPECT_EQ(Adlib(2).block, 4);
  EXPECT_EQ(Adlib(2).priority, 7);
}

TEST_F(AudioTEditorTest, ImportAndExportChunks) {
  // 16 bytes with a length field of 10: a PC-speaker chunk.
  WriteFile(dir + "sound.dat", {10, 0, 0, 0, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  WriteFile(dir + "junk.pc", {1, 2});
  OnScreen("answer-file sound.dat\n" + Item(PC_IMPORT, 5) + "key Return\n" + kStore, [] { EditPCSound(0); });
  EXPECT_EQ(Pc(0).length, 10);
  EXPECT_EQ(Pc(0).data, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_NE(LoggedText().find("AU_ImportSoundChunk :: assuming " + dir + "sound.dat is a PC Speaker Sound"),
            std::string::npos);

  // A file that ends inside its chunk: the read error, then the import's failure.
  auto run = OnScreen("answer-file junk.pc\n" + Item(PC_IMPORT, 5) +
                          "key Return\nwait 1\nshot short\nkey Return\nwait 1\nshot junk\nkey Return\n" +
                          "key Escape\nwait 3\n",
                      [] { EditPCSound(1); });
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(BoxFrame(Shot("short"),
                     "An Exception occured while trying to import the sound chunk:\n\njunk.pc ends inside its sound "
                     "chunk."),
            0xFF0000u);
  EXPECT_EQ(BoxFrame(Shot("junk"), "ERROR: Could not import sound chunk."), 0xFF0000u);

  // An AdLib chunk offered to the PC editor is converted after Yes.
  WriteFile(dir + "two.adl", [] {
    TAudioAdlib a;
    a.length = 2;
    a.data = {102, 0};
    TBytesStream s;
    a.WriteToStream(s, false);
    return s.Bytes();
  }());
  OnScreen("answer-file two.adl\n" + Item(PC_IMPORT, 5) + "key Return\nkey Left\nkey Return\n" + kStore,
           [] { EditPCSound(2); });
  EXPECT_EQ(Pc(2).data, (std::vector<uint8_t>{102, 0}));
  // A PC chunk offered to the AdLib editor keeps the instrument and block.
  OnScreen(
      "answer-file " + dir + "sound.dat\n" + Item(AD_IMPORT, AD_ITEMS) + "key Return\nkey Left\nkey Return\n" + kStore,
      [] { EditAdlibSound(1); });
  EXPECT_EQ(Adlib(1).length, 10);
  EXPECT_EQ(Adlib(1).Instrument.Name, "TWO");
  EXPECT_EQ(Adlib(1).data[0], 255);  // (160 - 1) x 102 / 58 is past the top

  // Export writes the copy's chunk, full form.
  OnScreen("answer-file out.pc\n" + Item(PC_EXPORT, 5) + "key Return\nkey Escape\n", [] { EditPCSound(0); });
  TBytesStream chunk;
  Pc(0).WriteToStream(chunk, false);
  EXPECT_EQ(ReadFile(dir + "out.pc"), chunk.Bytes());
  run = OnScreen("answer-file missing/out.adl\n" + Item(PC_EXPORT, 5) + "key Return\nwait 1\nshot failed\n" +
                     "key Return\nkey Escape\nwait 3\n",
                 [] { EditPCSound(0); });
  EXPECT_EQ(BoxFrame(Shot("failed"), "ERROR: Could not write to\n" + dir + "missing/out.adl"), 0xFF0000u);
}

TEST_F(AudioTEditorTest, InstrumentsFromSbiFilesAndBanks) {
  TInstrument piano;
  piano.mChar = 0x31;
  piano.nConn = 0x04;
  piano.Name = "PIANO";
  ASSERT_TRUE(piano.WriteSBI(dir + "piano.sbi"));
  WriteFile(dir + "good.ibk", Bank(3204));
  WriteFile(dir + "big.ibk", Bank(3205));

  OnScreen("answer-file piano.sbi\n" + Item(AD_LOAD_INSTRUMENT, AD_ITEMS) + "key Return\n" + kStore,
           [] { EditAdlibSound(0); });
  EXPECT_EQ(Adlib(0).Instrument, piano);

  OnScreen("answer-file out.sbi\n" + Item(AD_SAVE_INSTRUMENT, AD_ITEMS) + "key Return\nkey Escape\n",
           [] { EditAdlibSound(1); });
  TBytesStream sbi;
  Adlib(1).Instrument.WriteSBI(sbi);
  EXPECT_EQ(ReadFile(dir + "out.sbi"), sbi.Bytes());

  // A bank of 3205 bytes is refused and the instrument stays.
  auto run = OnScreen("answer-file big.ibk\n" + Item(AD_LOAD_INSTRUMENT, AD_ITEMS) +
                          "key Return\nwait 1\nshot bank\nkey Return\nkey Escape\nwait 3\n",
                      [] { EditAdlibSound(1); });
  EXPECT_TRUE(run.finished);
  EXPECT_LE(run.frames, 10);  // nothing changed: no question on Escape
  EXPECT_EQ(BoxFrame(Shot("bank"), "The selected file is not a valid Instrument Bank!"), 0xFF0000u);
  EXPECT_EQ(Adlib(1).Instrument.Name, "TWO");

  // The browser: Space previews the sound in the selected instrument, Enter picks it.
  OnScreen("answer-file good.ibk\n" + Item(AD_LOAD_INSTRUMENT, AD_ITEMS) +
               "key Return\nkey Down\nkey Down\nkey Space\nkey A\nkey Return\nwait 1\nshot picked\n" + kStore,
           [] { EditAdlibSound(1); });
  EXPECT_TRUE(ShowsText(Shot("picked"), "Instr.: BANK2", kEditorLeft + 16, kEditorTop + 8 * 6));  // at once
  EXPECT_EQ(Adlib(1).Instrument.mChar, 2);
  EXPECT_EQ(Adlib(1).Instrument.Name, "BANK2");
  const std::string& log = LoggedText();
  EXPECT_NE(log.find("Loading instrument bank.\r\nInstrument bank loaded. Waiting for user to select an instrument."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\" 560\r\n"), std::string::npos) << log;  // rendered at 560 ticks per second

  // A close request in the browser picks nothing and reaches the screen below.
  bool closeCame = false;
  OnScreen("answer-file good.ibk\n" + Item(AD_LOAD_INSTRUMENT, AD_ITEMS) + "key Return\nkey Down\nclose\n", [&] {
    EditAdlibSound(1);
    closeCame = AppTerminate();
  });
  EXPECT_TRUE(closeCame);
  EXPECT_EQ(Adlib(1).Instrument.Name, "TWO");  // as loaded for this run
}

TEST_F(AudioTEditorTest, InstrumentLinesAndRandomInstrument) {
  OnScreen(Item(AD_MCHAR, AD_ITEMS) + "key Return\n" + Typed("7f") + kStore, [] { EditAdlibSound(0); });
  EXPECT_EQ(Adlib(0).Instrument.mChar, 0x7F);
  EXPECT_EQ(Adlib(0).Instrument.Name, "Custom");
  OnScreen(Item(AD_RANDOM, AD_ITEMS) + "key Return\nwait 1\nshot random\n" + kStore, [] { EditAdlibSound(1); });
  EXPECT_EQ(Adlib(1).Instrument.Name, "Random");
  EXPECT_TRUE(ShowsText(Shot("random"), "Instr.: Random", kEditorLeft + 16, kEditorTop + 8 * 6));  // at once
  EXPECT_EQ(Adlib(1).Instrument.nConn, 0x0E);
  EXPECT_LE(Adlib(1).Instrument.mWave, 3);
  // An SBI name of 32 characters stops short of the graph's rule, cut with dots.
  TInstrument named;
  named.Name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  ASSERT_TRUE(named.WriteSBI(dir + "named.sbi"));
  OnScreen("answer-file named.sbi\n" + Item(AD_LOAD_INSTRUMENT, AD_ITEMS) +
               "key Return\nwait 1\nshot long\nkey Escape\nkey Right\nkey Return\n",
           [] { EditAdlibSound(2); });
  EXPECT_TRUE(ShowsText(Shot("long"), "Instr.: ABCDE...", kEditorLeft + 16, kEditorTop + 8 * 6));
}

TEST_F(AudioTEditorTest, SavingOneEditedPCSoundChangesThatChunkAndTheOffsetsAfterIt) {
  const std::vector<uint8_t> oldData = ReadFile(game + "AUDIOT.MNI"), oldHeader = ReadFile(game + "AUDIOHED.MNI");
  // Load; sound 1's PC sound two bytes longer (after Yes) and its first
  // byte up; store; save; back to the main menu.
  auto run =
      OnScreen("key Return\nkey Return\nkey Return\n" + Typed("6") + "key Left\nkey Return\nkey Tab\nkey Up\n" +
                   kStore + "key Escape\nkey Down\nkey Return\nkey Escape\nkey Down\nkey Down\nkey Return\nwait 3\n",
               RunAudioTEditor, false);
  EXPECT_TRUE(run.finished);
  EXPECT_FALSE(AudioTEditor().changed);
  EXPECT_NE(LoggedText().find("Writing AUDIOT.MNI ... OK\r\nWriting AUDIOHED.MNI ... OK\r\n\r\n"), std::string::npos);

  TMuseAudioT before, after;
  TBytesStream oldHead(oldHeader), newHead(ReadFile(game + "AUDIOHED.MNI"));
  ASSERT_TRUE(before.LoadHeader(oldHead) && after.LoadHeader(newHead));
  ASSERT_EQ(after.Offsets.size(), before.Offsets.size());
  EXPECT_EQ(after.Offsets[0], before.Offsets[0]);
  for (size_t i = 1; i < before.Offsets.size(); ++i) EXPECT_EQ(after.Offsets[i], before.Offsets[i] + 2) << i;

  const std::vector<uint8_t> newData = ReadFile(game + "AUDIOT.MNI");
  const auto oldEnd = static_cast<size_t>(before.Offsets[1]), newEnd = static_cast<size_t>(after.Offsets[1]);
  TAudioPCSpeaker edited;
  edited.length = 6;
  edited.priority = 5;
  edited.data = {255, 40, 41, 42, 0, 0};
  TBytesStream chunk;
  edited.WriteToStream(chunk, false);
  EXPECT_EQ(std::vector<uint8_t>(newData.begin(), newData.begin() + static_cast<std::ptrdiff_t>(newEnd)),
            chunk.Bytes());
  EXPECT_EQ(std::vector<uint8_t>(newData.begin() + static_cast<std::ptrdiff_t>(newEnd), newData.end()),
            std::vector<uint8_t>(oldData.begin() + static_cast<std::ptrdiff_t>(oldEnd), oldData.end()));
}

TEST_F(AudioTEditorTest, TheSavePromptGuardsTheChanges) {
  const std::vector<uint8_t> oldData = ReadFile(game + "AUDIOT.MNI");
  auto changeOne = [] {
    auto pc = Pc(3).Clone();
    pc->data = {99};
    StoreSoundEdit(3, pc, nullptr);
  };
  // Back To Main Menu: Abort stays, then No leaves without saving.
  auto run = OnScreen(
      "key Up\nkey Return\nwait 1\nshot prompt\nkey Left\nkey Return\nkey Return\nkey Right\n"
      "key Return\nwait 3\n",
      [&] {
        changeOne();
        RunAudioTEditor();
      });
  EXPECT_TRUE(run.finished);
  EXPECT_FALSE(ended);
  EXPECT_EQ(ReadFile(game + "AUDIOT.MNI"), oldData);
  EXPECT_EQ(BoxFrame(Shot("prompt"), "The Sounds have been changed.\n\nSave changes before proceeding?", 24),
            0xFF0000u);

  // A close request in the PC editor: its question, then the archive's; Yes
  // to both saves the edit before the program ends.
  ResetAudioTEditor();
  run = OnScreen("key Return\nkey Return\nkey Tab\nkey Up\nclose\nkey Return\nkey Return\nwait 5\n", RunAudioTEditor,
                 false);
  EXPECT_TRUE(ended);
  TBytesStream header(ReadFile(game + "AUDIOHED.MNI")), data(ReadFile(game + "AUDIOT.MNI"));
  auto saved = TMuseAudioT::Load(header, data);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->PCSpeakerSound(0)->data[0], 255);

  // A save that cannot put both files in place leaves both as they were
  // and the sounds changed; Back To Main Menu then still asks.
  ResetAudioTEditor();
  const std::vector<uint8_t> before = ReadFile(game + "AUDIOT.MNI");
  run = OnScreen(
      "key Down\nkey Return\nwait 1\nshot unsaved\nkey Return\nkey Down\nkey Down\nkey Return\n"
      "key Right\nkey Return\nwait 3\n",
      [&] {
        changeOne();
        DeleteFile(game + "AUDIOHED.MNI");
        ASSERT_TRUE(CreateFolder(game + "AUDIOHED.MNI"));  // no file can replace a folder
        RunAudioTEditor();
      });
  EXPECT_TRUE(run.finished);
  EXPECT_TRUE(AudioTEditor().changed);
  EXPECT_EQ(ReadFile(game + "AUDIOT.MNI"), before);
  EXPECT_NE(LoggedText().find("Writing AUDIOT.MNI ... ERROR"), std::string::npos);
  EXPECT_EQ(BoxFrame(Shot("unsaved"),
                     "An error occured while writing AUDIOT.MNI and AUDIOHED.MNI\n\nThe Sounds were NOT saved!"),
            0xFF0000u);
  std::filesystem::remove(game + "AUDIOHED.MNI");

  // Save without an archive says so.
  ResetAudioTEditor();
  run = OnScreen("key Down\nkey Return\nwait 1\nshot none\nkey Return\nkey Escape\n", RunAudioTEditor, false);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(BoxFrame(Shot("none"), "AudioT not loaded!"), 0xFF0000u);
}

}  // namespace
