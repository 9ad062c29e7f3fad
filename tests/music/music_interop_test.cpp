// The converter against real peers: Debian's openmsx MIDI songs read by
// mido, and IMF files we write played by adplay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "music/midi_import.h"
#include "music/midi_player.h"
#include "music/music_test_support.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/system.h"
#include "support/test_support.h"

namespace {
// Ends with a slash, because file names are appended to it directly.
const char* kOpenMsxDir = "/usr/share/games/openttd/baseset/openmsx/";
// IMF ticks per second. The same number is put into the Python script, so that both sides compute
// times for one rate.
constexpr int kRate = 280;

// The length check keeps the subtraction from wrapping for short names. Sorting makes the order of
// the songs the same on each run.
std::vector<std::string> OpenMsxSongs() {
  std::vector<std::string> songs;
  for (const auto& name : ListFolder(kOpenMsxDir))
    if (name.size() > 4 && name.substr(name.size() - 4) == ".mid") songs.push_back(std::string(kOpenMsxDir) + name);
  std::sort(songs.begin(), songs.end());
  return songs;
}

// mido's view of each song: events per track, and every note-on in the
// order the sequencer meets them (by tick, then track, then position) with
// its IMF time. The IMF time follows the converter's own clock: whole beats
// per minute, whole MIDI ticks per second, counted from the first note-on.
const char* kMidoScript = R"(
import sys, mido
R = %d
for path in sys.argv[1:]:
    mf = mido.MidiFile(path)
    div = mf.ticks_per_beat
    print('FILE', path)
    print('TRACKS', *[len(t) for t in mf.tracks])
    events = []
    for ti, tr in enumerate(mf.tracks):
        t = 0
        for si, msg in enumerate(tr):
            t += msg.time
            events.append((t, ti, si, msg))
    events.sort(key=lambda e: (e[0], e[1], e[2]))
    tps = 120 * div // 60
    start = None
    acc = 0.0
    for t, ti, si, msg in events:
        if start is None and msg.type == 'note_on':
            start = t
        if start is not None and t > start:
            acc += (t - start) * R / tps
            start = t
        if msg.type == 'set_tempo':
            tps = (60000000 // msg.tempo) * div // 60
        if msg.type == 'note_on':
            print('NOTE', msg.channel, msg.note, msg.velocity, repr(acc))
)";

// A note-on as the script prints it, including those with velocity 0. imfTime keeps its fraction,
// and the comparison allows for the rounding.
struct TMidoNote {
  int channel, key, velocity;
  double imfTime;
};
// trackEvents has one entry per track, in file order, and counts meta events as well as notes.
// notes follows the sequencer's order, so it can be compared index by index with what the driver
// records.
struct TMidoSong {
  std::vector<int> trackEvents;
  std::vector<TMidoNote> notes;
};

// Runs the script once for all paths and sorts its output lines by their first word. A FILE line
// must come before the others, since it names the song to which they are added. Paths are read up
// to the first blank and so must not contain any.
std::map<std::string, TMidoSong> ReadWithMido(const std::vector<std::string>& paths) {
  std::string script = kMidoScript;
  script.replace(script.find("%d"), 2, std::to_string(kRate));
  std::string args;
  for (const auto& p : paths) args += " " + ShellQuote(p);
  std::string scriptPath = MakeTempDir() + "mido_notes.py";
  WriteTextFile(scriptPath, script);
  TCommandResult r = RunCommand("/usr/bin/python3 " + ShellQuote(scriptPath) + args);
  // A fatal assertion is not possible in a function that returns a value. The caller compares the
  // number of songs instead and stops there if the script failed.
  EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
  std::map<std::string, TMidoSong> songs;
  std::istringstream in(r.output);
  std::string line, current;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string tag;
    l >> tag;
    if (tag == "FILE") {
      l >> current;
    } else if (tag == "TRACKS") {
      int n;
      while (l >> n) songs[current].trackEvents.push_back(n);
    } else if (tag == "NOTE") {
      TMidoNote n{};
      l >> n.channel >> n.key >> n.velocity >> n.imfTime;
      songs[current].notes.push_back(n);
    }
  }
  return songs;
}

