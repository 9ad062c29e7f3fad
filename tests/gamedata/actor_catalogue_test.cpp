#include "gamedata/actor_catalogue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "base/log.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace {

class ActorCatalogueTest : public ::testing::Test {
 protected:
  // The log is captured in memory for LoggedText and otherwise goes to /dev/null. Resetting it
  // here keeps lines of an earlier test from satisfying a search.
  void SetUp() override {
    SetLogPath("/dev/null");
    SetLogCapture(true);
    ResetLog();
    ResetActorCatalogue();
  }
  void TearDown() override { ResetActorCatalogue(); }

  // The stream lives only for this call, so the catalogue must take over what it needs while
  // loading.
  static void LoadText(const std::string& text) {
    TBytesStream in(std::vector<uint8_t>(text.begin(), text.end()));
    LoadActorCatalogueFrom(&in);
  }
};

TEST_F(ActorCatalogueTest, BuiltInCatalogueHasAllTypesInOrder) {
  LoadActorCatalogue();
  const auto& palette = ActorPalette();
  // 157 types and the non-actor value make 158. The palette is then filled up to a multiple of 40,
  // here 160, which is why the last two slots are empty.
  ASSERT_EQ(palette.size(), 160u);
  EXPECT_EQ(ActorCatalogue().count, 158);
  EXPECT_EQ(palette[0], kNoActor);
  EXPECT_EQ(palette[158], kNoActor);
  EXPECT_EQ(palette[159], kNoActor);
  // Strictly rising numbers also rule out a type listed twice. The loop compares from slot 2
  // because slot 0 holds no type, and stops before the filling at the end.
  for (int i = 2; i < 158; ++i) EXPECT_LT(palette[i - 1], palette[i]) << i;

  const std::map<std::string, std::vector<int>> categories = {
      {"ENEMY", {0,   31,  32,  38,  39,  49,  54,  58,  62,  64,  67,  68,  78,  81,  97,  98,  101, 115, 131, 134,
                 150, 151, 154, 159, 171, 176, 189, 190, 200, 203, 217, 244, 253, 265, 271, 272, 273, 279, 299}},
      {"DECO", {1,   14,  79,  80,  129, 140, 144, 208, 210, 221, 222, 223, 224, 225, 227, 228,
                229, 230, 233, 234, 237, 246, 247, 248, 249, 252, 254, 257, 258, 261, 296}},
      {"DUKE", {5, 6}},
      {"BOX", {19,  20,  22,  23,  28,  37,  42,  53,  114, 121, 155, 156, 157, 158, 160, 161, 162,
               163, 164, 168, 172, 173, 174, 181, 182, 183, 184, 185, 186, 187, 201, 274, 275}},
      {"BONUS", {45, 46, 47, 48, 202}},
      {"SPECIAL", {50, 51, 93, 95, 119, 120, 122, 133, 236, 239, 240}},
      {"PLAT", {66, 87, 128, 130, 132, 209}},
      {"HAZARD", {75, 117, 118, 188, 212, 219, 231, 235, 262, 263}},
      {"FLAG", {82, 83, 102, 103, 104, 106, 116, 137, 138, 139, 142, 143, 241, 250, 251}},
      {"SCREEN", {213, 214, 215, 216, 220}},
  };
  // Marks the types that belong to a category, so the loop after it can require an empty name for
  // those left over.
  std::vector<bool> listed(kActorTypeCount, false);
  for (const auto& [category, types] : categories) {
    for (int t : types) {
      EXPECT_EQ(ActorCategory(t), category) << t;
      listed[static_cast<size_t>(t)] = true;
    }
  }
  for (int t = 0; t < kActorTypeCount; ++t)
    if (!listed[static_cast<size_t>(t)]) {
      EXPECT_EQ(ActorName(t), "") << t;
    }

  EXPECT_EQ(ActorName(0), "ENEMY  replicable droid");
  EXPECT_EQ(ActorName(82), "FLAG  next actor in array will only appear on normal or hard mode");
  EXPECT_EQ(ActorName(139), "FLAG  level end marker");
  // The two lines whose separators differ from the others.
  EXPECT_EQ(ActorName(118), "HAZARD  drop of green slime");
  // A tab between category and text is shown as two blanks, while blanks in the file are kept as
  // they are. This line has a single blank there, so the name has one too.
  EXPECT_EQ(ActorName(240), "SPECIAL hint globe pedestal");
  EXPECT_EQ(ActorName(273), "ENEMY  small ship 3");
  EXPECT_EQ(ActorName(220), "SCREEN  \"You cannot escape us! You will get your brain sucked!\"");

  EXPECT_NE(LoggedText().find("reading actor names from actors.txt...\r\n"
                              "  ActorType=000; ActorName=ENEMY  replicable droid\r\n"
                              "  ActorType=001; ActorName=DECO  explosion\r\n"),
            std::string::npos);
  EXPECT_NE(LoggedText().find("number of available actor types (including non-actor value): 158\r\n\r\n"),
            std::string::npos);
}

