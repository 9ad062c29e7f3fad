#include "editors/tone_editor.h"

#include <algorithm>

#include "base/text_util.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "sound/sound_edits.h"
#include "ui/dialogs.h"
#include "ui/frame_loop.h"
#include "ui/screen.h"
#include "ui/screen_help.h"

namespace {
constexpr uint32_t kInputColour = 0x000080;
constexpr int kRepeatDelay = 20, kRepeatRate = 4;
}  // namespace

TToneEditor::TToneEditor(int sound) : sound_(sound), items_(CenteredMenuList({}, kCols, kRows)) {
  items_.firstRow = 3;
  // Ends the rows at the rule, 8 * 18 = 144 pixels from the left, so that the graph beside them
  // does not count as part of an item.
  items_.hitWidth = 8 * kRuleColumn;
}

void TToneEditor::WriteFailed(const std::string& path) { OkBox("ERROR: Could not write to\n" + path, true); }

bool TToneEditor::InputAfterLabel(int item, int labelLength, int maxLength, std::string& text) {
  const int x = items_.left + 8 * (items_.textColumn + labelLength);
  const int y = items_.top + 8 * (items_.firstRow + item);
  SetColorRGB(kWhite);
  return TextInput(text, x, y, maxLength, kInputColour);
}

void TToneEditor::EditLength() {
  std::string text = std::to_string(Length());
  if (!InputAfterLabel(ITEM_LENGTH, 10, 3, text)) return;
  const auto typed = NumberInRange(text, "Length", 1, kMaxSoundLength);
  if (!typed) return;
  const int64_t length = *typed;
  if (length > Length() &&
      !YesNoBox("Duke Nukem II cannot handle sound effects that\nare longer than the original sound "
                "effects.\n\nDo you wish to change the length anyway?",
                true))
    return;
  SetLength(length);
  selected_ = std::min(selected_, Length() - 1);
  Changed();
}

void TToneEditor::EditPriority() {
  std::string text = std::to_string(Priority());
  if (!InputAfterLabel(ITEM_PRIORITY, 10, 2, text)) return;
  const auto typed = NumberInRange(text, "Priority", 0, 99);
  if (!typed) return;
  const auto priority = static_cast<uint16_t>(*typed);
  if (priority == Priority()) return;
  Priority() = priority;
  Changed();
}

void TToneEditor::ActivateItem(int item) {
  if (item == ITEM_LENGTH)
    EditLength();
  else if (item == ITEM_PRIORITY)
    EditPriority();
  else
    Activate(item);
  // The inner max keeps the upper bound at 0 for an empty sound; std::clamp must not get an upper
  // bound below the lower one.
  selected_ = std::clamp(selected_, 0, std::max(0, Length() - 1));
  FlushInput();
  redraw_ = true;
}

int TToneEditor::ByteAt(int x, int y) {
  const int graphLeft = items_.left + kGraphX;
  // One column per byte leaves room for 8 * 68 - 152 = 392 bytes; later ones cannot be reached
  // with the mouse.
  const int shown = std::min(Length(), 8 * kCols - kGraphX);
  if (x < graphLeft || x >= graphLeft + shown || y < items_.top || y >= items_.top + kGraphHeight) return -1;
  return x - graphLeft;
}

void TToneEditor::SetByte(int index, uint8_t value) {
  std::vector<uint8_t>& tones = Tones();
  // Writing the value a byte already has is no edit, so holding the button still does not mark the
  // sound as changed.
  if (index < 0 || index >= static_cast<int>(tones.size()) || tones[static_cast<size_t>(index)] == value) return;
  tones[static_cast<size_t>(index)] = value;
  Changed();
}

void TToneEditor::MoveSelection(int by, bool copyValue) {
  const int moved = std::clamp(selected_ + by, 0, std::max(0, Length() - 1));
  if (moved == selected_) return;
  // Copies from the old position, so it comes before selected_ moves: with bytes 5, 9 and the
  // first selected, Shift+Right leaves 5, 5.
  if (copyValue) SetByte(moved, Tones()[static_cast<size_t>(selected_)]);
  selected_ = moved;
}

bool TToneEditor::Finish() {
  if (!changed_) return true;
  const int answer = YesNoAbortBox(SaveQuestion(), true);
  if (answer == 1) Store();
  redraw_ = true;
  // Only an abort (-1) keeps the editor open; No leaves without calling Store.
  return answer != -1;
}

