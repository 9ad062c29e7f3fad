// The demo game folder, made by `krantel-cli demo` and read back through
// every reader of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "gamedata/actor_catalogue.h"
#include "gamedata/cmp_archive.h"
#include "gamedata/game_files.h"
#include "gamedata/level_file.h"
#include "graphics/czone.h"
#include "graphics/palette.h"
#include "graphics/planar.h"
#include "leveleditor/level_scan.h"
#include "music/imf_song.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "sound/audiot.h"
#include "sound/voc.h"
#include "sprites/actor_images.h"
#include "sprites/anim_file.h"
#include "sprites/engine_sprites.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_set.h"
#include "support/test_support.h"
#include "ui/screen.h"

namespace {

std::string Cli(const std::string& args) { return std::string(KRANTEL_CLI_PATH) + " " + args; }

// In the archive's order; the digitized sounds follow the audio archive.
std::vector<std::string> Archived() {
  std::vector<std::string> names = {"GAMEPAL.PAL",  "CZONE1.MNI",  "DROP1.MNI",    "DROP2.MNI",
                                    "TITLE1.MNI",   "PICTURE.MNI", "NUKEM2.F1",    "STATUS.MNI",
                                    "ACTRINFO.MNI", "ACTORS.MNI",  "L1.MNI",       "DEMOSONG.IMF",
                                    "CALM.IMF",     "DUKEIIA.IMF", "AUDIOHED.MNI", "AUDIOT.MNI"};
  for (int i = 0; i < 34; ++i)
    if (!DigitizedSoundFile(i).empty()) names.push_back(DigitizedSoundFile(i));
  for (int n = 3; n <= 9; ++n) names.push_back("INTRO" + std::to_string(n) + ".MNI");
  for (const char* text : {"TEXT.MNI", "OPTIONS.MNI", "ORDERTXT.MNI", "HELP.MNI"}) names.push_back(text);
  return names;
}
const std::vector<std::string> kArchived = Archived();

// Tile numbers the generator uses (see demo_graphics.h).
constexpr uint16_t kBrick = 80, kLadder = 99, kLight = 100, kScreen = 104, kConveyorLeft = 108, kConveyorRight = 112,
                   kCrate = 116, kGirder = 117, kBush = 1000, kRail = 1008;

// Shares one generated game folder among its tests, because making it means running the whole
// command. The tests only read from that folder, so their order does not matter. The program's
// global state, in contrast, is set up and reset around each test.
class DemoGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The subfolder does not exist yet, so the command has to create it. The path is kept on the
    // heap and freed in TearDownTestSuite, after the last test of the suite.
    folder = new std::string(MakeTempDir() + "/game");
    TCommandResult r = RunCommand(Cli("demo " + ShellQuote(*folder)));
    ASSERT_EQ(r.status, 0) << r.output;
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  // Points the program's global file access at the demo folder, so that OpenGameFile works in the
  // tests. The archive path stays empty if the archive is refused, and the test then stops here
  // instead of failing later on some missing file.
  void SetUp() override {
    ResetGameFileAccess();
    SetGameFolder(WithTrailingSeparator(*folder), "NUKEM2.CMP");
    ASSERT_FALSE(GameFileAccess().archivePath.empty()) << "NUKEM2.CMP is not a valid archive";
  }
  // The readers keep sprites, actor images and screen state in globals. Without these resets a
  // later test could pass on data an earlier one loaded.
  void TearDown() override {
    ResetGameFileAccess();
    ResetSpriteState();
    ResetActorImages();
    ResetScreenState();
  }
  // Gives a whole game file as bytes. A file that cannot be opened gives an empty vector, so
  // callers must check the size before indexing.
  static std::vector<uint8_t> Game(const std::string& name) {
    auto s = OpenGameFile(name);
    return s ? ReadAllBytes(*s) : std::vector<uint8_t>{};
  }
  static std::string* folder;
};
std::string* DemoGame::folder = nullptr;

