// The sectioned key-value settings file (Krantel.ini).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/stream.h"

class TIniParser {
 public:
  void Init();
  // Every name and value is written on a line of its own, so one holding a
  // line break (CR, LF or a zero byte, which the reader also ends lines at)
  // is refused: false, and the settings stay as they were.
  bool SetIniValue(const std::string& section, const std::string& key, const std::string& value);
  std::string GetIniValue(const std::string& section, const std::string& key, const std::string& def) const;
  int LoadIniFile(const std::string& path, bool clear);
  int LoadIniFile(TStream& stream, bool clear);
  // A failed save keeps the previous file and tells why in *why.
  int SaveIniFile(const std::string& path, std::string* why = nullptr) const;
  int SaveIniFile(TStream& stream) const;
  bool SectionExists(const std::string& section) const;
  std::string GetString(const std::string& section, const std::string& key, const std::string& def) const;
  bool SetString(const std::string& section, const std::string& key, const std::string& value);
  int GetInt(const std::string& section, const std::string& key, int def) const;
  void SetInt(const std::string& section, const std::string& key, int value);
  int64_t GetLong(const std::string& section, const std::string& key, int64_t def) const;
  void SetLong(const std::string& section, const std::string& key, int64_t value);
  float GetFloat(const std::string& section, const std::string& key, float def) const;
  void SetFloat(const std::string& section, const std::string& key, float value);
  double GetDouble(const std::string& section, const std::string& key, double def) const;
  void SetDouble(const std::string& section, const std::string& key, double value);

  bool Modified() const { return fModified; }

 private:
  using TSection = std::map<std::string, std::string>;
  std::unique_ptr<std::map<std::string, TSection>> fSectionMap;
  bool fModified = false;
};

// The program's one settings object.
TIniParser& Settings();
void ResetSettings();
