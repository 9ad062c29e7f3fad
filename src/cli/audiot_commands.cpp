// krantel-cli audiot list / audiot export: the game's sound effects from the console.
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "cli/cli.h"
#include "editors/audiot_document.h"
#include "gamedata/game_files.h"
#include "music/imf_playback.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "renvox/renvox.h"
#include "sound/voc.h"

namespace {

// Songs rendered by the built-in renderer, through temporary files.
TAudioSamplePtr RenderInProcess(const TAudioMusic& song, int rate) {
  const std::string imf = PrivateTempDir() + "audiot_export.imf";
  const std::string wav = PrivateTempDir() + "audiot_export.wav";
  {
    auto out = TFileStream::Open(imf, TFileMode::Write);
    if (!out) return nullptr;
    out->WriteBytes(song.data.data(), song.length);
    out->Close();
  }
  std::ostringstream messages, errors;
  int status = RenvoxRun({imf, wav, std::to_string(rate)}, messages, errors);
  // Its error stream also tells of clipped samples, which is no failure.
  TAudioSamplePtr sample = status == 0 ? LoadAudioSample(wav) : nullptr;
  if (!errors.str().empty()) std::fprintf(stderr, "%s", errors.str().c_str());
  DeleteFile(imf);
  DeleteFile(wav);
  return sample;
}

std::shared_ptr<TMuseAudioT> OpenArchive(const std::string& command, const std::string& gameDir) {
  if (!PrepareGameFolder(command, gameDir)) return nullptr;
  MusicPlayback().renderSong = RenderInProcess;
  if (!OpenAudioTDocument()) {
    std::fprintf(stderr, "cannot load AUDIOHED.MNI and AUDIOT.MNI from %s\n", gameDir.c_str());
    return nullptr;
  }
  return AudioTEditor().archive;
}

int RunList(const std::vector<std::string>& args) {
  if (args.size() != 1) return CliUsage("audiot", "list");
  auto archive = OpenArchive("audiot list", args[0]);
  if (!archive) return 1;
  // Sounds are counted from 0 inside the archive and from 1 in the output, so the first line shows
  // index 1 for sound 0.
  for (int i = 0; i < archive->NumSounds; ++i) {
    std::string digi = DigitizedSoundSource(*archive, i);
    // A version that is missing prints as "-", so no column is left out of the line.
    std::printf("%d %s %s %s %s\n", i + 1, SoundName(i).c_str(), archive->PCSpeakerSound(i) ? "pc" : "-",
                archive->AdlibSound(i) ? "adlib" : "-", digi.empty() ? "-" : digi.c_str());
  }
  return 0;
}

int RunExport(const std::vector<std::string>& args) {
  if (args.size() != 4) return CliUsage("audiot", "export");
  const std::string& kind = args[2];
  if (kind != "pc" && kind != "adlib" && kind != "digi") return CliUsage("audiot", "export");
  char* end = nullptr;
  long number = std::strtol(args[1].c_str(), &end, 10);
  if (args[1].empty() || *end != 0) return CliUsage("audiot", "export");
  auto archive = OpenArchive("audiot export", args[0]);
  if (!archive) return 1;
  if (number < 1 || number > archive->NumSounds) {
    std::fprintf(stderr, "no sound %s: the archive has sounds 1 to %d\n", args[1].c_str(), archive->NumSounds);
    return 1;
  }
  const int sound = static_cast<int>(number - 1);
  TAudioSamplePtr sample;
  if (kind == "pc") {
    sample = SoundSample(sound);
  } else if (kind == "adlib") {
    if (archive->AdlibSound(sound)) {
      sample = SoundSample(archive->NumSounds + sound);
      if (!sample) {
        std::fprintf(stderr, "rendering the AdLib version of sound %ld failed\n", number);
        return 1;
      }
    }
  } else {
    sample = DigitizedSoundSample(*archive, sound);
  }
  if (!sample) {
    std::fprintf(stderr, "sound %ld has no %s version\n", number, kind.c_str());
    return 1;
  }
  if (sample->length == 0) {
    std::fprintf(stderr, "sound %ld: the %s version is empty\n", number, kind.c_str());
    return 1;
  }
  if (!SaveAudioSampleWAV(*sample, args[3])) {
    std::fprintf(stderr, "cannot write %s\n", args[3].c_str());
    return 1;
  }
  std::printf("%s: %d frames at %d Hz\n", args[3].c_str(), sample->length, sample->hertz);
  return 0;
}

// As with the other commands, the handler is reached through this object. The help text describes
// the output of RunList, so a change to its columns has to be made in both places.
TCliRegistrar listReg({"audiot", "list", "GAMEDIR", "list the sound effects of the audio archive",
                       "Reads AUDIOHED.MNI and AUDIOT.MNI of the game folder (loose files win over\n"
                       "the CMP archive) and prints one line per sound:\n"
                       "  INDEX NAME PC ADLIB DIGI\n"
                       "INDEX counts from 1; NAME is the setting SOUNDS/soundN of Krantel.ini in\n"
                       "the working folder, or SND_N; PC and ADLIB are \"pc\" and \"adlib\" when the\n"
                       "archive holds that version, else \"-\"; DIGI is the game's SB_N.MNI file\n"
                       "when present (\"digi\" for a digitized chunk in the archive), else \"-\".",
                       RunList});
// The rates in this text repeat kPcSpeakerHertz and kAdlibImfRate by hand and must be changed
// along with them.
TCliRegistrar exportReg({"audiot", "export", "GAMEDIR INDEX pc|adlib|digi OUT.wav",
                         "write one version of a sound effect as a WAV file",
                         "Writes the PC-speaker version (synthesized at 44100 Hz, 8-bit), the AdLib\n"
                         "version (rendered by the built-in OPL2 renderer at 140 ticks per second,\n"
                         "16-bit, 44100 Hz) or the digitized version (the SB_N.MNI file, 8-bit) of\n"
                         "sound INDEX (from 1, as 'audiot list' counts) to OUT.wav. Fails when the\n"
                         "sound has no such version.",
                         RunExport});
}  // namespace