TEST_F(DemoGame, ArchiveHoldsEveryFileAndTheSameLieLoose) {
  auto file = TFileStream::Open(*folder + "/NUKEM2.CMP", TFileMode::Read);
  ASSERT_TRUE(file);
  ASSERT_TRUE(IsValidCmpFile(*file));
  file->Seek(0);
  auto first = ReadCmpEntry(file.get());
  ASSERT_TRUE(first);
  EXPECT_GE(first->Offset / kCmpEntrySize, kCmpTestedEntries);
  std::vector<TCompFileEntry> dir = ReadCmpDirectory(*file);
  std::vector<std::string> names;
  int64_t end = first->Offset;
  for (const TCompFileEntry& e : dir) {
    names.push_back(e.Name);
    EXPECT_EQ(e.Offset, end) << e.Name << " is not stored right after the file before it";
    end = int64_t(e.Offset) + e.Size;
    EXPECT_GT(e.Size, 0) << e.Name;
  }
  EXPECT_EQ(end, file->Size());
  EXPECT_EQ(names, kArchived);

  // Loose: the archive and every file in it as after extraction, nothing else.
  std::set<std::string> loose, expected = {"NUKEM2.CMP"};
  expected.insert(kArchived.begin(), kArchived.end());
  for (const std::string& n : ListFolder(*folder)) loose.insert(n);
  EXPECT_EQ(loose, expected);

  // Extraction gives the same bytes the loose files hold.
  std::string out = MakeTempDir();
  ASSERT_EQ(ExtractCmpFile(*folder + "/NUKEM2.CMP", out, false), int(kArchived.size()));
  for (const std::string& n : kArchived) EXPECT_EQ(ReadFile(out + "/" + n), ReadFile(*folder + "/" + n)) << n;
}

TEST_F(DemoGame, PaletteTilesetAndPictures) {
  TColorTable palette;
  {
    auto pal = OpenGameFile("GAMEPAL.PAL");
    ASSERT_TRUE(pal);
    // 16 colours of three bytes each.
    EXPECT_EQ(pal->Size(), 48);
    palette = LoadPaletteFile(*pal);
  }
  ASSERT_EQ(palette.size(), 16u);
  EXPECT_EQ(std::set<uint32_t>(palette.begin(), palette.end()).size(), 16u);

  auto stream = OpenGameFile("CZONE1.MNI");
  ASSERT_TRUE(stream);
  TCZonePtr zone = LoadCZone(*stream);
  ASSERT_TRUE(zone);
  struct TAttr {
    uint16_t tile, bits;
  };
  // Tiles in the middle of a run are tested too: kLight + 3 is tile 103, the light's last frame,
  // and must have the same bits as its first, or the tile would change its behaviour while
  // animating.
  for (TAttr a : std::vector<TAttr>{{0, 0},
                                    {kBrick, 0x0F},
                                    {kLadder, 0x4000},
                                    {kLight, 0x10},
                                    {kLight + 3, 0x10},
                                    {kScreen, 0x410},
                                    {kConveyorLeft, 0x11F},
                                    {kConveyorRight + 2, 0x21F},
                                    {kCrate, 0x4F},
                                    {kGirder, 0x01},
                                    {kBush, 0x20},
                                    {kRail, 0x01}})
    EXPECT_EQ(zone->GetAttributes(a.tile), a.bits) << "tile " << a.tile;
  // The four frames of the light are four different pictures.
  std::set<std::vector<uint8_t>> frames;
  for (int f = 0; f < 4; ++f) {
    std::vector<uint8_t> tile;
    // The solid tiles lie 40 to a row in the image. Tile 100 is therefore in column 20 of row 2,
    // with its top left pixel at (160, 16), and tile 103 is at (184, 16).
    int t = kLight + f;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) tile.push_back(zone->SolidImg->Pixel(t % 40 * 8 + x, t / 40 * 8 + y));
    frames.insert(tile);
  }
  EXPECT_EQ(frames.size(), 4u);
  // Masked tiles have see-through pixels and drawn ones.
  std::set<uint8_t> masked(zone->MaskedImg->fPixels.begin(), zone->MaskedImg->fPixels.begin() + 8);
  // Colours take the values 0 to 15, so bit 16 marks a see-through pixel. One is looked for among
  // the first eight pixels.
  EXPECT_TRUE(std::any_of(masked.begin(), masked.end(), [](uint8_t v) { return v & 16; }));

  std::vector<std::vector<uint8_t>> drops;
  for (const char* name : {"DROP1.MNI", "DROP2.MNI"}) {
    auto s = OpenGameFile(name);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(s->Size(), kBackdropPictureSize);
    TIndexedImagePtr img = LoadBackdropPicture(*s);
    ASSERT_TRUE(img) << name;
    // Six colours at least, so a blank or nearly blank picture does not pass.
    EXPECT_GE(std::set<uint8_t>(img->fPixels.begin(), img->fPixels.end()).size(), 6u) << name;
    drops.push_back(img->fPixels);
  }
  EXPECT_NE(drops[0], drops[1]);

  auto title = OpenGameFile("TITLE1.MNI");
  ASSERT_TRUE(title);
  TIndexedImagePtr t16 = LoadFullScreenPicture(*title);
  ASSERT_TRUE(t16);
  EXPECT_EQ(std::set<uint8_t>(t16->fPixels.begin(), t16->fPixels.end()).size(), 10u);  // 8 rings, frame, subtitle
  auto vga = OpenGameFile("PICTURE.MNI");
  ASSERT_TRUE(vga);
  TIndexedImagePtr t256 = LoadVGAPicture(*vga);
  ASSERT_TRUE(t256);
  // More than 200 different values show that the picture really uses the 256-colour range.
  EXPECT_GT(std::set<uint8_t>(t256->fPixels.begin(), t256->fPixels.end()).size(), 200u);
}

