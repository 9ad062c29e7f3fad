#include "editors/imf_converter.h"

#include <functional>
#include <iostream>
#include <vector>

#include "base/text_util.h"
#include "music/imf_playback.h"
#include "music/imf_song.h"
#include "music/midi_import.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/menu_list.h"
#include "ui/menu_screen.h"
#include "ui/play_sample.h"
#include "ui/screen.h"
#include "ui/screen_help.h"
#include "ui/song_playback.h"

namespace {
constexpr int kCols = 40, kRows = 23;
// The entry's text starts in column 2 and "Playback Rate: " has 15 characters, so the number
// begins in column 17.
constexpr int kRateColumn = 17;  // right after "Playback Rate: "
constexpr int kInfoRow = 11, kTopRuleRow = 9, kBottomRuleRow = 17, kWarningRow = 19, kWarningColumn = 3;
constexpr int kRateDigits = 3;
constexpr uint32_t kInputColour = 0x000080;
constexpr uint32_t kRed = 0xFF0000, kYellow = 0xFFFF00;
const char* const kNoSongMessage = "No IMF song loaded!";

constexpr int kRateEntry = 4;  // the menu's "Playback Rate" entry

std::string RateEntryText() { return "Playback Rate: " + std::to_string(ImfConverter().playbackRate); }

void RebuildInfo() {
  auto& s = ImfConverter();
  s.sample = nullptr;  // rendered at a rate or of a song that may be gone
  s.info = s.song ? IMF_SongInfoText(*s.song, s.playbackRate, std::cout) : "";
}

// A rate typed into a 3-character field at (x, y); 0 when cancelled or out of range (the user is told).
int AskRate(int rate, int x, int y) {
  std::string text = std::to_string(rate);
  if (!TextInput(text, x, y, kRateDigits, kInputColour)) return 0;
  return static_cast<int>(NumberInRange(text, "The rate", 1, 999).value_or(0));
}

void DrawRule(int left, int y) {
  DrawGlyph(GLYPH_T_RIGHT, left - 8, y);
  for (int c = 0; c < kCols; ++c) DrawGlyph(GLYPH_HORIZONTAL, left + 8 * c, y);
  DrawGlyph(GLYPH_T_LEFT, left + 8 * kCols, y);
}

// The song information between two rules, and the size warning under them.
void DrawSongInfo(const TMenuList& menu) {
  const auto& s = ImfConverter();
  DrawRule(menu.left, menu.top + 8 * kTopRuleRow);
  DrawFontText(s.info, menu.left + 16, menu.top + 8 * kInfoRow);
  DrawRule(menu.left, menu.top + 8 * kBottomRuleRow);
  if (!s.song) return;
  std::string warning = IMF_SizeWarning(s.song->length);
  if (warning.empty()) return;
  // Yellow while the song is still within the limit but has a warning, red once it is longer. The
  // colour holds for later drawing too, so white is put back below.
  SetColorRGB(s.song->length > kImfMaxGameSongBytes ? kRed : kYellow);
  DrawFontText(warning, menu.left + 8 * kWarningColumn, menu.top + 8 * kWarningRow);
  SetColorRGB(kWhite);
}

// --- the items --------------------------------------------------------------------

bool SaveSong() {
  auto& s = ImfConverter();
  if (!s.song) return false;
  std::string path = AskFile("Save IMF Song", "IMF Files:IMF", true, "");
  if (path.empty()) return false;
  if (s.song->length <= 0 && FileSize(path) > 0 &&
      !YesNoBox("The song is empty, and " + StripDir(path) + " holds " + std::to_string(FileSize(path)) +
                    " bytes.\n\nWrite the empty song over it?",
                true))
    return false;
  // A failed write keeps the song marked changed, so nothing is lost on leaving.
  if (!s.song->WriteIMF(path)) {
    OkBox("An error occured while writing " + StripDir(path) + "\n\nThe song was NOT saved!", true);
    return false;
  }
  s.changed = false;
  ShowStatusNote("Saved " + StripDir(path));
  return true;
}

void LoadSong() {
  // The prompt comes first, but the current song is not replaced until the new one has loaded, so
  // a cancelled dialog or an invalid file leaves it in place.
  if (!ImfConverterSavePrompt()) return;
  std::string path = AskFile("Load IMF Song", "IMF Files:IMF,WLF;All Files:*", false, "");
  if (path.empty()) return;
  auto song = IMF_LoadSong(path);
  if (!song) {
    OkBox(kImfNotValidMessage, true);
    return;
  }
  SetImfConverterSong(song, false);
}

void ImportSong() {
  if (!ImfConverterSavePrompt()) return;
  std::string path = AskFile("Load Midi Song", "Midi Files:MID,MIDI;All Files:*", false, "");
  if (path.empty()) return;
  // The same conversion as the batch command's, so both write the same song.
  TMidiImportResult result = ImportMidiSong(path, ImfConverter().playbackRate);
  if (!result.song) {
    OkBox(result.error, true);
    return;
  }
  // Marked as changed at once, because the imported song exists in no IMF file yet.
  SetImfConverterSong(result.song, true);
}

void PlaySong() {
  auto& s = ImfConverter();
  if (!s.song) return;  // the menu says so
  if (!s.sample) {
    if (IMF_PlaySong(*s.song, s.playbackRate, false)) return;
    s.sample = IMF_SongToSample(*s.song, s.playbackRate);
  }
  if (s.sample) {
    PlaySample(*s.sample);
  } else {
    OkBox(kNoPlaybackMessage, true);
  }
}

void ChangePlaybackRate(const TMenuList& menu) {
  auto& s = ImfConverter();
  int rate = AskRate(s.playbackRate, menu.left + 8 * kRateColumn, menu.top + 8 * (menu.firstRow + kRateEntry));
  if (rate <= 0) return;
  s.playbackRate = rate;  // the song itself stays as it is
  RebuildInfo();
}

// --- the rate dialog ---------------------------------------------------------------

// From Rate, To Rate and Test, then the Convert and Cancel buttons on the
// last row. Update reads a pass's input, Apply acts on the selected entry,
// Draw shows it over the screen behind.
class TRateDialog {
 public:
  explicit TRateDialog(std::function<void()> drawBehind) : drawBehind_(std::move(drawBehind)) {
    left_ = (GraphicsWidth() - 8 * kBoxCols) / 2;
    top_ = (GraphicsHeight() - 8 * kBoxRows) / 2;
    // Starts from the rate the song is heard at. A change made here lasts as long as the dialog,
    // while the target rate is remembered for the next one.
    from_ = ImfConverter().playbackRate;
  }

