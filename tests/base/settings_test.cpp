/*
 * Tests the INI parser by loading text from memory, querying or changing values and comparing what
 * is saved. Section and key names are matched without regard to case, and loading alone does not
 * count as a modification. Several tests feed saved text back into a second parser, since the
 * written form has to reload to the same values.
 */
#include "base/settings.h"

#include <gtest/gtest.h>

namespace {

TIniParser Parse(const std::string& text) {
  TIniParser ini;
  TBytesStream in(std::vector<uint8_t>(text.begin(), text.end()));
  ini.LoadIniFile(in, true);
  return ini;
}

std::string Save(const TIniParser& ini) {
  TBytesStream out;
  ini.SaveIniFile(out);
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

// One file text, the value to look up in it and the result; absence shows because the lookup
// returns its default.
struct TParseCase {
  const char* file;
  const char* section;
  const char* key;
  const char* expected;  // nullptr: absent
};

// Opening a section drops the first and last character of its line without checking for a bracket,
// so "[video" becomes "vide". Only the first '=' separates key and value, a semicolon starts a
// comment only at the start of a line, keys before any section are dropped, and the last of two
// equal keys wins.
TEST(IniParser, ReadsTheFileSyntax) {
  const TParseCase cases[] = {
      {"[Video]\nWidth=800\n", "VIDEO", "width", "800"},
      {"[VIDEO]\r\nwidth = 800\r\n", "video", "WIDTH", "800"},
      {"[x]\n  ;a=1\n", "x", ";a", nullptr},
      {"[video\nk=v\n", "vide", "k", "v"},
      {"[s]\na=b=c\n", "s", "a", "b=c"},
      {"[s]\npath=c:\\x;y\n", "s", "path", "c:\\x;y"},
      {"k=v\n[s]\n", "", "k", nullptr},
      {"[s]\nk=1\nK=2\n", "s", "k", "2"},
  };
  for (const auto& c : cases) {
    TIniParser ini = Parse(c.file);
    std::string got = ini.GetIniValue(c.section, c.key, "<absent>");
    EXPECT_EQ(got, c.expected ? c.expected : "<absent>") << c.file;
    EXPECT_FALSE(ini.Modified());
  }
}

TEST(IniParser, ZeroByteEndsALine) {
  // The length is given because a plain C string would end at the zero byte; the 12 bytes include
  // it.
  TIniParser ini = Parse(std::string("[s]\nk=a\0b=c\n", 12));
  EXPECT_EQ(ini.GetIniValue("s", "k", ""), "a");
  EXPECT_EQ(ini.GetIniValue("s", "b", ""), "c");
}

// Leading digits count, so "12abc" gives 12, and text without a number gives 0 rather than the
// default. The default is used for an empty value or a missing key. '$' marks hexadecimal ($1F is
// 31) and '%' binary (%101 is 5).
TEST(IniParser, GetIntConversions) {
  TIniParser ini = Parse("[s]\na=12abc\nb=abc\nc=\nd=$1F\ne=%101\nf=  -7\n");
  EXPECT_EQ(ini.GetInt("s", "a", 99), 12);
  EXPECT_EQ(ini.GetInt("s", "b", 99), 0);
  EXPECT_EQ(ini.GetInt("s", "c", 99), 99);
  EXPECT_EQ(ini.GetInt("s", "d", 99), 31);
  EXPECT_EQ(ini.GetInt("s", "e", 99), 5);
  EXPECT_EQ(ini.GetInt("s", "f", 99), -7);
  EXPECT_EQ(ini.GetInt("s", "missing", 99), 99);
}

TEST(IniParser, WritesNormalisedSortedAndPadded) {
  TIniParser ini = Parse("[zeta]\nLONGER=2\nA=1\n[Alpha]\nx=y\n");
  // Keys are padded to the longest key of their own section: "a" is filled up to the six
  // characters of "longer", while "x" in the other section gets no padding.
  EXPECT_EQ(Save(ini), "[ALPHA]\r\nx = y\r\n\r\n[ZETA]\r\na      = 1\r\nlonger = 2\r\n\r\n");
  EXPECT_FALSE(ini.Modified());
  // Setting the value it already has still counts as a modification.
  ini.SetString("zeta", "a", "1");
  EXPECT_TRUE(ini.Modified());
}

}  // namespace

namespace {

TEST(IniParser, MoreLineShapes) {
  const TParseCase cases[] = {
      {"[ s p ]\nk=v\n", "s p", "k", "v"},            // the name is trimmed inside the brackets
      {"[s]]\nk=v\n", "s]", "k", "v"},                // only the last character is removed
      {"[]\nk=v\n", "", "k", nullptr},                // an empty name opens no section
      {"[s]\nnoequals\n", "s", "noequals", nullptr},  // lines without '=' are skipped
      {"[s]\n k \t=\t v \n", "s", "k", "v"},
      {"[s]\r\nk=v\r\n[t]\r\nk=w", "t", "k", "w"},  // the last line needs no line end
      {"[s]\nk=a\r\rb\n", "s", "k", "ab"},          // carriage returns anywhere are dropped
      {"[s]\n=v\n", "s", "", "v"},
  };
  for (const auto& c : cases) {
    TIniParser ini = Parse(c.file);
    EXPECT_EQ(ini.GetIniValue(c.section, c.key, "<absent>"), c.expected ? c.expected : "<absent>") << c.file;
  }
}

TEST(IniParser, SectionsMergeAndClear) {
  TIniParser ini = Parse("[a]\nx=1\n");
  EXPECT_TRUE(ini.SectionExists("A"));
  EXPECT_FALSE(ini.SectionExists("b"));
  TBytesStream more(std::vector<uint8_t>{'[', 'b', ']', '\n', 'y', '=', '2', '\n'});
  // With false the new sections join those already loaded; with true, further down, the old ones
  // are discarded first.
  ini.LoadIniFile(more, false);
  EXPECT_EQ(ini.GetString("a", "x", ""), "1");
  EXPECT_EQ(ini.GetString("b", "y", ""), "2");
  TBytesStream again(std::vector<uint8_t>{'[', 'c', ']', '\n'});
  ini.LoadIniFile(again, true);
  EXPECT_FALSE(ini.SectionExists("a"));
}

TEST(IniParser, TypedSettersRoundTrip) {
  TIniParser ini;
  ini.Init();
  ini.SetInt("v", "i", -42);
  ini.SetLong("v", "l", 1234567890123LL);
  ini.SetFloat("v", "f", 0.5f);
  ini.SetDouble("v", "d", 0.1);
  EXPECT_TRUE(ini.Modified());
  TIniParser back = Parse(Save(ini));
  EXPECT_EQ(back.GetInt("v", "i", 0), -42);
  EXPECT_EQ(back.GetLong("v", "l", 0), 1234567890123LL);
  EXPECT_EQ(back.GetFloat("v", "f", 0), 0.5f);
  // Compared exactly, so the saved text must carry enough digits to identify the same double,
  // although 0.1 has no exact binary form.
  EXPECT_EQ(back.GetDouble("v", "d", 0), 0.1);
  EXPECT_EQ(back.GetDouble("v", "missing", 2.5), 2.5);
  EXPECT_FALSE(back.Modified());
}

TEST(IniParser, MissingFilesAreNotErrors) {
  TIniParser ini;
  // Loading and saving both report failure as 0, and the parser stays usable in between.
  EXPECT_EQ(ini.LoadIniFile("/nonexistent/Krantel.ini", false), 0);
  EXPECT_FALSE(ini.SectionExists("x"));
  ini.SetString("x", "k", "v");
  EXPECT_EQ(ini.SaveIniFile("/nonexistent/dir/Krantel.ini"), 0);
}

TEST(IniParser, GarbageNeverCrashes) {
  std::vector<uint8_t> bytes;
  // The fixed seed makes the same bytes on every run. Extra '[' and '=' bytes are mixed in so that
  // sections and keys do arise from the noise.
  uint32_t seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 1103515245 + 12345;
    uint8_t b = static_cast<uint8_t>(seed >> 16);
    bytes.push_back(i % 7 == 0 ? '[' : i % 11 == 0 ? '=' : b);
  }
  TIniParser ini;
  TBytesStream in(bytes);
  ini.LoadIniFile(in, true);
  std::string saved = Save(ini);
  TIniParser back = Parse(saved);
  EXPECT_EQ(Save(back), saved);  // what was written reads back to the same file
}

TEST(IniParser, ALineBreakIsRefusedWhereTheValueIsSet) {
  // Written raw, "/x\n[GAME]\npath=/elsewhere" would reload as /elsewhere.
  const std::string refused[] = {"/x\n[GAME]\npath=/elsewhere", "/x\r[GAME]", std::string("/x\0y", 4)};
  for (const std::string& value : refused) {
    TIniParser ini = Parse("[GAME]\npath=/games\n");
    // A refused text is tried as value, key and section name in turn; none may change the data or
    // set the modified flag.
    EXPECT_FALSE(ini.SetString("GAME", "path", value));
    EXPECT_FALSE(ini.SetString("GAME", value, "1"));
    EXPECT_FALSE(ini.SetString(value, "path", "1"));
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(Save(ini), "[GAME]\r\npath = /games\r\n\r\n");
  }
  // Characters that have a meaning elsewhere in the syntax are allowed inside a value, because the
  // rest of the line after the first '=' is taken as it stands.
  TIniParser ini = Parse("");
  EXPECT_TRUE(ini.SetString("GAME", "path", "/with; = and [brackets]"));
  EXPECT_EQ(Parse(Save(ini)).GetString("GAME", "path", ""), "/with; = and [brackets]");
}

}  // namespace