TEST_F(DemoGame, LevelIsCompleteAndPassesTheCheck) {
  std::unique_ptr<TStream> s = OpenGameFile("L1.MNI");
  ASSERT_TRUE(s);
  auto map = LoadMap(*s, "L1.MNI");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->Width, 256);
  EXPECT_EQ(map->Flags & 0xC0, 0) << "backdrop switching";
  EXPECT_EQ(map->Flags & 0x20, 0) << "earthquake";
  // The level stores its second backdrop as a number: 2 stands for DROP2.MNI. A size above 0 means
  // that the file is found and not empty.
  for (const std::string& n :
       {map->CZoneName, map->BackdropName, map->MusicName, "DROP" + std::to_string(map->AltBackdrop) + ".MNI"})
    EXPECT_GT(GameFileSize(n), 0) << n;
  EXPECT_EQ(map->MusicName, "DEMOSONG.IMF");
  EXPECT_NE(map->AltBackdrop, 0);

  std::map<uint16_t, std::vector<TDuke2Actor>> byType;
  for (const TDuke2Actor& a : map->Actors()) byType[a.ActorType].push_back(a);
  // Looks the type up before indexing, because operator[] would add an empty list for a type the
  // level does not have.
  auto count = [&](uint16_t t) { return byType.count(t) ? byType[t].size() : size_t(0); };
  // Types 5 and 6 are counted together: the level must have one of them and not both.
  EXPECT_EQ(count(5) + count(6), 1u);
  ASSERT_EQ(count(139), 1u);
  EXPECT_GT(byType[139][0].PosX, 1);
  for (uint16_t letter : {155, 156, 157, 158, 187}) EXPECT_EQ(count(letter), 1u) << letter;
  for (uint16_t t : {50, 51, 121, 122, 116}) EXPECT_EQ(count(t), 1u) << "type " << t;
  int enemies = 0, boxes = 0;
  for (auto& [type, list] : byType) {
    if (ActorCategory(type) == "ENEMY") enemies += int(list.size());
    if (ActorCategory(type) == "BOX") boxes += int(list.size());
  }
  EXPECT_GE(enemies, 5);
  EXPECT_GE(boxes, 5);

  // A cell can hold a solid tile, a masked tile or both, and 0 in a plane means none there. Both
  // masked cases must occur more than ten times, so that readers of the demo level meet each of
  // them.
  int maskedOnly = 0, combined = 0;
  for (int i = 0; i < map->Width * map->Height; ++i) {
    uint16_t solid = map->Planes[kPlaneSolid][size_t(i)], masked = map->Planes[kPlaneMasked][size_t(i)];
    if (masked && solid) ++combined;
    if (masked && !solid) ++maskedOnly;
  }
  EXPECT_GT(maskedOnly, 10);
  EXPECT_GT(combined, 10);

  auto zoneStream = OpenGameFile(map->CZoneName);
  ASSERT_TRUE(zoneStream);
  TCZonePtr zone = LoadCZone(*zoneStream);
  ASSERT_TRUE(zone);
  // The scan with the memory estimate over the demo's own sprites.
  const TLevelScanReport report = ScanLevel(*map, zone.get());
  std::string text;
  for (const std::string& line : report.lines) text += line + "\n";
  EXPECT_EQ(report.errors, 0) << text;
  EXPECT_EQ(report.warnings, 0) << text;
  EXPECT_NE(text.find("Number of enemies      : "), std::string::npos);
  // The estimate falls back to 0 bytes when the sprites cannot be loaded, without adding an error
  // or a warning. The counts above would not reveal that, so the text is searched as well.
  EXPECT_EQ(text.find("Predicted Memory Usage : 0 bytes"), std::string::npos) << "sprites were not found";
}