  TDialogStep Update();
  // True when the dialog is done.
  bool Apply();
  void Draw() const;
  void Zoom() const { ZoomBox(left_, top_, kBoxCols, kBoxRows, kWhite, 0); }

  // Starts as true so that the first pass draws the dialog.
  bool redraw = true;

 private:
  enum TRateEntry { RATE_FROM, RATE_TO, RATE_TEST, RATE_CONVERT, RATE_CANCEL, RATE_ENTRIES };
  static constexpr int kBoxCols = 20, kBoxRows = 7;
  // "From Rate:" fills columns 2 to 11; with one blank column after it, the values start in column
  // 13.
  static constexpr int kValueColumn = 13;
  // With its arrows "Convert" covers x 8 to 79 and "Cancel" 88 to 151, so the border falls just
  // before the second button's arrow.
  static constexpr int kCancelX = 88;  // the button row: Convert left of it, Cancel from it
  // Indexed by TRateEntry. Mouse hits and drawing both use it, so a moved row stays in step; the
  // last two are equal because the buttons share a row.
  static constexpr int kEntryRow[RATE_ENTRIES] = {1, 2, 4, 6, 6};

  int EntryAt(int x, int y) const;

  std::function<void()> drawBehind_;
  int left_ = 0, top_ = 0;
  int from_ = 0;
  int selected_ = 0;
};

// Turns a mouse position into an entry, or -1 outside the box and on blank rows. A point 20 pixels
// below the top is in row 2, "To Rate"; in row 6 x decides, with 87 meaning Convert and 88 Cancel.
int TRateDialog::EntryAt(int x, int y) const {
  int mx = x - left_, my = y - top_;
  if (mx < 0 || mx >= 8 * kBoxCols || my < 0 || my >= 8 * kBoxRows) return -1;
  int row = my / 8;
  if (row == kEntryRow[RATE_CONVERT]) return mx < kCancelX ? RATE_CONVERT : RATE_CANCEL;
  for (int e = RATE_FROM; e <= RATE_TEST; ++e)
    if (kEntryRow[e] == row) return e;
  return -1;
}

TDialogStep TRateDialog::Update() {
  if (ScreenHelpKey(TScreenHelp::RateDialog)) redraw = true;
  // A close request cancels; the screen then asks about the song before the
  // program ends.
  return UpdateDialogRows(
      selected_, RATE_ENTRIES, [&](int x, int y) { return EntryAt(x, y); }, redraw);
}

bool TRateDialog::Apply() {
  auto& s = ImfConverter();
  redraw = true;
  const int valueX = left_ + 8 * kValueColumn;
  switch (selected_) {
    case RATE_FROM:
      if (int rate = AskRate(from_, valueX, top_ + 8 * kEntryRow[RATE_FROM])) from_ = rate;
      return false;
    case RATE_TO:
      if (int rate = AskRate(s.targetRate, valueX, top_ + 8 * kEntryRow[RATE_TO])) s.targetRate = rate;
      return false;
    case RATE_TEST:
      // Heard at the new rate; the current song stays as it is.
      if (!IMF_PlaySong(*s.song->ConvertRate(from_, s.targetRate), s.targetRate, true)) OkBox(kNoPlaybackMessage, true);
      FlushInput();
      return false;
    case RATE_CONVERT: {
      auto converted = s.song->ConvertRate(from_, s.targetRate);
      s.playbackRate = s.targetRate;
      SetImfConverterSong(converted, true);
      return true;
    }
    default:
      return true;
  }
}

void TRateDialog::Draw() const {
  Cls();
  DrawMenuBackdrop();
  if (drawBehind_) drawBehind_();
  DrawFrameBox(left_, top_, kBoxCols, kBoxRows, kWhite, 0);
  const auto& s = ImfConverter();
  const int textX = left_ + 16, valueX = left_ + 8 * kValueColumn;
  DrawFontText("From Rate:", textX, top_ + 8 * kEntryRow[RATE_FROM]);
  DrawFontText(std::to_string(from_), valueX, top_ + 8 * kEntryRow[RATE_FROM]);
  DrawFontText("To Rate:", textX, top_ + 8 * kEntryRow[RATE_TO]);
  DrawFontText(std::to_string(s.targetRate), valueX, top_ + 8 * kEntryRow[RATE_TO]);
  DrawFontText("Test", textX, top_ + 8 * kEntryRow[RATE_TEST]);
  const int buttonY = top_ + 8 * kEntryRow[RATE_CONVERT];
  const struct {
    const char* label;
    int x;
  } buttons[] = {{"Convert", left_ + 8}, {"Cancel", left_ + kCancelX}};
  for (int b = 0; b < 2; ++b) {
    std::string label = buttons[b].label;
    DrawFontText(label, buttons[b].x + 8, buttonY);
    // RATE_CONVERT and RATE_CANCEL must stay neighbours in this order, since b counts from the
    // first to the second.
    if (selected_ == RATE_CONVERT + b) {
      DrawGlyph(GLYPH_ARROW_RIGHT, buttons[b].x, buttonY);
      DrawGlyph(GLYPH_ARROW_LEFT, buttons[b].x + 8 + 8 * static_cast<int>(label.size()), buttonY);
    }
  }
  // The upper three entries have a single arrow on their left; with a button selected it is left
  // out.
  if (selected_ <= RATE_TEST) DrawGlyph(GLYPH_ARROW_RIGHT, left_ + 8, top_ + 8 * kEntryRow[selected_]);
}

void RunRateDialog(const TMenuList& menu) {
  if (!ImfConverter().song) return;  // the menu says so
  TRateDialog dialog([&menu] { DrawMenuList(menu); });
  dialog.Zoom();
  FlushInput();
  for (;;) {
    PollSystem();
    TDialogStep step = dialog.Update();
    if (step == TDialogStep::Cancel) break;
    if (step == TDialogStep::Act && dialog.Apply()) break;
    PresentOrIdle(dialog.redraw, [&] { dialog.Draw(); });
  }
  FlushInput();
}
}  // namespace

