/*
 * Checks how INI text is read, queried and written back, wholly in memory. Parse feeds a string to
 * a new parser and Save returns the text a parser writes, so the cases compare plain strings.
 * Loading and saving leave the modified flag clear; SetString raises it.
 */
#include <gtest/gtest.h>

#include "shell/settings.h"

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

struct TParseCase {
  const char* file;
  const char* section;
  const char* key;
  const char* expected;  // nullptr: absent
};

TEST(IniParser, ReadsTheFileSyntax) {
  // An unclosed "[video" still loses its last character and becomes "vide". The first = ends the
  // key, a later duplicate wins, and a key before any section is dropped.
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
  // The length 12 is needed because a plain C string would end at the zero byte.
  TIniParser ini = Parse(std::string("[s]\nk=a\0b=c\n", 12));
  EXPECT_EQ(ini.GetIniValue("s", "k", ""), "a");
  EXPECT_EQ(ini.GetIniValue("s", "b", ""), "c");
}

TEST(IniParser, GetIntConversions) {
  // The default serves missing and empty values only; text without a leading number gives 0. $
  // marks hexadecimal and % binary.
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
  EXPECT_EQ(Save(ini), "[ALPHA]\r\nx = y\r\n\r\n[ZETA]\r\na      = 1\r\nlonger = 2\r\n\r\n");
  EXPECT_FALSE(ini.Modified());
  // Storing the value already there still counts as a change.
  ini.SetString("zeta", "a", "1");
  EXPECT_TRUE(ini.Modified());
}

}  // namespace
