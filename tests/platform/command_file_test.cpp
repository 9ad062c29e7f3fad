#include "platform/command_file.h"

#include <gtest/gtest.h>

#include "platform/system.h"

namespace {

// Inside double quotes cmd.exe still expands %VAR%, so % is doubled; the
// rest of its syntax is plain text there. A quote or line break would end
// the word or the command, and no Windows path holds one.
TEST(CommandFiles, BatchQuoting) {
  struct TCase {
    const char* word;
    std::optional<std::string> quoted;
    std::optional<std::string> asWord;
  } cases[] = {
      {"nukem2.exe", "\"nukem2.exe\"", "nukem2.exe"},
      {"C:\\DOSBox-0.74\\DOSBox.exe", "\"C:\\DOSBox-0.74\\DOSBox.exe\"", "C:\\DOSBox-0.74\\DOSBox.exe"},
      {"C:\\PROGRA~1\\x.exe", "\"C:\\PROGRA~1\\x.exe\"", "C:\\PROGRA~1\\x.exe"},
      {"C:\\Program Files\\DOSBox.exe", "\"C:\\Program Files\\DOSBox.exe\"", "\"C:\\Program Files\\DOSBox.exe\""},
      {"\\GAMES\\100%\\%PATH%", "\"\\GAMES\\100%%\\%%PATH%%\"", "\"\\GAMES\\100%%\\%%PATH%%\""},
      {"a & b | c > d ^ (e) !", "\"a & b | c > d ^ (e) !\"", "\"a & b | c > d ^ (e) !\""},
      {"x,y;z=w", "\"x,y;z=w\"", "\"x,y;z=w\""},  // cmd splits words at these
      {"", "\"\"", "\"\""},
      {"say \"hi\"", std::nullopt, std::nullopt},
      {"two\r\nlines", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BatchQuoted(c.word), c.quoted) << c.word;
    EXPECT_EQ(BatchWord(c.word), c.asWord) << c.word;
  }
  EXPECT_EQ(BatchQuoted(std::string("a\0b", 3)), std::nullopt);
}

TEST(CommandFiles, ShellQuoting) {
  EXPECT_EQ(ShellQuoted("plain"), "'plain'");
  EXPECT_EQ(ShellQuoted("it's $HOME `id`; x"), "'it'\\''s $HOME `id`; x'");
  EXPECT_EQ(ShellQuoted(""), "''");
}

TEST(CommandFiles, TheSystemsKind) {
#ifdef _WIN32
  EXPECT_EQ(CommandFileName("play_imf"), "play_imf.bat");
  EXPECT_EQ(CommandFileWord("C:\\100%\\a.imf"), "\"C:\\100%%\\a.imf\"");
  EXPECT_EQ(CommandFileSelfDelete(), "del %0");
  EXPECT_EQ(CommandFileLineEnd(), "\r\n");
#else
  EXPECT_EQ(CommandFileName("play_imf"), "play_imf.sh");
  EXPECT_EQ(CommandFileWord("/tmp/it's"), "'/tmp/it'\\''s'");
  EXPECT_EQ(CommandFileWord(std::string("a\0b", 3)), std::nullopt);  // no argument can hold a NUL
  EXPECT_EQ(CommandFileLineEnd(), "\n");
#endif
}

}  // namespace
