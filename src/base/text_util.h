// Small text helpers shared by every screen and format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/stream.h"

std::vector<std::string> WrapText(const std::string& text, int width);
// Pieces of at most width characters, broken at blanks (a longer word is cut);
// continuation pieces are indented by the line's own indent plus indent.
std::vector<std::string> WrapToWidth(const std::string& text, int width, int indent);
// The text cut to width characters, its end replaced by "..." when cut.
std::string FitText(const std::string& text, int width);
// WrapToWidth kept to at most rows pieces; the last shown ends in "..." when
// some text is left out.
std::vector<std::string> FitLines(const std::string& text, int width, int rows, int indent);
std::string DecDigits(int64_t value, int n);
std::string HexDigits(uint64_t value, int n);
std::string PercentText(double a, double b, int n);
int ToSigned16(int value);
std::string ReadFixedString(TStream& stream, int n);
void WriteFixedString(TStream& stream, const std::string& text, int n, bool terminate);

// "0x" and eight upper-case hexadecimal digits, as offsets are shown.
std::string HexOffset(int64_t value);

std::string UpperCase(std::string text);
std::string LowerCase(std::string text);
// Removes characters with codes 0..32 from both ends.
std::string Trim(const std::string& text);
// Integer text as settings read it: blanks, sign, decimal, "$" hex or "%" binary;
// stops at the first character that does not fit; no digits gives 0.
int64_t ParseInteger(const std::string& text);
// A whole decimal number, sign and blanks around it allowed; false (value
// untouched) for any other text, so a typo never becomes 0.
bool ParseWholeNumber(const std::string& text, int64_t& value);
