// krantel-cli sound convert: any sound the sample loaders read, to VOC or WAV.
#include <cstdio>

#include "base/text_util.h"
#include "cli/cli.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "sound/sample_tools.h"
#include "sound/voc.h"

namespace {

// Returns 0 on success, 2 for an output name with a wrong extension and 1 when reading, converting
// or writing fails. Each check returns at once, so OUT is not written until the sample is loaded
// and converted.
int RunConvert(const std::vector<std::string>& args) {
  // The usage text is looked up by these two words, so they must stay the same as the ones
  // registered at the end of the file.
  if (args.size() != 2) return CliUsage("sound", "convert");
  const std::string& in = args[0];
  const std::string& out = args[1];
  // Upper-cased so that out.wav and OUT.WAV select the same format.
  const std::string ext = UpperCase(ExtractExt(out));
  if (ext != "WAV" && ext != "VOC" && ext != "MNI") {
    std::fprintf(stderr, "%s: the output must end in .voc, .mni or .wav\n", out.c_str());
    return 2;
  }
  if (FileType(in) != TFileType::File) {
    std::fprintf(stderr, "cannot open %s\n", in.c_str());
    return 1;
  }
  TAudioSamplePtr sample = LoadAudioSample(in);
  if (!sample) {
    std::fprintf(stderr, "ERROR: Could not load audio sample from %s\n", in.c_str());
    return 1;
  }
  // The game plays 8-bit mono only; the VOC converter converts the same way.
  bool converted = false;
  // From here on sample is the converted one, so the length and rate reported below belong to what
  // is saved, not to the input.
  sample = ToGameSample(sample, &converted);
  if (!sample) {
    std::fprintf(stderr, "cannot convert %s to 8-bit mono\n", in.c_str());
    return 1;
  }
  if (converted) std::printf("converted to 8-bit mono\n");
  // MNI and VOC share the other branch: the extension changes the name of the file, not its
  // contents.
  const bool wav = ext == "WAV";
  bool saved = wav ? SaveAudioSampleWAV(*sample, out) : SaveAudioSampleVOC(*sample, out, 0);
  if (!saved) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  // What a player of the file will hear, not what was asked for.
  const int stored = wav ? sample->hertz : VocStoredRate(sample->hertz);
  // By the formula in the help text, 22050 Hz gives 1000000 / 22050 = 45 and comes back as 22222
  // Hz, 0.8 % off and within the 1 % limit. 44100 Hz gives 22 and 45454 Hz, 3 % off, and is warned
  // about. The exit status stays 0 either way.
  if (!wav && VocRateDiffers(sample->hertz))
    std::fprintf(stderr, "warning: a VOC file cannot hold %d Hz; %s plays at %d Hz\n", sample->hertz, out.c_str(),
                 stored);
  std::printf("%s: %d frames at %d Hz\n", out.c_str(), sample->length, stored);
  return 0;
}

TCliRegistrar convertReg({"sound", "convert", "IN OUT", "VOC, WAV or game sound file to VOC or WAV (8-bit mono)",
                          "Reads IN (a VOC file, a game sound file SB_N.MNI, or a PCM WAV file),\n"
                          "converts it to 8-bit mono when it is not, and writes OUT as a Creative\n"
                          "Voice file (.voc or .mni, one 8-bit block) or as a WAV file (.wav).\n"
                          "A VOC file stores the rate as a time constant, so the rate comes back\n"
                          "as 1000000 / (1000000 / rate): 11025 Hz becomes 11111 Hz, 44100 Hz\n"
                          "45454 Hz. The rate printed is the one stored; a warning on stderr\n"
                          "tells when it is more than 1 % away from the source's.",
                          RunConvert});
}  // namespace
