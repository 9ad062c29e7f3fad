// krantel-cli imf info / imf rate: IMF songs (type 0, or type 1 with its
// 16-bit byte count).
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "music/imf_song.h"
#include "platform/files.h"

namespace {
// Two commands for IMF songs: one prints a song's length, size and warnings, the other rescales
// its delays and writes a new song. Both take their options out of a copy of the arguments, check
// the rates against kMaxRate and load the song through LoadOrComplain. Rates are checked before
// the file is opened, so a bad rate gives exit status 2 even if the file is missing; file failures
// give 1.
constexpr int kMaxRate = 999999;  // ticks per second
constexpr int kDefaultRate = 280;

// Null means the reason has already been printed, with the command's name in front, so callers
// just return 1.
std::shared_ptr<TAudioMusic> LoadOrComplain(const char* command, const std::string& path) {
  if (FileType(path) != TFileType::File) {
    std::fprintf(stderr, "%s: cannot open %s\n", command, path.c_str());
    return nullptr;
  }
  auto song = IMF_LoadSong(path);
  if (!song) std::fprintf(stderr, "%s: %s: %s\n", command, path.c_str(), kImfNotValidMessage);
  return song;
}

int RunInfo(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  std::string rateText;
  if (!TakeOption(args, "--rate", rateText) || args.size() != 1) return CliUsage("imf", "info");
  // Without --rate the default applies. A text that is not an acceptable number comes back as zero
  // or less, which the next test rejects.
  int rate = rateText.empty() ? kDefaultRate : ParsePositiveNumber(rateText, kMaxRate);
  if (rate <= 0) {
    std::fprintf(stderr, "imf info: the rate must be a positive number of ticks per second\n");
    return 2;
  }
  auto song = LoadOrComplain("imf info", args[0]);
  if (!song) return 1;
  // Collects the check lines while the info text is made, so that they can be printed last, after
  // the duration and the size warning.
  std::ostringstream checks;
  std::string info = IMF_SongInfoText(*song, rate, checks);
  std::printf("%s\n", info.c_str());
  std::printf("Duration: %d ms at %d ticks per second\n", song->GetDuration(rate), rate);
  std::string warning = IMF_SizeWarningLine(song->length);
  if (!warning.empty()) std::printf("Warning: %s\n", warning.c_str());
  std::printf("%s", checks.str().c_str());
  return 0;
}

int RunRate(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  std::string fromText, toText;
  if (!TakeOption(args, "--from", fromText) || !TakeOption(args, "--to", toText) || args.size() != 2 ||
      fromText.empty() || toText.empty())
    return CliUsage("imf", "rate");
  int from = ParsePositiveNumber(fromText, kMaxRate), to = ParsePositiveNumber(toText, kMaxRate);
  if (from <= 0 || to <= 0) {
    std::fprintf(stderr, "imf rate: the rates must be positive numbers of ticks per second\n");
    return 2;
  }
  auto song = LoadOrComplain("imf rate", args[0]);
  if (!song) return 1;
  auto converted = song->ConvertRate(from, to);
  // Nothing asks here, so an empty song never replaces one that has notes.
  if (converted->length <= 0 && FileSize(args[1]) > 0) {
    std::fprintf(stderr, "imf rate: %s is empty; %s is left as it was\n", args[0].c_str(), args[1].c_str());
    return 1;
  }
  if (!SaveFileAtomically(args[1], [&](TStream& s) {
        converted->WriteIMF(s);
        return true;
      })) {
    std::fprintf(stderr, "imf rate: cannot write %s\n", args[1].c_str());
    return 1;
  }
  std::printf("%d ticks at %d -> %d ticks at %d (%d bytes)\n", song->GetSampleCount(), from,
              converted->GetSampleCount(), to, converted->length);
  return 0;
}

TCliRegistrar regInfo({"imf", "info", "FILE [--rate N]", "length, duration, size and voice-0 warnings of an IMF song",
                       "Reads a type 0 or type 1 IMF song and prints its length in ticks and as m:ss at N\n"
                       "ticks per second (default 280), its size, the game's size warnings and the\n"
                       "writes that touch OPL2 voice 0, which the game keeps for sound effects.",
                       RunInfo});
TCliRegistrar regRate({"imf", "rate", "IN OUT --from A --to B", "rescale an IMF song's delays from rate A to rate B",
                       "Rescales every delay by B / A, carrying the fraction so the song keeps its length,\n"
                       "and writes a type 0 IMF song.",
                       RunRate});
}  // namespace
