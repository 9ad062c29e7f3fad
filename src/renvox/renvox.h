// The renderer program: one IMF song in, a 16-bit mono WAV file out.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

constexpr uint32_t kDefaultImfRate = 560;
constexpr uint32_t kDefaultHertz = 44100;
constexpr size_t kWavHeaderBytes = 46;

// The WAV header for a file of fileSize bytes whose samples start at offset 46.
std::vector<uint8_t> MakeWavHeader(uint32_t hertz, uint32_t fileSize);

// Runs the program with its arguments (without the program name), printing
// to out (messages) and err (errors, and after a conversion the share of
// samples the gain clipped, if any). Returns the exit status: 0 after the
// usage text or a conversion; 1 after a file error (the output file is then
// left as it was), for a song too long for a WAV file, when the emulator
// cannot be made or the sample buffer not allocated; 2 for a rate that is not
// a positive number, a sample rate outside 1000..384000 Hz, rates that give no
// samples per tick, or a gain that is no number from 0.001 to 64.
int RenvoxRun(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

int RenvoxMain(int argc, char** argv);
