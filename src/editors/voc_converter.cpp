#include "editors/voc_converter.h"

#include "base/text_util.h"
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

constexpr int kCols = 40, kRows = 35;
constexpr int kPreviewWidth = 320, kPreviewHeight = 128;
// Box rows: the menu from row 1, rules around the waveform, then the lines.
constexpr int kFirstRuleRow = 10, kPreviewRow = 11, kSecondRuleRow = 27, kFrequencyRow = 28, kLengthRow = 29,
              kNoteRow = 31;
// The rate is typed right of "Change Frequency" (entry 5), in the input
// colour of every one-line field.
constexpr int kChangeEntry = 5, kRateColumn = 20, kRateDigits = 6;
constexpr uint32_t kInputColour = 0x000080;
// Longer sounds may not play whole in the game.
constexpr int kLargeSound = 64000;
constexpr uint32_t kRed = 0xFF0000;

const char* const kNoSound = "No sound loaded!";

std::string WriteError(const std::string& path) { return "ERROR: Could not write to\n" + path; }

std::string DitherEntryText() { return VocConverter().dither ? "Dither: On" : "Dither: Off"; }

// Shows a sample without making it the source of later changes.
void ShowSample(TAudioSamplePtr sample) {
  auto& s = VocConverter();
  s.sample = std::move(sample);
  s.preview = nullptr;
  if (!s.sample) return;
  if (TPixmapPtr waveform = AudioSampleWaveform(*s.sample, kPreviewWidth, kPreviewHeight))
    s.preview = TImage::FromPixmap(waveform);
}

// The game's sample made again from the source, at rate (0: the source's).
TAudioSamplePtr FromSource(int rate) {
  const auto& s = VocConverter();
  if (!s.source) return nullptr;
  TAudioSamplePtr at = s.source;
  if (rate != 0 && rate != s.source->hertz) at = ChangeFrequency(*s.source, rate);
  return ToGameSample(at, nullptr, s.dither);
}

void Import() {
  std::string path =
      AskFile("Import Sound", "Supported Sound Files:MNI,VOC,WAV,AIF,AIFF,FLAC,OGG;All files:*", false, "");
  if (path.empty()) return;
  MessageStrip("Importing ...");
  bool converted = false;
  std::string why;
  TAudioSamplePtr source = LoadAudioSample(path, &why);
  TAudioSamplePtr sample = ToGameSample(source, &converted, VocConverter().dither);
  if (!sample) {
    OkBox("ERROR: Could not load audio sample from " + StripDir(path) + "\n\n(" + why + ")", true);
    return;
  }
  SetConverterSample(sample);
  VocConverter().source = source;
  if (converted)
    OkBox("The sound had to be converted to 8-bit Mono!\n\n(Duke Nukem II can only play 8-bit Mono sounds.)", false);
}