TEST_F(DemoGame, SpritesDrawEveryActorTypeAndTheImageSetIsComplete) {
  auto info = OpenGameFile(kActorInfoFile);
  auto data = OpenGameFile(kActorDataFile);
  ASSERT_TRUE(info && data);
  TImageInfoPtr set = LoadSpriteSet(info.get(), data.get());
  ASSERT_TRUE(set);
  ASSERT_GE(set->FCount, 301);

  // Sprite 29: one colour plane and a mask, 16 bytes a tile.
  for (const auto& frame : set->FImageEntries[kTwoPlaneSprite])
    EXPECT_EQ(int64_t(frame->FRawData.size()), int64_t(frame->FWidth) * frame->FHeight * 16);
  // An ordinary sprite takes 40 bytes a tile: a mask and four colour planes of 8 bytes each.
  EXPECT_EQ(set->FImageEntries[0][0]->FRawData.size(),
            size_t(set->FImageEntries[0][0]->FWidth) * set->FImageEntries[0][0]->FHeight * 40);
  // Sprite 77: the panels right of, below left and below right of the 32x20 window.
  ASSERT_GE(set->FImageEntries[77].size(), 3u);
  // Width and height in tiles. The sizes fit together around the window: 28 + 10 = 38 tiles below
  // are as wide as 32 + 6 above.
  const int panels[3][2] = {{6, 20}, {28, 4}, {10, 4}};
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(set->FImageEntries[77][size_t(f)]->FWidth, panels[f][0]) << f;
    EXPECT_EQ(set->FImageEntries[77][size_t(f)]->FHeight, panels[f][1]) << f;
  }

  // Every catalogued type has its own, visible drawing.
  std::map<std::vector<uint8_t>, int> drawings;
  for (int t = 0; t < kActorTypeCount; ++t) {
    if (ActorName(t).empty()) continue;
    ASSERT_LT(t, set->FCount);
    ASSERT_FALSE(set->FImageEntries[size_t(t)].empty()) << "type " << t;
    // Palette and plane layout depend on the type; decoding a two-plane sprite as an ordinary one
    // would misread its data.
    auto image = SE_SpriteToImage(set->FImageEntries[size_t(t)][0], SpritePalette(t), IsTwoPlaneSprite(t));
    ASSERT_TRUE(image) << "type " << t;
    // Values from 16 up are see-through and do not count. An image of 1280 pixels needs more than
    // 256 drawn ones to pass.
    int shown = int(std::count_if(image->fPixels.begin(), image->fPixels.end(), [](uint8_t v) { return v < 16; }));
    EXPECT_GT(shown, image->PixelCount() / 5) << "type " << t << " is mostly empty";
    // The pixels are the key, so a second type with the same picture is not inserted, and the
    // iterator then leads to the type that had it first.
    auto [it, fresh] = drawings.emplace(image->fPixels, t);
    EXPECT_TRUE(fresh) << "types " << it->second << " and " << t << " look the same";
  }

  // The actor image set: every composition finds its frames.
  ASSERT_TRUE(LoadGlyphImages());
  // The first stream has already been read by LoadSpriteSet, so a new one is opened.
  auto info2 = OpenGameFile(kActorInfoFile);
  BuildActorImages(ReadActorInfo(*info2), OpenGameFile(kActorDataFile));
  ASSERT_TRUE(ActorImages().built);
  // A layer whose frame is missing is left out, so the counts show it.
  const std::set<int> noImage = {82, 83, 102, 103, 104, 106, 116, 137, 138, 139, 142, 143, 250, 251};
  // Number of layers for types built from several sprite frames. A type in neither table must have
  // exactly one layer: type 82 expects 0, type 237 expects 4 and type 5 expects 1. A change to the
  // compositions has to be repeated here.
  const std::map<int, size_t> composed = {{0, 2},   {45, 2},  {46, 2},  {47, 2},  {48, 2}, {213, 3}, {214, 3},
                                          {215, 3}, {216, 3}, {220, 3}, {58, 2},  {68, 2}, {93, 2},  {115, 2},
                                          {119, 3}, {200, 2}, {209, 2}, {237, 4}, {279, 2}};
  for (int t = 0; t < kActorTypeCount; ++t) {
    const auto& layers = ActorImages().layers[size_t(t)];
    // Runs for types without a name too, as a null layer is wrong for them as well.
    for (size_t i = 0; i < layers.size(); ++i) EXPECT_TRUE(layers[i]) << "type " << t << " layer " << i;
    if (ActorName(t).empty()) continue;
    size_t expected = noImage.count(t) ? 0 : composed.count(t) ? composed.at(t) : 1;
    EXPECT_EQ(layers.size(), expected) << "type " << t;
  }
}

