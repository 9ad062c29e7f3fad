#include "base/text_util.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Here a is the start of the current line, b the last blank in it (-1 for none) and i the
// characters counted so far. With width 5, "aaa bbb" breaks at the second "b", the sixth
// character, and gives "aaa" and "bbb". A word longer than width is not split. Empty text gives
// one empty line, but a final line feed adds none.
std::vector<std::string> WrapText(const std::string& text, int width) {
  std::vector<std::string> lines;
  int n = static_cast<int>(text.size());
  int a = 0, b = -1, i = 0;
  bool broke = false;
  for (int pos = 0; pos < n; ++pos) {
    char c = text[static_cast<size_t>(pos)];
    bool candidate = c == ' ' || c == '\t' || c == '\n';
    if (candidate) b = pos;
    if (c == '\n') {
      lines.push_back(text.substr(static_cast<size_t>(a), static_cast<size_t>(pos - a)));
      a = pos + 1;
      b = -1;
      i = 0;
      broke = true;
    } else if (i >= width && b >= a) {
      lines.push_back(text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
      a = b + 1;
      // The new line already holds the characters after the blank, up to and including this one.
      i = pos - b;
      b = -1;
      broke = true;
    } else {
      ++i;
    }
  }
  // The rest after the last break is shown even when it is one character.
  if (!broke || n - a >= 1) lines.push_back(text.substr(static_cast<size_t>(a)));
  return lines;
}

std::vector<std::string> WrapToWidth(const std::string& text, int width, int indent) {
  if (width <= 0 || static_cast<int>(text.size()) <= width) return {text};
  size_t lead = text.find_first_not_of(' ');
  if (lead == std::string::npos) lead = 0;
  // Half the width at most, so every piece still carries some text.
  const std::string pad(std::min(lead + static_cast<size_t>(std::max(indent, 0)), static_cast<size_t>(width) / 2), ' ');
  std::vector<std::string> pieces;
  std::string rest = text, prefix;
  for (;;) {
    const size_t room = static_cast<size_t>(width) - prefix.size();
    if (rest.size() <= room) {
      pieces.push_back(prefix + rest);
      break;
    }
    size_t cut = rest.rfind(' ', room);
    const size_t first = rest.find_first_not_of(' ');
    if (cut == std::string::npos || first >= cut) cut = room;  // no blank after the text starts: cut the word
    std::string piece = rest.substr(0, cut);
    piece.erase(piece.find_last_not_of(' ') + 1);
    pieces.push_back(prefix + piece);
    size_t next = rest.find_first_not_of(' ', cut);
    if (next == std::string::npos) break;
    rest.erase(0, next);
    prefix = pad;
  }
  return pieces;
}

std::string FitText(const std::string& text, int width) {
  if (width < 0) width = 0;
  const size_t w = static_cast<size_t>(width);
  if (text.size() <= w) return text;
  if (w < 3) return text.substr(0, w);
  return text.substr(0, w - 3) + "...";
}

std::vector<std::string> FitLines(const std::string& text, int width, int rows, int indent) {
  std::vector<std::string> pieces = WrapToWidth(text, width, indent);
  if (rows < 1) return {};
  if (pieces.size() <= static_cast<size_t>(rows)) return pieces;
  pieces.resize(static_cast<size_t>(rows));
  std::string& last = pieces.back();
  if (width >= 3) last = last.substr(0, std::min(last.size(), static_cast<size_t>(width - 3))) + "...";
  return pieces;
}

// Gives exactly the last n digits, without a sign: 7 with n = 3 gives "007", 1234 with n = 2 gives
// "34".
std::string DecDigits(int64_t value, int n) {
  if (n <= 0) return "";
  // Negating as unsigned also works for the smallest int64_t, whose magnitude does not fit the
  // signed type.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  if (static_cast<int>(digits.size()) < n) digits = std::string(static_cast<size_t>(n) - digits.size(), '0') + digits;
  return digits.substr(digits.size() - static_cast<size_t>(n));
}

std::string HexDigits(uint64_t value, int n) {
  static const char* kHex = "0123456789ABCDEF";
  std::string s(static_cast<size_t>(n > 0 ? n : 0), '0');
  for (int k = n - 1; k >= 0; --k) {
    s[static_cast<size_t>(k)] = kHex[value & 15];
    value >>= 4;
  }
  return s;
}

std::string PercentText(double a, double b, int n) {
  double x = 100.0 * a / b;
  if (!std::isfinite(x) || std::fabs(x) > 1e15) x = 0;  // beyond what converts to an integer
  auto whole = static_cast<int64_t>(x);
  // This still contains the whole part; DecDigits cuts it off. For 2 of 3 with n = 2, x is
  // 66.66..., frac is 6666 and the result "66.66", truncated and not rounded. A zero b gives
  // "0.00".
  auto frac = static_cast<int64_t>(std::fabs(100.0 * x));
  return std::to_string(whole) + "." + DecDigits(frac, n);
}

// Values from 32768 up wrap to negative: 65535 gives -1.
int ToSigned16(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

// The full n bytes are consumed even when a zero byte ends the text earlier, so the stream stands
// at the next field. A short read gives an empty string.
std::string ReadFixedString(TStream& stream, int n) {
  if (n <= 0) return "";
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  int64_t got = stream.Read(bytes.data(), n);
  if (got != n) return "";
  std::string text;
  for (uint8_t c : bytes) {
    if (c == 0) break;
    text.push_back(static_cast<char>(c));
  }
  return text;
}

// A negative n means the text's length plus a zero byte. With terminate, the last byte is zeroed
// even if text was there: "abcd" in 4 bytes is stored as "abc" and a zero.
void WriteFixedString(TStream& stream, const std::string& text, int n, bool terminate) {
  if (n < 0) n = static_cast<int>(text.size()) + 1;
  std::vector<uint8_t> bytes(static_cast<size_t>(n), 0);
  for (int i = 0; i < n && i < static_cast<int>(text.size()); ++i)
    bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
  if (terminate && n > 0) bytes.back() = 0;
  stream.WriteBytes(bytes.data(), n);
}

std::string HexOffset(int64_t value) { return "0x" + HexDigits(static_cast<uint64_t>(value), 8); }

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

std::string Trim(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= 32) ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= 32) --b;
  return text.substr(a, b - a);
}

// The base sign follows the minus or plus: "-$1F" gives -31.
int64_t ParseInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$')
    base = 16, ++i;
  else if (i < text.size() && text[i] == '%')
    base = 2, ++i;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    // A digit too large for the base ends the number: "%102" reads binary 10 and gives 2, and
    // "12f" gives 12.
    if (d >= base) break;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  return static_cast<int64_t>(negative ? 0 - value : value);  // wraps instead of overflowing
}

bool ParseWholeNumber(const std::string& text, int64_t& value) {
  const std::string t = Trim(text);
  const size_t first = t.empty() || (t[0] != '-' && t[0] != '+') ? 0 : 1;
  if (first == t.size() || t.size() > 12) return false;
  for (size_t j = first; j < t.size(); ++j)
    if (t[j] < '0' || t[j] > '9') return false;
  value = ParseInteger(t);
  return true;
}