TImfConverterState& ImfConverter() {
  static TImfConverterState state;
  return state;
}

void ResetImfConverter() { ImfConverter() = TImfConverterState(); }

void SetImfConverterSong(std::shared_ptr<TAudioMusic> song, bool changed) {
  auto& s = ImfConverter();
  s.song = std::move(song);
  // No song can't be unsaved, so null clears the flag whatever the caller passes.
  s.changed = s.song && changed;
  RebuildInfo();
}

bool ImfConverterSavePrompt() {
  auto& s = ImfConverter();
  if (!s.song || !s.changed) return true;
  int answer = YesNoAbortBox("The Song has been changed.\n\nSave changes before proceeding?", true);
  // 1 is Yes, and the answer is then whether the save worked. 0 is No, and any other value means
  // staying.
  if (answer == 1) return SaveSong();
  return answer == 0;
}

void RunImfConverter() {
  TMenuList menu;
  // The rate entry shows the rate, which its own entry and the conversion change.
  auto onRate = [&menu](void (*action)(const TMenuList&)) {
    return [&menu, action] {
      action(menu);
      menu.entries[kRateEntry] = RateEntryText();
      return TMenuStep::Stay;
    };
  };
  TMenuScreen screen;
  // clang-format off
  screen.entries = {
      {"Load IMF Song", Stays<LoadSong>},
      {"Save IMF Song", [] { SaveSong(); return TMenuStep::Stay; }},
      {"Import MIDI Song", Stays<ImportSong>},
      {"Play Song", Stays<PlaySong>, kNoSongMessage},
      {RateEntryText(), onRate(ChangePlaybackRate)},
      {"Convert Rate", onRate(RunRateDialog), kNoSongMessage},
      {"Back To Main Menu", LeaveMenu},
  };
  // clang-format on
  screen.loaded = [] { return ImfConverter().song != nullptr; };
  screen.mayClose = ImfConverterSavePrompt;
  screen.help = TScreenHelp::ImfConverter;
  screen.afterBox = TMenuStep::Stay;
  menu = CenteredMenuList(MenuTexts(screen), kCols, kRows);
  menu.preview = DrawSongInfo;
  RunMenuScreen(screen, menu);
}