TEST_F(DemoGame, AudioArchiveAndDigitizedSounds) {
  auto header = OpenGameFile("AUDIOHED.MNI");
  auto data = OpenGameFile("AUDIOT.MNI");
  ASSERT_TRUE(header && data);
  auto archive = TMuseAudioT::Load(*header, *data);
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->NumSounds, 34);
  // The chunks are three runs of 34: PC speaker, AdLib and digitized. Sound i has the entries i,
  // 34 + i and 68 + i, so sound 0 is found at 0, 34 and 68.
  ASSERT_EQ(archive->NumSndChunks, 3 * 34);
  std::set<std::vector<uint8_t>> instruments;
  for (int i = 0; i < 34; ++i) {
    // The casts give null for an entry of another class, so the assertion below also proves that
    // each run holds its own kind of sound.
    auto pc = std::dynamic_pointer_cast<TAudioPCSpeaker>(archive->AudioEntries[size_t(i)]);
    auto adlib = std::dynamic_pointer_cast<TAudioAdlib>(archive->AudioEntries[size_t(34 + i)]);
    auto digi = std::dynamic_pointer_cast<TAudioSampled>(archive->AudioEntries[size_t(68 + i)]);
    ASSERT_TRUE(pc && adlib && digi) << "sound " << i;
    EXPECT_GT(pc->length, 5);
    EXPECT_GT(adlib->length, 5);
    EXPECT_GT(digi->length, 500);
    EXPECT_EQ(adlib->Instrument.Name, "FX" + std::to_string(i + 1));
    // The instrument is written out as bytes so that a set can compare whole records.
    TBytesStream rec;
    adlib->Instrument.WriteToStream(rec);
    instruments.insert(rec.Bytes());
    std::string loose = DigitizedSoundFile(i);
    // Not every sound has a loose file; for the others the loose copy must match the archive in
    // rate and samples.
    if (loose.empty()) continue;
    auto file = TFileStream::Open(*folder + "/" + loose, TFileMode::Read);
    ASSERT_TRUE(file) << loose;
    TAudioSamplePtr sample = TVocLoader().LoadAudioSample(*file);
    ASSERT_TRUE(sample) << loose;
    EXPECT_EQ(sample->hertz, digi->hertz);
    EXPECT_EQ(sample->samples, digi->data) << loose;
  }
  EXPECT_GE(instruments.size(), 10u);
  // The section tags end the three sound sections.
  std::vector<uint8_t> bytes = Game("AUDIOT.MNI");
  for (int section = 1; section <= 3; ++section) {
    // The first two tags are the four bytes before the next section's first chunk, at Offsets[34]
    // - 4 and Offsets[68] - 4. The third starts at the last offset itself.
    size_t at = size_t(section == 3 ? archive->Offsets.back() : archive->Offsets[size_t(34 * section)] - 4);
    ASSERT_LE(at + 4, bytes.size());
    EXPECT_EQ(std::string(bytes.begin() + long(at), bytes.begin() + long(at) + 4), "!ID!") << section;
  }
}