void ExportVoc(const TAudioSample& sample) {
  // The time-constant byte has no value for such rates.
  if (!VocHoldsRate(sample.hertz)) {
    OkBox("A VOC file cannot hold " + std::to_string(sample.hertz) + " Hz: it holds " + std::to_string(kMinVocRate) +
              " Hz and more.\n\nUse Change Frequency to raise the rate.",
          true);
    return;
  }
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

// Asks for the new rate in the entry's row and resamples the source to it.
void Change(const TAudioSample& sample, const TMenuList& menu) {
  std::string text = std::to_string(sample.hertz);
  if (!TextInput(text, menu.left + 8 * kRateColumn, menu.top + 8 * (menu.firstRow + kChangeEntry), kRateDigits,
                 kInputColour))
    return;
  const int64_t rate = ParseInteger(text);
  if (rate < kMinChangeRate || rate > kMaxChangeRate) {
    OkBox("The frequency must be between " + std::to_string(kMinChangeRate) + " and " + std::to_string(kMaxChangeRate) +
              " Hz.",
          true);
    return;
  }
  if (rate == sample.hertz) return;
  MessageStrip("Resampling ...");
  if (TAudioSamplePtr changed = FromSource(static_cast<int>(rate)))
    ShowSample(changed);
  else
    OkBox("ERROR: The sound is too long for that frequency.", true);
}

// Dither applies to sounds of more than 8 bits, when they are made 8-bit:
// the current sample (if any) is made again from its source.
void ToggleDither() {
  auto& s = VocConverter();
  s.dither = !s.dither;
  if (s.sample && s.source && s.source != s.sample)
    if (TAudioSamplePtr again = FromSource(s.sample->hertz)) ShowSample(again);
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
  // Inside the frame: the length may take the free row under it.
  DrawFontText(FitText(ConverterFrequencyLine(*s.sample), kCols), left, top + 8 * kFrequencyRow);
  const auto length = FitLines(ConverterLengthLine(*s.sample), kCols, kNoteRow - kLengthRow, 8);
  for (size_t i = 0; i < length.size(); ++i)
    DrawFontText(length[i], left, top + 8 * (kLengthRow + static_cast<int>(i)));
  if (s.sample->length > kLargeSound) {
    SetColorRGB(kRed);
    DrawFontText("The sound might be too large to be\nplayed properly in Duke Nukem II.", left + 8, top + 8 * kNoteRow);
    SetColorRGB(kWhite);
  }
}

}  // namespace

TVocConverterState& VocConverter() {
  // Built on the first call and returned by reference, so all callers read and change the same
  // state.
  static TVocConverterState state;
  return state;
}

void ResetVocConverter() { VocConverter() = TVocConverterState(); }

void SetConverterSample(TAudioSamplePtr sample) {
  VocConverter().source = sample;
  ShowSample(std::move(sample));
}

std::string ConverterFrequencyLine(const TAudioSample& sample) {
  // The rate the game will play: what a VOC file keeps of the sound's own.
  const int stored = VocStoredRate(sample.hertz);
  if (stored == 0)
    return " Frequency: " + std::to_string(sample.hertz) + " Hz (too " + (sample.hertz < kMinVocRate ? "low" : "high") +
           " for VOC)";
  std::string line = " Frequency: " + std::to_string(stored) + " Hz";
  if (stored != sample.hertz) line += " (source " + std::to_string(sample.hertz) + " Hz)";
  return line;
}

std::string ConverterLengthLine(const TAudioSample& sample) {
  // The length is worked out with the sound's own rate, not with the stored one shown in the line
  // above.
  return " Length: " + SampleLengthText(sample.length, sample.hertz);
}

void RunVocConverter() {
  TMenuScreen screen;
  TMenuList menu;  // placed below; the rate field and the dither entry use it
  const auto change = [&menu] {
    Change(*VocConverter().sample, menu);
    return TMenuStep::Stay;
  };
  const auto dither = [&menu] {
    ToggleDither();
    menu.entries[kChangeEntry + 1] = DitherEntryText();
    return TMenuStep::Stay;
  };
  // clang-format off
  screen.entries = {
      {"Import Sound", Stays<Import>},
      {"Export Sound as VOC", OnSound<ExportVoc>, kNoSound},
      {"Export Sound as WAV", OnSound<ExportWav>, kNoSound},
      {"Play Sound", OnSound<PlayConverterSound>, kNoSound},
      {"Reduce Frequency", OnSound<Reduce>, kNoSound},
      {"Change Frequency", change, kNoSound},
      {DitherEntryText(), dither},
      {"Back To Main Menu", LeaveMenu},
  };
  // clang-format on
  screen.loaded = [] { return VocConverter().sample != nullptr; };
  screen.afterBox = TMenuStep::Stay;
  screen.help = TScreenHelp::VocConverter;
  menu = CenteredMenuList(MenuTexts(screen), kCols, kRows);
  menu.preview = DrawDetails;
  RunMenuScreen(screen, menu);
}