TEST(MusicInterop, OpenMsxSongsMatchMido) {
  std::vector<std::string> paths = OpenMsxSongs();
  ASSERT_GE(paths.size(), 20u) << "openttd-openmsx is not installed";
  auto mido = ReadWithMido(paths);
  // Also protects the lookup below: mido[path] would silently add an empty song for a path that
  // was not reported.
  ASSERT_EQ(mido.size(), paths.size());
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    const TMidoSong& expected = mido[path];
    TMidiPlayer player;
    auto d = std::make_unique<TRecordingAdLib>();
    TRecordingAdLib* driver = d.get();
    player.AdlibPlayer = std::move(d);
    ASSERT_EQ(player.LoadSong(path), 0);
    // Must be fatal, because the loop indexes the expected counts by the player's track number.
    ASSERT_EQ(player.Tracks.size(), expected.trackEvents.size());
    for (size_t t = 0; t < player.Tracks.size(); ++t)
      EXPECT_EQ(player.Tracks[t].EventCount, expected.trackEvents[t]) << "track " << t;

    // As the music screen imports it.
    player.TargetImfRate = kRate;
    // The voice has to be reserved before Convert hands out voices to notes.
    player.AdlibPlayer->ReserveVoice(0);
    ASSERT_EQ(player.Convert(false), 0);
    // Copied before the clean-up, which changes the creator's contents. The raw bytes are used for
    // the timing check and the cleaned ones for the comparison at the end.
    std::vector<uint8_t> raw = player.ImfCreator().Bytes();
    player.ImfCreator().RemoveDummyCommands();
    player.ImfCreator().RemoveRedundantCommands();
    std::vector<uint8_t> imf = player.ImfCreator().Bytes();

    ASSERT_EQ(driver->notes.size(), expected.notes.size());
    std::vector<double> wanted;
    for (size_t i = 0; i < expected.notes.size(); ++i) {
      const auto& got = driver->notes[i];
      const auto& want = expected.notes[i];
      // Stops at the first difference, since one missing or extra note would shift all the later
      // pairs.
      ASSERT_TRUE(got.channel == want.channel && got.key == want.key && got.velocity == want.velocity)
          << "note " << i << ": " << got.channel << "/" << got.key << "/" << got.velocity << " vs " << want.channel
          << "/" << want.key << "/" << want.velocity;
      // Notes that found no free voice are recorded but never keyed on, so they have no
      // counterpart in the IMF data.
      if (got.sounded) wanted.push_back(want.imfTime);
    }
    // Every note that got a voice keys it on at its time.
    std::vector<int64_t> keyOns = KeyOnTimes(raw);
    ASSERT_EQ(keyOns.size(), wanted.size());
    // Both lists are sorted, so that the earliest key-on is paired with the earliest wanted time,
    // whatever voice it uses.
    std::sort(wanted.begin(), wanted.end());
    std::sort(keyOns.begin(), keyOns.end());
    int worst = 0;
    for (size_t i = 0; i < keyOns.size(); ++i) {
      // Within one tick; the carried sum may sit a hair under a whole tick.
      if (std::fabs(static_cast<double>(keyOns[i]) - wanted[i]) > 1.0 + 1e-6) {
        // Despite its name, worst counts the key-ons that are more than a tick off. The first four
        // are reported one by one, the rest only through the total.
        ++worst;
        if (worst < 5) ADD_FAILURE() << "key-on " << i << " at " << keyOns[i] << ", mido says " << wanted[i];
      }
    }
    EXPECT_EQ(worst, 0);

    // The clean-up keeps every instant with a key-on. (Notes started and
    // forgotten within the song's very first instant collapse into one.)
    std::vector<int64_t> cleaned = KeyOnTimes(imf);
    std::sort(cleaned.begin(), cleaned.end());
    // Compared while duplicates are still in: the clean-up may drop key-ons but must not add any.
    EXPECT_LE(cleaned.size(), keyOns.size());
    // unique removes only neighbours that are equal, so both lists must be sorted by now.
    keyOns.erase(std::unique(keyOns.begin(), keyOns.end()), keyOns.end());
    cleaned.erase(std::unique(cleaned.begin(), cleaned.end()), cleaned.end());
    EXPECT_EQ(cleaned, keyOns);
  }
}