TEST_F(DemoGame, SongsAndAnimation) {
  for (const char* name : {"DEMOSONG.IMF", "CALM.IMF"}) {
    auto s = OpenGameFile(name);
    ASSERT_TRUE(s) << name;
    EXPECT_TRUE(IMF_IsValidFile(*s)) << name;
    // The validity check has moved the stream, so it goes back to the start before the song is
    // read.
    s->Seek(0);
    auto song = TAudioMusic::ReadIMF(*s);
    ASSERT_TRUE(song);
    EXPECT_GT(song->GetDuration(280), 20000) << name;
    EXPECT_EQ(song->CheckChannels() & 2, 0) << name << " uses voice 0, which the sound effects need";
    // Every tune has several parts: notes start on three voices at least.
    std::set<int> voices;
    // Steps through the four-byte commands. Registers 0xB0 to 0xB8 belong to voices 0 to 8, and
    // bit 0x20 of the value starts a note: B2 31 adds voice 2, while B2 11 adds nothing.
    for (size_t i = 0; i + 4 <= song->data.size(); i += 4)
      if (song->data[i] >= 0xB0 && song->data[i] <= 0xB8 && (song->data[i + 1] & 0x20))
        voices.insert(song->data[i] - 0xB0);
    EXPECT_GE(voices.size(), 3u) << name;
  }
  auto s = OpenGameFile("NUKEM2.F1");
  ASSERT_TRUE(s);
  TAnimFilePtr anim = LoadAnimFile(*s);
  ASSERT_TRUE(anim);
  EXPECT_EQ(anim->Width, 320);
  EXPECT_EQ(anim->Height, 200);
  ASSERT_GE(anim->FrameCount, 10);
  // The range stops before the ring frame, which FrameCount leaves out. That frame equals frame 0,
  // so including it would make the number of different frames one too small.
  std::set<std::vector<uint8_t>> frames(anim->Frames.begin(), anim->Frames.begin() + anim->FrameCount);
  EXPECT_EQ(frames.size(), size_t(anim->FrameCount));
  EXPECT_EQ(anim->Frames[anim->FrameCount], anim->Frames[0]) << "the ring frame leads back to the start";
}

