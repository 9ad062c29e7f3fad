/*
 * Keeps settings as a map of sections, each a map of keys to text, and reads and writes them as an
 * ini file. Names are stored and looked up in upper case, so callers may use any case. The typed
 * getters and setters all convert to or from text and go through GetString and SetString, while
 * loading goes through SetIniValue directly and so does not mark the settings as modified.
 */
#include "base/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/text_util.h"
#include "platform/files.h"

void TIniParser::Init() {
  fSectionMap = std::make_unique<std::map<std::string, TSection>>();
  fModified = false;
}

namespace {
// The explicit length 3 keeps the zero byte in the search set; without it the string would end
// before that byte.
bool OnOneLine(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos; }
}  // namespace

bool TIniParser::SetIniValue(const std::string& section, const std::string& key, const std::string& value) {
  if (!OnOneLine(section) || !OnOneLine(key) || !OnOneLine(value)) return false;
  if (!fSectionMap) Init();
  (*fSectionMap)[UpperCase(section)][UpperCase(key)] = value;
  return true;
}

std::string TIniParser::GetIniValue(const std::string& section, const std::string& key, const std::string& def) const {
  if (!fSectionMap) return def;
  auto s = fSectionMap->find(UpperCase(section));
  if (s == fSectionMap->end()) return def;
  auto k = s->second.find(UpperCase(key));
  return k == s->second.end() ? def : k->second;
}

int TIniParser::LoadIniFile(const std::string& path, bool clear) {
  // Clearing comes before the open, so a missing file with clear set leaves empty settings. The
  // stream overload then gets false, as the work is done.
  if (clear || !fSectionMap) Init();
  auto stream = TFileStream::Open(path, TFileMode::Read);
  if (!stream) return 0;
  return LoadIniFile(*stream, false);
}

// Without clear, the entries are merged into the present ones, and a later duplicate replaces an
// earlier one.
int TIniParser::LoadIniFile(TStream& stream, bool clear) {
  if (clear || !fSectionMap) Init();
  std::string section;
  std::string line;
  auto takeLine = [&]() {
    std::string t = Trim(line);
    line.clear();
    if (t.empty()) return;
    if (t[0] == '[') {
      // A lone "[" has nothing to strip and gives an empty section name, which makes the keys
      // after it be skipped until the next header.
      section = t.size() >= 2 ? Trim(t.substr(1, t.size() - 2)) : "";
      return;
    }
    if (t[0] == ';' || section.empty()) return;
    // Only the first equals sign splits the line: "a = b=c" gives key "a" and value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string::npos) return;
    SetIniValue(section, Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
  };
  uint8_t buf[4096];
  int64_t got;
  // The partial line is kept between reads, so one that crosses a 4096-byte block boundary still
  // arrives whole.
  while ((got = stream.Read(buf, sizeof buf)) > 0) {
    for (int64_t i = 0; i < got; ++i) {
      uint8_t c = buf[i];
      if (c == 10 || c == 0)
        takeLine();
      else if (c != 13)
        line.push_back(static_cast<char>(c));
    }
  }
  // Takes the last line when the file does not end with a line break; otherwise the line is empty
  // and ignored.
  takeLine();
  return 0;
}

int TIniParser::SaveIniFile(const std::string& path, std::string* why) const {
  SaveFileAtomically(
      path,
      [this](TStream& stream) {
        SaveIniFile(stream);
        return true;
      },
      why);
  return 0;
}

int TIniParser::SaveIniFile(TStream& stream) const {
  if (!fSectionMap) return 0;
  for (const auto& [name, keys] : *fSectionMap) {
    stream.WriteLine("[" + name + "]");
    size_t width = 0;
    // Keys are padded to the longest in their section so the equals signs line up; the reader
    // trims the padding off again.
    for (const auto& kv : keys) width = std::max(width, kv.first.size());
    for (const auto& [key, value] : keys) {
      std::string k = LowerCase(key);
      k.resize(width, ' ');
      stream.WriteLine(k + " = " + value);
    }
    stream.WriteLine("");
  }
  return 0;
}

bool TIniParser::SectionExists(const std::string& section) const {
  return fSectionMap && fSectionMap->count(UpperCase(section)) > 0;
}

std::string TIniParser::GetString(const std::string& section, const std::string& key, const std::string& def) const {
  return GetIniValue(section, key, def);
}

bool TIniParser::SetString(const std::string& section, const std::string& key, const std::string& value) {
  if (!SetIniValue(section, key, value)) return false;
  fModified = true;
  return true;
}

// A missing or empty value gives the default, but text without digits gives 0. "$1F" gives 31.
int TIniParser::GetInt(const std::string& section, const std::string& key, int def) const {
  std::string v = GetString(section, key, "");
  return v.empty() ? def : static_cast<int>(ParseInteger(v));
}

void TIniParser::SetInt(const std::string& section, const std::string& key, int value) {
  SetString(section, key, std::to_string(value));
}

int64_t TIniParser::GetLong(const std::string& section, const std::string& key, int64_t def) const {
  std::string v = GetString(section, key, "");
  return v.empty() ? def : ParseInteger(v);
}

void TIniParser::SetLong(const std::string& section, const std::string& key, int64_t value) {
  SetString(section, key, std::to_string(value));
}

float TIniParser::GetFloat(const std::string& section, const std::string& key, float def) const {
  std::string v = GetString(section, key, "");
  return v.empty() ? def : std::strtof(v.c_str(), nullptr);
}

void TIniParser::SetFloat(const std::string& section, const std::string& key, float value) {
  char buf[64];
  // Nine significant digits are enough to read the same float back; a double needs the 17 used in
  // SetDouble.
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
  SetString(section, key, buf);
}

double TIniParser::GetDouble(const std::string& section, const std::string& key, double def) const {
  std::string v = GetString(section, key, "");
  return v.empty() ? def : std::strtod(v.c_str(), nullptr);
}

void TIniParser::SetDouble(const std::string& section, const std::string& key, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", value);
  SetString(section, key, buf);
}

namespace {
std::unique_ptr<TIniParser>& Instance() {
  static std::unique_ptr<TIniParser> settings;
  return settings;
}
}  // namespace

// The reference stays valid until ResetSettings destroys the object; the next call then creates an
// empty one, so do not keep it across a reset.
TIniParser& Settings() {
  auto& s = Instance();
  if (!s) {
    s = std::make_unique<TIniParser>();
    s->Init();
  }
  return *s;
}

void ResetSettings() { Instance().reset(); }
