#include "renvox/renvox.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <sstream>

#include "renvox/imf_reader.h"
#include "renvox/opl2.h"
#include "renvox/output_file.h"

namespace {

constexpr const char* kBanner = "Renvox IMF-to-WAV Converter, Ver. 1.0";
constexpr size_t kWriteChunkBytes = 1 << 16;
constexpr const char* kUsage =
    "Usage: RENVOX <imffile> [wavefile [imfrate [hertz]]]\n"
    "  hertz: 1000 to 384000 (default 44100); imfrate: ticks per second (default 560)\n"
    "  --gain G: output gain, a number from 0.001 to 64 (default 4); a lower gain\n"
    "            renders a loud song without clipping\n";
constexpr uint32_t kMinHertz = 1000;
constexpr uint32_t kMaxHertz = 384000;
constexpr uint32_t kMaxGainThousandths = 64000;

// A positive decimal number that fits the WAV header's 32-bit fields.
std::optional<uint32_t> ParseRate(const std::string& text) {
  // Ten digits are enough for the limit of 2147483647, and ten digits of any value fit the 64-bit
  // accumulator, so the loop cannot overflow. Leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  // Zero would become a divisor in RenvoxRun. The upper limit keeps hertz * 2, the byte rate in
  // the header, within 32 bits.
  if (value == 0 || value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
  return static_cast<uint32_t>(value);
}

// A decimal gain ("4", "0.5", "2.25") in thousandths, within 0.001..64.
std::optional<uint32_t> ParseGain(const std::string& text) {
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  if ((whole.empty() && fraction.empty()) || whole.size() > 2 || fraction.size() > 3) return std::nullopt;
  uint32_t value = 0;
  for (char c : whole + fraction + std::string(3 - fraction.size(), '0')) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value == 0 || value > kMaxGainThousandths) return std::nullopt;
  return value;
}

// "3.1 % of samples clipped", never 0.0 for a clipped sample.
std::string ClippedShare(uint64_t clipped, uint64_t total) {
  const double percent = 100.0 * static_cast<double>(clipped) / static_cast<double>(total);
  std::ostringstream text;
  if (percent < 0.05)
    text << "less than 0.1";
  else
    text << std::fixed << std::setprecision(1) << percent;
  text << " % of samples clipped";
  return text.str();
}

// Lowest byte first whatever the host's byte order: 44100 (0xAC44) with width 4 gives 44 AC 00 00.
// The width must not exceed 4, the size of the value being shifted.
void PutLE(std::vector<uint8_t>& bytes, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

// A regular file that opens; FIFOs and devices are refused before opening,
// which could block.
bool IsReadableFile(const std::string& path, std::ifstream& in) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  in.open(path, std::ios::binary);
  return in.is_open();
}

}  // namespace

std::vector<uint8_t> MakeWavHeader(uint32_t hertz, uint32_t fileSize) {
  std::vector<uint8_t> h;
  h.reserve(kWavHeaderBytes);
  PutTag(h, "RIFF");
  // fileSize must be at least 46 or the unsigned subtractions wrap. One second at 44100 Hz makes a
  // file of 88246 bytes: 88238 is stored here and 88200 as the data size.
  PutLE(h, fileSize - 8, 4);
  PutTag(h, "WAVE");
  PutTag(h, "fmt ");
  // The format chunk has 18 bytes because it ends with a 16-bit extension size, here 0. That makes
  // the header 12 + 8 + 18 + 8 = 46 bytes.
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

int RenvoxRun(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  out << kBanner << "\n" << std::string(37, '=') << "\n\n";
  // --gain G may stand anywhere; the rest are the positional arguments.
  std::vector<std::string> args;
  std::optional<uint32_t> gain = TOpl2::kDefaultGainThousandths;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] != "--gain") {
      args.push_back(arguments[i]);
      continue;
    }
    gain = i + 1 < arguments.size() ? ParseGain(arguments[++i]) : std::nullopt;
    if (!gain) {
      out << kUsage;
      return 2;
    }
  }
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
  // A rate that is no positive number, one no WAV player plays, or fewer
  // samples than ticks per second cannot be rendered.
  if (!imfRate || !hertz || *hertz < kMinHertz || *hertz > kMaxHertz || *hertz / *imfRate == 0) {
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
  opl->SetGain(*gain);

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
  const std::string refusal = TOutputFile::Refusal(imfPath, wavPath);
  if (!refusal.empty()) {
    err << "ERROR: could not write " << wavPath << " (" << refusal << ")\n";
    return 1;
  }
  TOutputFile output;
  if (!output.Open(wavPath)) {
    err << "ERROR: could not write " << wavPath << "\n";
    return 1;
  }
  std::ofstream& wav = output.Stream();
  out << wavPath << " opened for output.\n";

  // Buffers as large as the song needs, at most one tick (the rate range
  // bounds that) and one write's worth of bytes.
  std::vector<int16_t> tick;
  std::vector<char> pending;  // samples waiting to be written, as bytes
  const size_t tickBytes = static_cast<size_t>(bytesPerTick);
  try {
    if (ticks > 0) tick.resize(samplesPerTick);
    pending.reserve(
        static_cast<size_t>(std::min<uint64_t>(ticks * bytesPerTick, std::max(kWriteChunkBytes, tickBytes))));
  } catch (const std::bad_alloc&) {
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
  // spent more time in the kernel than the rendering of its samples. A
  // failed write (a full disk) ends the song.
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
    return wav.good();
  };
  TImfReader reader(imf, layout);
  const uint64_t rendered = PlayImf(reader, *opl, tick, hooks);
  wav.write(pending.data(), static_cast<std::streamsize>(pending.size()));
  out << " done!\n";

  const uint64_t size = kWavHeaderBytes + rendered * bytesPerTick;
  header = MakeWavHeader(*hertz, static_cast<uint32_t>(size));
  wav.seekp(0);
  wav.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  // A file error is a failure, so callers and scripts can tell it from a
  // result; the file that was there stays.
  if (!wav.good() || !output.Commit()) {
    err << "ERROR: could not write " << wavPath << "\n";
    return 1;
  }
  if (opl->ClippedSamples() > 0) err << ClippedShare(opl->ClippedSamples(), rendered * samplesPerTick) << "\n";
  return 0;
}

int RenvoxMain(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return RenvoxRun(args, std::cout, std::cerr);
}
