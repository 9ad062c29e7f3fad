#include "renvox/renvox.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <new>
#include <optional>

#include "renvox/imf_reader.h"
#include "renvox/opl2.h"

namespace {

constexpr const char* kBanner = "Renvox IMF-to-WAV Converter, Ver. 1.0";
constexpr size_t kWriteChunkBytes = 1 << 16;
constexpr const char* kUsage = "Usage: RENVOX <imffile> [wavefile [imfrate [hertz]]]\n";

// A positive decimal number that fits the WAV header's 32-bit fields.
std::optional<uint32_t> ParseRate(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value == 0 || value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
  return static_cast<uint32_t>(value);
}

void PutLE(std::vector<uint8_t>& bytes, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

bool IsReadableFile(const std::string& path, std::ifstream& in) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  in.open(path, std::ios::binary);
  return in.is_open();
}

}  // namespace

std::vector<uint8_t> MakeWavHeader(uint32_t hertz, uint32_t fileSize) {
  std::vector<uint8_t> h;
  h.reserve(kWavHeaderBytes);
  PutTag(h, "RIFF");
  PutLE(h, fileSize - 8, 4);
  PutTag(h, "WAVE");
  PutTag(h, "fmt ");
  PutLE(h, 18, 4);
  PutLE(h, 1, 2);  // PCM
  PutLE(h, 1, 2);  // mono
  PutLE(h, hertz, 4);
  PutLE(h, hertz * 2, 4);
  PutLE(h, 2, 2);  // block alignment
  PutLE(h, 16, 2);
  PutLE(h, 0, 2);
  PutTag(h, "data");
  PutLE(h, fileSize - static_cast<uint32_t>(kWavHeaderBytes), 4);
  return h;
}

int RenvoxRun(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  out << kBanner << "\n" << std::string(37, '=') << "\n\n";
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    out << kUsage;
    return 0;
  }
  const std::string& imfPath = args[0];
  const std::string wavPath = args.size() > 1 ? args[1] : imfPath + ".wav";
  std::optional<uint32_t> imfRate = kDefaultImfRate;
  std::optional<uint32_t> hertz = kDefaultHertz;
  if (args.size() > 2) imfRate = ParseRate(args[2]);
  if (args.size() > 3) hertz = ParseRate(args[3]);
  // A rate that is no positive number, or fewer samples than ticks per second,
  // cannot be rendered.
  if (!imfRate || !hertz || *hertz / *imfRate == 0) {
    out << kUsage;
    return 2;
  }
  const uint32_t samplesPerTick = *hertz / *imfRate;

  std::unique_ptr<TOpl2> opl = TOpl2::Create(*hertz);
  if (!opl) {
    err << "Unable to create virtual OPL!!\n";
    return 1;
  }
  out << "OPL created.\n";
  PrepareOplForImf(*opl);

  std::ifstream imf;
  if (!IsReadableFile(imfPath, imf)) {
    err << "ERROR: could not read " << imfPath << "\n";
    return 1;
  }
  out << imfPath << " opened for input.\n";
  // The WAV header's sizes are 32-bit: a longer song (a file that is no IMF
  // song, as a rule) is refused before anything is written.
  const TImfLayout layout = DetectImfLayout(imf);
  const uint64_t bytesPerTick = uint64_t{samplesPerTick} * 2;
  const uint64_t maxTicks = (std::numeric_limits<uint32_t>::max() - kWavHeaderBytes) / bytesPerTick;
  const uint64_t ticks = SumImfDelays(imf, layout, maxTicks);
  if (ticks > maxTicks) {
    err << "ERROR: " << imfPath << " is too long for a WAV file (more than " << maxTicks << " ticks at " << *imfRate
        << " Hz)\n";
    return 1;
  }
  std::ofstream wav(wavPath, std::ios::binary | std::ios::trunc);
  if (!wav.is_open()) {
    err << "ERROR: could not write " << wavPath << "\n";
    return 1;
  }
  out << wavPath << " opened for output.\n";

  std::vector<int16_t> tick;
  std::vector<char> pending;  // samples waiting to be written, as bytes
  const size_t tickBytes = static_cast<size_t>(samplesPerTick) * 2;
  try {
    tick.resize(samplesPerTick);
    pending.reserve(std::max(kWriteChunkBytes, tickBytes));
  } catch (const std::bad_alloc&) {
    // Leave no empty WAV behind that looks like a result.
    wav.close();
    std::error_code ec;
    std::filesystem::remove(wavPath, ec);
    err << "ERROR: out of memory\n";
    return 1;
  }
  out << "buffer allocated.\n";

  if (layout.ripped) {
    out << "IMF file is a ripped AudioT chunk.\n";
    out << "IMF size is " << layout.sizeBytes << " Bytes.\n";
  } else {
    out << "IMF size is not set.\n";
  }
  out << "IMF rate is " << *imfRate << " Hz.\n";
  out << "Converting IMF data to PCM data\n";
  out.flush();

  std::vector<uint8_t> header = MakeWavHeader(*hertz, static_cast<uint32_t>(kWavHeaderBytes));
  wav.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));

  TImfPlayHooks hooks;
  hooks.onCommand = [&out](uint32_t index) {
    if (index % 256 == 0) out << "." << std::flush;
  };
  // Ticks are gathered and written in large pieces: one write per tick
  // spent more time in the kernel than the rendering of its samples.
  hooks.onTick = [&wav, &pending, tickBytes](std::span<const int16_t> samples) {
    if (pending.size() + tickBytes > pending.capacity()) {
      wav.write(pending.data(), static_cast<std::streamsize>(pending.size()));
      pending.clear();
    }
    const size_t at = pending.size();
    pending.resize(at + tickBytes);  // within the reserved capacity
    for (size_t i = 0; i < samples.size(); ++i) {
      const uint16_t s = static_cast<uint16_t>(samples[i]);
      pending[at + 2 * i] = static_cast<char>(s & 0xFF);
      pending[at + 2 * i + 1] = static_cast<char>(s >> 8);
    }
  };
  TImfReader reader(imf, layout);
  PlayImf(reader, *opl, tick, hooks);
  wav.write(pending.data(), static_cast<std::streamsize>(pending.size()));
  out << " done!\n";

  std::streamoff size = wav.tellp();
  if (size < 0) size = 0;
  header = MakeWavHeader(*hertz, static_cast<uint32_t>(size));
  wav.seekp(0);
  wav.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  wav.close();
  // A file error is a failure, so callers and scripts can tell it from a result.
  if (wav.fail()) {
    err << "ERROR: could not write " << wavPath << "\n";
    return 1;
  }
  return 0;
}

int RenvoxMain(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return RenvoxRun(args, std::cout, std::cerr);
}
