// Helpers shared by the graphics tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"

inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// Runs krantel-cli inside dir (where its log goes).
inline TCommandResult Cli(const std::string& dir, const std::string& args) {
  return RunCommand("cd " + ShellQuote(dir) + " && " + ShellQuote(KRANTEL_CLI_PATH) + " " + args);
}