TEST_F(ActorCatalogueTest, BuiltInFileKeepsItsExactLayout) {
  // Read as raw bytes, since tabs, blanks and CR LF line ends are what is being checked. An editor
  // that tidies white space would break these lines.
  std::vector<uint8_t> bytes = ReadFile(SourceDir() + "/resources/actors.txt");
  std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("\r\n 118  HAZARD\tdrop of green slime\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n 240\tSPECIAL hint globe pedestal\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n  14\tDECO\tyellow barrel\r\n"), std::string::npos);
}

TEST_F(ActorCatalogueTest, ReadsLinesAsWritten) {
  // Seven lines yield four entries: the first has a number but no name, and two are blank. With
  // slot 0 that makes a count of 5.
  LoadText("  7\n7 x\r\n300\tBOX\tlast\n\n   \n5    DUKE   left  \n7\tENEMY\tagain\n");
  const TActorCatalogue& cat = ActorCatalogue();
  EXPECT_EQ(cat.count, 5);
  ASSERT_EQ(cat.palette.size(), 40u);
  // Palette follows the file order; a repeated type appears twice and its name is replaced.
  EXPECT_EQ(cat.palette[1], 7);
  EXPECT_EQ(cat.palette[2], 300);
  EXPECT_EQ(cat.palette[3], 5);
  EXPECT_EQ(cat.palette[4], 7);
  EXPECT_EQ(cat.palette[5], kNoActor);
  EXPECT_EQ(ActorName(7), "ENEMY  again");
  EXPECT_EQ(ActorName(300), "BOX  last");
  // The blanks inside the name stay, the ones at the end of the line go.
  EXPECT_EQ(ActorName(5), "DUKE   left");
  EXPECT_NE(LoggedText().find("  ActorType=300; ActorName=BOX  last\r\n"), std::string::npos);
}

TEST_F(ActorCatalogueTest, StopsAfter319Entries) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += std::to_string(i % 300) + " name" + std::to_string(i) + "\n";
  LoadText(text);
  EXPECT_EQ(ActorCatalogue().count, 320);
  ASSERT_EQ(ActorPalette().size(), 320u);
  EXPECT_EQ(ActorPalette()[319], 18);  // line 318 names type 18
  EXPECT_EQ(ActorName(19), "name19");  // line 319 (type 19 again) was never read
}

