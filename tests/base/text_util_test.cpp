#include "base/text_util.h"

#include <gtest/gtest.h>

namespace {

using TLines = std::vector<std::string>;

// The blank at a break is consumed, and it may stand right at the width: "hello world" at 5 gives
// two words. A final line feed adds no empty line, yet empty text still gives one.
TEST(WrapText, BreaksAtTheLastBlankBeforeTheWidth) {
  struct TCase {
    const char* text;
    int width;
    TLines expected;
  } cases[] = {
      {"hello world", 20, {"hello world"}},
      {"hello world", 5, {"hello", "world"}},
      {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
      {"abcdefghijklmnop", 5, {"abcdefghijklmnop"}},  // no blank: not split
      {"one\ntwo", 20, {"one", "two"}},
      {"one\n\ntwo", 20, {"one", "", "two"}},
      {"a\tb", 1, {"a", "b"}},
      {"", 10, {""}},
      {"ab c", 2, {"ab", "c"}},  // a one-character rest is kept
      {"one\nx", 20, {"one", "x"}},
      {"text\n", 20, {"text"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapText(c.text, c.width), c.expected) << c.text << " / " << c.width;
}

TEST(WrapText, LongLinesKeepAllTheirWords) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += (i ? " word" : "word") + std::to_string(i);
  auto lines = WrapText(text, 20);
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_LE(l.size(), 21u) << l;
    joined += (joined.empty() ? "" : " ") + l;
  }
  // Joining with single blanks restores the text only if each break consumed exactly one blank and
  // no word was lost.
  EXPECT_EQ(joined, text);
}

TEST(WrapToWidth, BreaksAtBlanksAndIndentsTheRest) {
  struct TCase {
    const char* text;
    int width;
    TLines expected;
  } cases[] = {
      {"short", 10, {"short"}},
      {"exactly10!", 10, {"exactly10!"}},
      {"aaa bbb ccc ddd", 8, {"aaa bbb", "  ccc", "  ddd"}},
      {"  in two words", 9, {"  in two", "    words"}},         // the line's own indent plus two
      {"abcdefghijkl", 5, {"abcde", "  fgh", "  ijk", "  l"}},  // a long word is cut, never left outside
      {"aaaa    bbbb", 6, {"aaaa", "  bbbb"}},                  // blanks at the break are dropped
      {"aaaa bbbb    ", 6, {"aaaa", "  bbbb"}},
      {"      abcdefgh", 8, {"      ab", "    cdef", "    gh"}},  // the indent is at most half the width
      {"", 5, {""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrapToWidth(c.text, c.width, 2), c.expected) << c.text << " / " << c.width;
    for (const auto& piece : WrapToWidth(c.text, c.width, 2)) EXPECT_LE(piece.size(), size_t(c.width)) << c.text;
  }
}

TEST(FitText, CutsWithAnEllipsis) {
  EXPECT_EQ(FitText("short", 5), "short");
  EXPECT_EQ(FitText("longer text", 8), "longe...");
  EXPECT_EQ(FitText("abcdef", 2), "ab");
  EXPECT_EQ(FitText("abc", 0), "");
}

TEST(FitLines, KeepsToTheRowsWithAnEllipsis) {
  struct TCase {
    const char* text;
    int width, rows;
    TLines expected;
  } cases[] = {
      {"aaa bbb", 8, 1, {"aaa bbb"}},
      {"aaa bbb ccc", 8, 2, {"aaa bbb", " ccc"}},
      {"aaa bbb cc d eeeee", 8, 2, {"aaa bbb", " cc d..."}},
      {"aaa bbb cccccc ddd", 8, 2, {"aaa bbb", " cccc..."}},  // no room for the dots: they replace the end
      {"aaaaaaaaaa", 8, 1, {"aaaaa..."}},
      {"aaaa", 2, 1, {"aa"}},
  };
  for (const auto& c : cases) EXPECT_EQ(FitLines(c.text, c.width, c.rows, 1), c.expected) << c.text;
}

TEST(ParseWholeNumber, OnlyWholeNumbersAndTheOldValueOtherwise) {
  struct TCase {
    const char* text;
    bool ok;
    int64_t value;  // what the value holds afterwards (it starts as 77)
  } cases[] = {
      {"12", true, 12},
      {" -7 ", true, -7},
      {"+3", true, 3},
      {"99999", true, 99999},
      {"", false, 77},
      {"-", false, 77},
      {"1-2", false, 77},
      {"4x", false, 77},
      {"$10", false, 77},
      {"1 2", false, 77},
      {"1234567890123", false, 77},
  };
  for (const auto& c : cases) {
    int64_t value = 77;
    EXPECT_EQ(ParseWholeNumber(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// A number too long for the width keeps its last digits, so 1234 in three gives "234". The
// smallest 64-bit integer has no positive counterpart, yet its digits must come out without a
// sign.
TEST(TextHelpers, Digits) {
  EXPECT_EQ(DecDigits(5, 2), "05");
  EXPECT_EQ(DecDigits(1234, 3), "234");
  EXPECT_EQ(DecDigits(0, 3), "000");
  EXPECT_EQ(DecDigits(7, 0), "");
  EXPECT_EQ(DecDigits(INT64_MIN, 3), "808");
  EXPECT_EQ(HexDigits(0x1234ABCD, 4), "ABCD");
  EXPECT_EQ(HexDigits(0xFFFFFFFFFFFFFFFFull, 16), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(HexDigits(10, 3), "00A");
  EXPECT_EQ(HexOffset(255), "0x000000FF");
}

TEST(TextHelpers, PercentAndSigned) {
  EXPECT_EQ(PercentText(1, 3, 2), "33.33");
  EXPECT_EQ(PercentText(1, 2, 2), "50.00");
  EXPECT_EQ(PercentText(3, 2, 1), "150.0");
  EXPECT_EQ(ToSigned16(0xFFFF), -1);
  EXPECT_EQ(ToSigned16(0x8000), -32768);
  // Only the low 16 bits count: 0x17FFF is cut to 0x7FFF.
  EXPECT_EQ(ToSigned16(0x17FFF), 32767);
}

TEST(TextHelpers, FixedStrings) {
  TBytesStream in(std::vector<uint8_t>{'A', 'B', 0, 'C', 'D'});
  EXPECT_EQ(ReadFixedString(in, 4), "AB");
  TBytesStream shortIn(std::vector<uint8_t>{'A', 'B'});
  EXPECT_EQ(ReadFixedString(shortIn, 4), "");  // fewer bytes than asked

  // A length of -1 writes the whole text and a zero byte. With terminate set, the zero takes the
  // last place, so three bytes hold "AB"; a length of 0 writes nothing even then.
  struct TCase {
    std::string text;
    int n;
    bool terminate;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"ABC", 5, false, {'A', 'B', 'C', 0, 0}},
      {"ABCDEF", 3, false, {'A', 'B', 'C'}},
      {"ABCDEF", 3, true, {'A', 'B', 0}},
      {"AB", -1, false, {'A', 'B', 0}},
      {"", 0, true, {}},
  };
  for (const auto& c : cases) {
    TBytesStream out;
    WriteFixedString(out, c.text, c.n, c.terminate);
    EXPECT_EQ(out.Bytes(), c.bytes) << c.text << " " << c.n;
  }
}

TEST(TextHelpers, ParseInteger) {
  EXPECT_EQ(ParseInteger("12abc"), 12);
  EXPECT_EQ(ParseInteger("  -7"), -7);
  EXPECT_EQ(ParseInteger("$ff"), 255);
  // Parsing stops at the 2, which is no binary digit, leaving 101.
  EXPECT_EQ(ParseInteger("%1012"), 5);
  EXPECT_EQ(ParseInteger("x"), 0);
  EXPECT_EQ(ParseInteger("-9223372036854775808"), INT64_MIN);  // no overflow trap
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
}

}  // namespace