TEST(MusicInterop, OpenMsxSongsEndWithEveryVoiceKeyedOff) {
  std::vector<std::string> paths = OpenMsxSongs();
  ASSERT_GE(paths.size(), 20u) << "openttd-openmsx is not installed";
  for (const auto& path : paths) {
    TMidiImportResult r = ImportMidiSong(path, kRate);
    ASSERT_TRUE(r.song) << path << ": " << r.error;
    // A voice whose last key write still has the key bit set would go on sounding after the end of
    // the song.
    EXPECT_EQ(VoicesLeftKeyedOn(r.song->data), 0) << path;
  }
}

// Loudness as the root of the mean square, on a scale up to 32767. A failed conversion or an empty
// sample gives 0, which the caller's minimum then rejects.
double Rms16(const TAudioSample& s) {
  TAudioSamplePtr mono = s.Convert(SF_MONO16LE);
  if (!mono || mono->length == 0) return 0;
  double sum = 0;
  for (int i = 0; i < mono->length; ++i) {
    // length counts samples of two bytes, low byte first. The cast restores the sign: 0xFF 0xFF is
    // 65535 and becomes -1.
    int16_t v = static_cast<int16_t>(mono->samples[2 * i] | (mono->samples[2 * i + 1] << 8));
    sum += static_cast<double>(v) * v;
  }
  return std::sqrt(sum / mono->length);
}

TEST(MusicInterop, AdplayPlaysOurImfFiles) {
  ASSERT_FALSE(FindProgram("adplay").empty()) << "adplay is not installed";
  std::string dir = MakeTempDir();
  for (const char* name : {"relax_song.mid", "chuggachugga.mid", "moo_redfarn.mid"}) {
    SCOPED_TRACE(name);
    TMidiImportResult r = ImportMidiSong(std::string(kOpenMsxDir) + name, kRate);
    ASSERT_TRUE(r.song) << r.error;
    std::string imf = dir + name + ".imf", wav = dir + name + ".wav";
    r.song->WriteIMF(imf);
    // The disk output writes a WAV file, so no sound device is needed, and -o plays the song once
    // instead of looping. If adplay hangs, timeout ends it with a non-zero status and the next
    // check fails.
    TCommandResult played = RunCommand("timeout 120 adplay -O disk -d " + ShellQuote(wav) + " -o " + ShellQuote(imf));
    ASSERT_EQ(played.status, 0) << played.output;
    // Shows that adplay recognised the file as IMF and did not play it as some other format.
    EXPECT_NE(played.output.find("IMF File Format"), std::string::npos) << played.output;
    TAudioSamplePtr sample = LoadAudioSample(wav);
    ASSERT_TRUE(sample);
    // adplay plays .imf files at 560 ticks a second, twice our rate.
    double seconds = static_cast<double>(sample->length) / sample->hertz;
    // A song of 56000 samples should give 100 seconds of sound here, though it lasts 200 at our
    // own rate. The margin of one second leaves room for how the player ends a song.
    EXPECT_NEAR(seconds, r.song->GetSampleCount() / 560.0, 1.0);
    // The right length could also come from silence, so the sound must have a minimum loudness
    // too.
    EXPECT_GT(Rms16(*sample), 300.0);
  }
}
}  // namespace
