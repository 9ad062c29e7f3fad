#include "editors/voc_converter.h"

#include "platform/files.h"
#include "platform/input.h"
#include "sound/sample_tools.h"
#include "sound/voc.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/menu_screen.h"
#include "ui/play_sample.h"
#include "ui/screen.h"

namespace {

constexpr int kCols = 40, kRows = 33;
constexpr int kPreviewWidth = 320, kPreviewHeight = 128;
// Box rows: the menu from row 1, rules around the waveform, then the lines.
constexpr int kFirstRuleRow = 8, kPreviewRow = 9, kSecondRuleRow = 25, kFrequencyRow = 26, kLengthRow = 27,
              kNoteRow = 29;
// Longer sounds may not play whole in the game.
constexpr int kLargeSound = 64000;
constexpr uint32_t kRed = 0xFF0000;

const char* const kNoSound = "No sound loaded!";

std::string WriteError(const std::string& path) { return "ERROR: Could not write to\n" + path; }

void Import() {
  std::string path = AskFile("Import Sound", "Supported Sound Files:MNI,VOC,WAV;All files:*", false, "");
  if (path.empty()) return;
  MessageStrip("Importing ...");
  bool converted = false;
  TAudioSamplePtr sample = ToGameSample(LoadAudioSample(path), &converted);
  if (!sample) {
    OkBox("ERROR: Could not load audio sample from " + StripDir(path), true);
    return;
  }
  SetConverterSample(sample);
  if (converted)
    OkBox("The sound had to be converted to 8-bit Mono!\n\n(Duke Nukem II can only play 8-bit Mono sounds.)", false);
}

void ExportVoc(const TAudioSample& sample) {
  std::string path =
      AskFile("Export VOC...", "Duke Nukem II File (*.MNI):MNI;Creative Voice File (*.VOC):VOC", true, "");
  if (path.empty()) return;
  // The time-constant byte cannot hold every rate; a sound far off its own
  // would play audibly faster or slower in the game.
  if (VocRateDiffers(sample.hertz) &&
      !YesNoBox("A VOC file cannot hold " + std::to_string(sample.hertz) + " Hz: the sound will play at\n" +
                    std::to_string(VocStoredRate(sample.hertz)) + " Hz in Duke Nukem II.\n\nExport it anyway?",
                true))
    return;
  MessageStrip("Exporting ...");
  if (!SaveAudioSampleVOC(sample, path, 0)) OkBox(WriteError(path), true);
}

void ExportWav(const TAudioSample& sample) {
  std::string path = AskFile("Export WAV...", "Wave File (*.WAV):WAV", true, "");
  if (path.empty()) return;
  MessageStrip("Exporting ...");
  if (!SaveAudioSampleWAV(sample, path)) OkBox(WriteError(path), true);
}

void Reduce(const TAudioSample& sample) {
  // A rate of 1 Hz has no half; the sample then stays.
  if (TAudioSamplePtr reduced = ReduceFrequency(sample)) SetConverterSample(reduced);
}

// An entry on the current sound, which the entry may replace.
template <void (*action)(const TAudioSample&)>
TMenuStep OnSound() {
  const TAudioSamplePtr sample = VocConverter().sample;
  action(*sample);
  return TMenuStep::Stay;
}

void PlayConverterSound(const TAudioSample& sample) { PlaySample(sample); }

void DrawDetails(const TMenuList& menu) {
  const auto& s = VocConverter();
  const int left = menu.left, top = menu.top;
  DrawHorizontalRule(left, top + 8 * kFirstRuleRow, kCols);
  DrawHorizontalRule(left, top + 8 * kSecondRuleRow, kCols);
  const int previewY = top + 8 * kPreviewRow;
  if (s.preview) {
    DrawImage(*s.preview, static_cast<float>(left), static_cast<float>(previewY));
  } else {
    const std::string none = "no preview available";
    DrawFontText(none, left + (kPreviewWidth - 8 * static_cast<int>(none.size())) / 2,
                 previewY + (kPreviewHeight - 8) / 2);
  }
  if (!s.sample) return;
  DrawFontText(ConverterFrequencyLine(*s.sample), left, top + 8 * kFrequencyRow);
  DrawFontText(ConverterLengthLine(*s.sample), left, top + 8 * kLengthRow);
  if (s.sample->length > kLargeSound) {
    SetColorRGB(kRed);
    DrawFontText("The sound might be too large to be\nplayed properly in Duke Nukem II.", left + 8, top + 8 * kNoteRow);
    SetColorRGB(kWhite);
  }
}

}  // namespace

TVocConverterState& VocConverter() {
  static TVocConverterState state;
  return state;
}

void ResetVocConverter() { VocConverter() = TVocConverterState(); }

void SetConverterSample(TAudioSamplePtr sample) {
  auto& s = VocConverter();
  s.sample = std::move(sample);
  s.preview = nullptr;
  if (!s.sample) return;
  if (TPixmapPtr waveform = AudioSampleWaveform(*s.sample, kPreviewWidth, kPreviewHeight))
    s.preview = TImage::FromPixmap(waveform);
}

std::string ConverterFrequencyLine(const TAudioSample& sample) {
  // The rate the game will play: what a VOC file keeps of the sound's own.
  const int stored = VocStoredRate(sample.hertz);
  std::string line = " Frequency: " + std::to_string(stored) + " Hz";
  if (stored != sample.hertz) line += " (source " + std::to_string(sample.hertz) + " Hz)";
  return line;
}

std::string ConverterLengthLine(const TAudioSample& sample) {
  return " Length: " + SampleLengthText(sample.length, sample.hertz);
}

void RunVocConverter() {
  TMenuScreen screen;
  // clang-format off
  screen.entries = {
      {"Import Sound", Stays<Import>},
      {"Export Sound as VOC", OnSound<ExportVoc>, kNoSound},
      {"Export Sound as WAV", OnSound<ExportWav>, kNoSound},
      {"Play Sound", OnSound<PlayConverterSound>, kNoSound},
      {"Reduce Frequency", OnSound<Reduce>, kNoSound},
      {"Back To Main Menu", LeaveMenu},
  };
  // clang-format on
  screen.loaded = [] { return VocConverter().sample != nullptr; };
  screen.afterBox = TMenuStep::Stay;
  TMenuList menu = CenteredMenuList(MenuTexts(screen), kCols, kRows);
  menu.preview = DrawDetails;
  RunMenuScreen(screen, menu);
}
