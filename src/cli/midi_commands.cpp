// krantel-cli midi2imf: a Standard MIDI File to an IMF song, as the music
// screen imports one (voice 0 left to the game's sound effects).
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/text_util.h"
#include "cli/cli.h"
#include "music/imf_song.h"
#include "music/midi_import.h"
#include "platform/files.h"

namespace {
// Converts a MIDI file into an IMF song and reports what was lost on the way. RunMidi2Imf checks
// the rate and the input file, lets ImportMidiSong do the conversion, writes the song and only
// then prints the statistics, so a failed write leaves no results on standard output. Bad rates
// give exit status 2, file and import failures 1.
constexpr int kMaxRate = 999999;  // ticks per second

int RunMidi2Imf(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  std::string rateText;
  if (!TakeOption(args, "--rate", rateText) || args.size() != 2) return CliUsage("midi2imf", "");
  // The same rate serves the import and the duration in the info text, so the two agree.
  int rate = rateText.empty() ? kDefaultImfRate : ParsePositiveNumber(rateText, kMaxRate);
  if (rate <= 0) {
    std::fprintf(stderr, "midi2imf: the rate must be a positive number of ticks per second\n");
    return 2;
  }
  const std::string& in = args[0];
  const std::string& out = args[1];
  if (FileType(in) != TFileType::File) {
    std::fprintf(stderr, "midi2imf: cannot open %s\n", in.c_str());
    return 1;
  }
  TMidiImportResult r = ImportMidiSong(in, rate);
  // No song means the import failed, and r.error then holds the reason.
  if (!r.song) {
    std::fprintf(stderr, "midi2imf: %s: %s\n", in.c_str(), r.error.c_str());
    return 1;
  }
  if (!r.song->WriteIMF(out)) {
    std::fprintf(stderr, "midi2imf: cannot write %s\n", out.c_str());
    return 1;
  }
  std::ostringstream checks;
  std::string info = IMF_SongInfoText(*r.song, rate, checks);
  std::printf("%s\n", info.c_str());
  // Ignored and killed notes both count as lost: 3 ignored and 1 killed out of 200 make 2 percent.
  // A file without notes gets a fixed text, which avoids dividing by zero.
  std::string loss = r.notesTotal > 0 ? PercentText(r.notesIgnored + r.notesKilled, r.notesTotal, 2) : "0.00";
  std::printf("Notes Total: %d, Ignored: %d, Killed: %d, Loss: %s %%\n", r.notesTotal, r.notesIgnored, r.notesKilled,
              loss.c_str());
  std::string warning = IMF_SizeWarningLine(r.song->length);
  // A size warning does not change the exit status; the song has already been written.
  if (!warning.empty()) std::printf("Warning: %s\n", warning.c_str());
  return 0;
}

TCliRegistrar reg({"midi2imf", "", "IN.mid OUT.imf [--rate N]",
                   "convert a MIDI song to an IMF song (voice 0 kept free)",
                   "Runs the MIDI song through the sequencer and the AdLib driver with OPL2 voice 0\n"
                   "reserved for the game's sound effects, removes dummy and redundant register\n"
                   "writes and saves a type 0 IMF song for N ticks per second (default 280).\n"
                   "Prints the song's length and size and how many notes were lost.",
                   RunMidi2Imf});
}  // namespace