void TToneEditor::Draw() {
  Cls();
  DrawMenuBackdrop();
  // Works on a copy, so hiding the menu cursor in graph mode does not lose the item selected in
  // items_.
  TMenuList shown = items_;
  shown.entries = Items();              // an item may have changed them since the pass began
  if (graphMode_) shown.selected = -1;  // one cursor at a time: the red byte
  DrawMenuList(shown);
  const int left = items_.left, top = items_.top;
  DrawFontText(Title(), left + 8, top + 8);
  DrawVerticalRule(left + 8 * kRuleColumn, top, kRows);
  const std::vector<uint8_t>& tones = Tones();
  const int count = std::min({Length(), static_cast<int>(tones.size()), 8 * kCols - kGraphX});
  for (int i = 0; i < count; ++i) {
    const uint8_t v = tones[static_cast<size_t>(i)];
    SetColorRGB(graphMode_ && i == selected_ ? kSelectedColour : v == 0 ? kSilenceColour : kWhite);
    const int barTop = BarTop(v);
    // The height is what remains below barTop, so every bar stands on the bottom edge of the box.
    DrawRect(static_cast<float>(left + kGraphX + i), static_cast<float>(top + barTop), 1,
             static_cast<float>(kGraphHeight - barTop));
  }
  SetColorRGB(kWhite);
  if (selected_ < static_cast<int>(tones.size()))
    DrawFontText("data[" + std::to_string(selected_) + "]=" + std::to_string(tones[static_cast<size_t>(selected_)]),
                 left + 8, top + 8 * kStatusRow);
}

void TToneEditor::Run() {
  ZoomBox(items_.left, items_.top, kCols, kRows, kWhite, 0);
  FlushInput();
  redraw_ = true;
  for (;;) {
    PollSystem();
    items_.entries = Items();
    const int mx = MouseX(), my = MouseY();
    // The screen layer's, which a text input keeps in step while it is open.
    const bool moved = MouseMoved();
    bool leave = false;

    // The graph takes the pointer in both modes; its clicks are its own.
    const int byte = ByteAt(mx, my);
    if (byte >= 0) {
      const bool press = MouseHit(MOUSE_LEFT) > 0 || MouseDown(MOUSE_LEFT);
      if (moved || press) {
        graphMode_ = true;
        selected_ = byte;
        redraw_ = true;
      }
      if (press) SetByte(byte, ValueAtRow(my - items_.top));
    }
    if (ScreenHelpKey(TScreenHelp::SoundEditor)) redraw_ = true;
    if (KeyHit(KEY_TAB) > 0) {
      graphMode_ = !graphMode_;
      redraw_ = true;
    }

    if (graphMode_) {
      const bool shift = KeyDown(KEY_LSHIFT) || KeyDown(KEY_RSHIFT);
      if (KeyRepeat(KEY_LEFT, kRepeatDelay, kRepeatRate)) MoveSelection(-1, shift), redraw_ = true;
      if (KeyRepeat(KEY_RIGHT, kRepeatDelay, kRepeatRate)) MoveSelection(1, shift), redraw_ = true;
      if (KeyRepeat(KEY_UP, kRepeatDelay, kRepeatRate) && selected_ < static_cast<int>(Tones().size()))
        SetByte(selected_, StepUp(Tones()[static_cast<size_t>(selected_)])), redraw_ = true;
      if (KeyRepeat(KEY_DOWN, kRepeatDelay, kRepeatRate) && selected_ < static_cast<int>(Tones().size()))
        SetByte(selected_, StepDown(Tones()[static_cast<size_t>(selected_)])), redraw_ = true;
      if (AltEnterToggled(KeyHit(KEY_RETURN) > 0)) redraw_ = true;
      const int row = MenuListRowAt(items_, mx, my);
      const bool click = byte < 0 && MouseHit(MOUSE_LEFT) > 0;
      if (row >= 0 && (moved || click)) {
        graphMode_ = false;
        items_.selected = row;
        redraw_ = true;
        if (click) ActivateItem(row);
      }
      if (KeyHit(KEY_ESCAPE) > 0) leave = true;
    } else {
      const TMenuEvent event = UpdateMenuList(items_, moved);
      if (items_.redraw) redraw_ = true, items_.redraw = false;
      if (event == TMenuEvent::Chosen) ActivateItem(items_.selected);
      if (event == TMenuEvent::Cancelled) leave = true;
    }
    if (KeyHit(KEY_SPACE) > 0) {
      Play();
      redraw_ = true;
    }
    if (leave && Finish()) break;
    if (TakeCloseRequest(TCloseTo::Owner, [this] { return Finish(); }) == TCloseAnswer::Allowed) break;
    PresentOrIdle(redraw_, [this] { Draw(); });
  }
  FlushInput();
}
