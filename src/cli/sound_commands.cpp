// krantel-cli sound convert: any sound the sample loaders read, to VOC or WAV,
// at its own rate or another.
#include <algorithm>
#include <cstdio>

#include "base/text_util.h"
#include "cli/cli.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "sound/sample_tools.h"
#include "sound/voc.h"

namespace {

int RunConvert(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  const bool rateGiven = std::find(args.begin(), args.end(), "--rate") != args.end();
  std::string rateText;
  if (!TakeOption(args, "--rate", rateText)) return CliUsage("sound", "convert");
  const bool dither = TakeFlag(args, "--dither");
  if (args.size() != 2) return CliUsage("sound", "convert");
  const std::string& in = args[0];
  const std::string& out = args[1];
  const std::string ext = UpperCase(ExtractExt(out));
  if (ext != "WAV" && ext != "VOC" && ext != "MNI") {
    std::fprintf(stderr, "%s: the output must end in .voc, .mni or .wav\n", out.c_str());
    return 2;
  }
  int rate = 0;
  if (rateGiven) {
    rate = ParsePositiveNumber(rateText, kMaxChangeRate);
    if (rate < kMinChangeRate) {
      std::fprintf(stderr, "sound convert: the rate must be from %d to %d Hz\n", kMinChangeRate, kMaxChangeRate);
      return 2;
    }
  }
  if (FileType(in) != TFileType::File) {
    std::fprintf(stderr, "cannot open %s\n", in.c_str());
    return 1;
  }
  std::string why;
  TAudioSamplePtr sample = LoadAudioSample(in, &why);
  if (!sample) {
    std::fprintf(stderr, "ERROR: Could not load audio sample from %s: %s\n", in.c_str(), why.c_str());
    return 1;
  }
  // Resampled from the sound's own depth, before it becomes 8-bit.
  if (rate != 0 && rate != sample->hertz) {
    const int from = sample->hertz;
    sample = ChangeFrequency(*sample, rate);
    if (!sample) {
      std::fprintf(stderr, "cannot resample %s to %d Hz: the sound is too long\n", in.c_str(), rate);
      return 1;
    }
    std::printf("resampled from %d Hz to %d Hz\n", from, rate);
  }
  // The game plays 8-bit mono only; the VOC converter converts the same way.
  bool converted = false;
  sample = ToGameSample(sample, &converted, dither);
  if (!sample) {
    std::fprintf(stderr, "cannot convert %s to 8-bit mono\n", in.c_str());
    return 1;
  }
  if (converted) std::printf(dither ? "converted to 8-bit mono with dither\n" : "converted to 8-bit mono\n");
  const bool wav = ext == "WAV";
  if (!wav && !VocHoldsRate(sample->hertz)) {
    std::fprintf(stderr, "%s: a VOC file cannot hold %d Hz (it holds %d Hz and more); use --rate\n", out.c_str(),
                 sample->hertz, kMinVocRate);
    return 1;
  }
  bool saved = wav ? SaveAudioSampleWAV(*sample, out) : SaveAudioSampleVOC(*sample, out, 0);
  if (!saved) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  // What a player of the file will hear, not what was asked for.
  const int stored = wav ? sample->hertz : VocStoredRate(sample->hertz);
  if (!wav && VocRateDiffers(sample->hertz))
    std::fprintf(stderr, "warning: a VOC file cannot hold %d Hz; %s plays at %d Hz\n", sample->hertz, out.c_str(),
                 stored);
  std::printf("%s: %d frames at %d Hz\n", out.c_str(), sample->length, stored);
  return 0;
}

TCliRegistrar convertReg({"sound", "convert", "IN OUT [--rate HZ] [--dither]",
                          "VOC, WAV (any encoding), AIFF, FLAC, Ogg or game sound to VOC or WAV (8-bit mono)",
                          "Reads IN (a VOC file, a game sound file SB_N.MNI, a WAV file of any common\n"
                          "encoding, AIFF, FLAC or Ogg Vorbis), converts it to 8-bit mono when it is\n"
                          "not, and writes OUT as a Creative Voice file (.voc or .mni, one 8-bit\n"
                          "block) or as a WAV file (.wav).\n"
                          "--rate HZ resamples the sound to HZ (3907 to 192000) at high quality\n"
                          "before it becomes 8-bit. --dither adds triangular noise of one step when\n"
                          "it becomes 8-bit, so quiet sounds keep their detail (the same input\n"
                          "always gives the same output); without it values are cut to 8 bits.\n"
                          "A VOC file stores the rate as a time constant, so the rate comes back\n"
                          "as 1000000 / (1000000 / rate): 11025 Hz becomes 11111 Hz, 44100 Hz\n"
                          "45454 Hz, and rates below 3907 Hz cannot be stored. The rate printed is\n"
                          "the one stored; a warning on stderr tells when it is more than 1 % away\n"
                          "from the source's.",
                          RunConvert});
}  // namespace