// What a game engine opens before it starts a level, each read back here.
TEST_F(DemoGame, FilesAnEngineNeedsToStartALevel) {
  {
    auto status = OpenGameFile("STATUS.MNI");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Size(), kBackdropPictureSize);
    TIndexedImagePtr panel = LoadBackdropPicture(*status);
    ASSERT_TRUE(panel);
    std::set<uint8_t> colours(panel->fPixels.begin(), panel->fPixels.end());
    EXPECT_GE(colours.size(), 5u);
  }
  for (const char* name : {"TEXT.MNI", "OPTIONS.MNI", "ORDERTXT.MNI", "HELP.MNI"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> text = Game(name);
    ASSERT_GT(text.size(), 20u);
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t c = text[i];
      ASSERT_TRUE((c >= 32 && c < 127) || c == '\r' || (c == '\n' && i > 0 && text[i - 1] == '\r')) << "byte " << i;
    }
    const std::string s(text.begin(), text.end());
    EXPECT_NE(s.find("//END\r\n"), std::string::npos);
  }
  for (int n = 3; n <= 9; ++n) {
    const std::string name = "INTRO" + std::to_string(n) + ".MNI";
    auto file = OpenGameFile(name);
    ASSERT_TRUE(file) << name;
    TAudioSamplePtr sample = TVocLoader().LoadAudioSample(*file);
    ASSERT_TRUE(sample) << name;
    EXPECT_GT(sample->length, 500) << name;
  }
  {
    auto s = OpenGameFile("DUKEIIA.IMF");
    ASSERT_TRUE(s);
    EXPECT_TRUE(IMF_IsValidFile(*s));
    s->Seek(0);
    auto song = TAudioMusic::ReadIMF(*s);
    ASSERT_TRUE(song);
    EXPECT_GT(song->GetDuration(280), 10000);
  }
  // The sprite set holds the menu font and Duke's frames in full.
  LoadSprites();
  ASSERT_TRUE(SpriteState().sprites);
  EXPECT_EQ(EngineSpriteProblems(*SpriteState().sprites), std::vector<std::string>{});
  EXPECT_EQ(SpriteState().sprites->FImageEntries[29].size(), 67u);
  EXPECT_EQ(SpriteState().sprites->FImageEntries[5].size(), 39u);
  // Duke's frames are drawings of their own, not one picture repeated.
  std::set<std::vector<uint8_t>> duke;
  for (const auto& frame : SpriteState().sprites->FImageEntries[6]) duke.insert(frame->FRawData);
  EXPECT_EQ(duke.size(), 39u);
}

TEST(DemoCommand, TwoRunsGiveTheSameBytes) {
  std::string a = MakeTempDir() + "/a", b = MakeTempDir() + "/b";
  ASSERT_EQ(RunCommand(Cli("demo " + ShellQuote(a))).status, 0);
  // From another working folder, with an actors.txt there that must not count.
  std::string elsewhere = MakeTempDir();
  WriteTextFile(elsewhere + "/actors.txt", "  5\tENEMY\tnot Duke\n");
  ASSERT_EQ(RunCommand("cd " + ShellQuote(elsewhere) + " && " + Cli("demo " + ShellQuote(b))).status, 0);
  // Sorted, because only the names and contents must agree, not the order in which the folders are
  // listed.
  std::vector<std::string> names = ListFolder(a);
  std::sort(names.begin(), names.end());
  std::vector<std::string> namesB = ListFolder(b);
  std::sort(namesB.begin(), namesB.end());
  ASSERT_EQ(names, namesB);
  for (const std::string& n : names) EXPECT_EQ(ReadFile(a + "/" + n), ReadFile(b + "/" + n)) << n;
}

TEST(DemoCommand, RefusesFoldersWithGameFilesAndBadArguments) {
  std::string dir = MakeTempDir();
  // The lower-case name shows that the check finds game files whatever their case.
  WriteTextFile(dir + "/nukem2.cmp", "someone's game");
  TCommandResult r = RunCommand(Cli("demo " + ShellQuote(dir)));
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("nukem2.cmp"), std::string::npos) << r.output;
  // 14 is the length of the text written above. With the folder still holding one file, the
  // refusal came before anything was written.
  EXPECT_EQ(ReadFile(dir + "/nukem2.cmp").size(), 14u);
  EXPECT_EQ(ListFolder(dir).size(), 1u);

  std::string file = MakeTempDir() + "/plain";
  WriteTextFile(file, "x");
  // A plain file in place of the folder fails at run time with 1; a wrong number of arguments
  // gives 2.
  EXPECT_EQ(RunCommand(Cli("demo " + ShellQuote(file))).status, 1);
  EXPECT_EQ(RunCommand(Cli("demo")).status, 2);
  EXPECT_EQ(RunCommand(Cli("demo a b")).status, 2);
}

}  // namespace