TEST_F(ActorCatalogueTest, GarbageAndOutOfRangeLinesAreSkipped) {
  // Numbers are cut to 16 bits before the range test: 70000 - 65536 = 4464 is still too large, but
  // 65548 - 65536 = 12 is a valid type. 304 is the first number out of range.
  std::string text = "abc def\n304 too big\n-1 negative\n70000 wraps to 4464\n65548 wraps to 12\n12";
  text += std::string("\0\0\0 \xff\xfe", 6);
  LoadText(text);
  // Slot 0 and the one entry for type 12. The last line, a 12 followed by zero bytes, adds no
  // entry and leaves the name alone.
  EXPECT_EQ(ActorCatalogue().count, 2);
  EXPECT_EQ(ActorPalette()[1], 12);
  EXPECT_EQ(ActorName(12), "wraps to 12");
  EXPECT_EQ(ActorPalette().size(), 40u);
}

TEST_F(ActorCatalogueTest, WithoutACatalogueEveryTypeIsOffered) {
  LoadActorCatalogueFrom(nullptr);
  // Types 0 to 303 and the non-actor value. Each type sits one slot behind its number.
  EXPECT_EQ(ActorCatalogue().count, 305);
  ASSERT_EQ(ActorPalette().size(), 320u);
  EXPECT_EQ(ActorPalette()[1], 0);
  EXPECT_EQ(ActorPalette()[304], 303);
  EXPECT_EQ(ActorPalette()[305], kNoActor);
  EXPECT_EQ(ActorName(0), "");
  // An index outside the palette gives the non-actor value, so callers need no range test of their
  // own.
  EXPECT_EQ(ActorPaletteEntry(-1), kNoActor);
  EXPECT_EQ(ActorPaletteEntry(1000), kNoActor);
}

TEST_F(ActorCatalogueTest, WorkingFolderFileReplacesBuiltIn) {
  std::string dir = MakeTempDir();
  WriteTextFile(dir + "/actors.txt", "9\tBOX\tnine\r\n3\tDECO\tthree\r\n");
  std::string old = CurrentDir();
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  LoadActorCatalogue();
  // Goes back before the checks, so that a failing one cannot leave later tests in the temporary
  // folder.
  ASSERT_EQ(::chdir(old.c_str()), 0);
  EXPECT_EQ(ActorCatalogue().count, 3);
  EXPECT_EQ(ActorPalette()[1], 9);
  EXPECT_EQ(ActorPalette()[2], 3);
  // The local file replaces the built-in list as a whole; type 0, which it does not name, has no
  // name left.
  EXPECT_EQ(ActorName(0), "");
  EXPECT_EQ(ActorName(3), "DECO  three");
}

TEST_F(ActorCatalogueTest, FilterFindsNamesAndNumbersInPaletteOrder) {
  // File order, not type order, and a type without a name.
  LoadText(
      "134 ENEMY robot android\n0 ENEMY replicable droid\n115 ENEMY droid spawn point\n"
      "15 BOX fifteen\n150 ENEMY crane\n7 x\n");
  const struct {
    const char* filter;
    std::vector<uint16_t> found;
  } cases[] = {
      {"DROID", {134, 0, 115}},  // any letter case
      {"droid s", {115}},        // blanks belong to the text
      {"15", {15, 150}},         // a number: the types whose number begins with it
      {"1", {134, 115, 15, 150}},
      {"5x", {}},  // not a number: names only
      {"nothing", {}},
  };
  for (const auto& c : cases) {
    const auto shown = FilterActorPalette(c.filter);
    ASSERT_EQ(shown.size(), ActorPalette().size()) << c.filter;
    EXPECT_EQ(shown[0], kNoActor) << c.filter;  // the eraser stays first
    std::vector<uint16_t> found(shown.begin() + 1, shown.begin() + 1 + static_cast<long>(c.found.size()));
    EXPECT_EQ(found, c.found) << c.filter;
    for (size_t e = 1 + c.found.size(); e < shown.size(); ++e) EXPECT_EQ(shown[e], kNoActor) << c.filter << " " << e;
  }
  EXPECT_EQ(FilterActorPalette(""), ActorPalette());
  EXPECT_FALSE(ActorMatchesFilter(kNoActor, "1"));
  EXPECT_FALSE(ActorMatchesFilter(500, "5"));
}

}  // namespace
