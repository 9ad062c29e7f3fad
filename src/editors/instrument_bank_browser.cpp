#include "editors/instrument_bank_browser.h"

#include "base/log.h"
#include "base/text_util.h"
#include "editors/audiot_document.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "sound/instrument_bank.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/menu_list.h"
#include "ui/play_sample.h"
#include "ui/screen.h"
#include "ui/screen_help.h"

// Each row ties a label to the member it shows, so text and value can't drift apart. nConn is not
// in the table and is drawn separately by DrawBank.
const TInstrumentLine kInstrumentLine[kInstrumentLines] = {
    {"mChar   : 0x", &TInstrument::mChar},   {"cChar   : 0x", &TInstrument::cChar},
    {"mScale  : 0x", &TInstrument::mScale},  {"cScale  : 0x", &TInstrument::cScale},
    {"mAttack : 0x", &TInstrument::mAttack}, {"cAttack : 0x", &TInstrument::cAttack},
    {"mSus    : 0x", &TInstrument::mSus},    {"cSus    : 0x", &TInstrument::cSus},
    {"mWave   : 0x", &TInstrument::mWave},   {"cWave   : 0x", &TInstrument::cWave},
};

std::string InstrumentLineText(const TInstrument& instrument, int line) {
  const TInstrumentLine& l = kInstrumentLine[line];
  // Reads the member through the table's pointer: a value of 0x21 in the first row gives "mChar
  // : 0x21". The line must lie within the table, as it isn't checked here.
  return l.label + HexDigits(instrument.*l.field, 2);
}

namespace {
// The title over the whole box; under it the list left of a rule and the
// selected instrument's bytes right of it; the help line at the bottom.
constexpr int kCols = 40, kRows = 30, kListRows = 24;
// The 24 list rows starting at row 3 end at row 26, right above the rule in row 27.
constexpr int kTitleRuleRow = 2, kFirstListRow = 3, kRuleColumn = 16, kRuleRow = 27, kHelpRow = 28;
constexpr int kSettingsColumn = 18;

void DrawBank(const TMenuList& menu, const TInstrumentBank& bank) {
  const int left = menu.left, top = menu.top;
  DrawFontText("Select an instrument:", left + 8, top + 8);
  DrawHorizontalRule(left, top + 8 * kTitleRuleRow, kCols);
  DrawHorizontalRule(left, top + 8 * kRuleRow, kCols);
  const int ruleX = left + 8 * kRuleColumn;
  for (int row = kTitleRuleRow + 1; row < kRuleRow; ++row) DrawGlyph(GLYPH_VERTICAL, ruleX, top + 8 * row);
  DrawGlyph(GLYPH_T_DOWN, ruleX, top + 8 * kTitleRuleRow);
  DrawGlyph(GLYPH_T_UP, ruleX, top + 8 * kRuleRow);
  const int x = left + 8 * kSettingsColumn;
  DrawFontText("Voice Settings", x, top + 8 * kFirstListRow);
  // Guards against a selection outside the bank, such as in an empty one; the values are then left
  // out.
  if (menu.selected >= 0 && menu.selected < static_cast<int>(bank.Instruments.size())) {
    const TInstrument& ins = bank.Instruments[static_cast<size_t>(menu.selected)];
    for (int k = 0; k < kInstrumentLines; ++k)
      DrawFontText(InstrumentLineText(ins, k), x, top + 8 * (kFirstListRow + 2 + k));
    DrawFontText("nConn   : 0x" + HexDigits(ins.nConn, 2), x, top + 8 * (kFirstListRow + 2 + kInstrumentLines));
  }
  DrawFontText("SPACE: play sound", left + 8, top + 8 * kHelpRow);
}
}  // namespace

std::optional<TInstrument> BrowseInstrumentBank(const std::string& path, const TAudioAdlib& sound) {
  LogLine("Loading instrument bank.");
  std::unique_ptr<TInstrumentBank> bank = TInstrumentBank::Read(path);
  if (!bank) {
    OkBox("The selected file is not a valid Instrument Bank!", true);
    return std::nullopt;
  }
  LogLine("Instrument bank loaded. Waiting for user to select an instrument.");
  std::vector<std::string> names;
  for (size_t i = 0; i < bank->Instruments.size(); ++i)
    names.push_back(DecDigits(static_cast<int64_t>(i), 3) + ": " + bank->Instruments[i].Name);
  TMenuList menu = CenteredMenuList(std::move(names), kCols, kRows);
  menu.firstRow = kFirstListRow;
  menu.visibleRows = kListRows;
  UsePickerBehaviour(menu);
  menu.hitWidth = 8 * kRuleColumn;
  menu.preview = [&bank](const TMenuList& m) { DrawBank(m, *bank); };

  TAudioSamplePtr preview;
  int previewOf = -1;
  std::optional<TInstrument> chosen;
  OpenMenuList(menu);
  for (;;) {
    PollSystem();
    if (ScreenHelpKey(TScreenHelp::InstrumentBank)) menu.redraw = true;
    const TMenuEvent event = UpdateMenuList(menu);
    if (event == TMenuEvent::Chosen) {
      chosen = bank->Instruments[static_cast<size_t>(menu.selected)];
      break;
    }
    if (event == TMenuEvent::Cancelled || BoxCloseRequested()) break;
    if (KeyHit(KEY_SPACE) > 0) {
      // The sound being edited, as it would sound with this instrument.
      if (previewOf != menu.selected) {
        auto trial = sound.Clone();
        trial->Instrument = bank->Instruments[static_cast<size_t>(menu.selected)];
        preview = RenderAdlibSound(*trial, kEditorImfRate, true);
        previewOf = preview ? menu.selected : -1;
      }
      if (preview) PlaySample(*preview);
      menu.redraw = true;
    }
    PresentMenuScreen(menu);
  }
  FlushInput();
  return chosen;
}
