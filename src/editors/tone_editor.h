// The frame the PC-speaker and AdLib sound editors share: a box of 68 x 32
// cells with the items left of a rule and the tone bytes as a bar graph
// right of it, one pixel column per byte. Tab switches between the items
// and graph mode; the mouse over the graph selects bytes and, held, sets
// them; Length and Priority are edited here, the rest by each editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/menu_list.h"

class TToneEditor {
 public:
  static constexpr int kCols = 68, kRows = 32;
  static constexpr int kRuleColumn = 18;
  static constexpr int kGraphX = 152;       // pixels from the box's left
  static constexpr int kGraphHeight = 256;  // the whole box
  static constexpr int kStatusRow = 30;
  static constexpr uint32_t kSilenceColour = 0x7777FF, kSelectedColour = 0xFF0000;

  virtual ~TToneEditor() = default;
  // Until Escape or a close request ends it (a close request is passed on
  // to the sound list).
  void Run();

 protected:
  enum { ITEM_LENGTH = 0, ITEM_PRIORITY = 1 };

  explicit TToneEditor(int sound);

  virtual std::string Title() const = 0;
  virtual std::vector<std::string> Items() const = 0;
  virtual std::vector<uint8_t>& Tones() = 0;
  virtual int Length() const = 0;
  virtual void SetLength(int64_t length) = 0;
  virtual uint16_t& Priority() = 0;
  // Items after Length and Priority.
  virtual void Activate(int item) = 0;
  // Rows below the graph's top where a value's bar starts, and the value a
  // held click sets at a row.
  virtual int BarTop(uint8_t value) const = 0;
  virtual uint8_t ValueAtRow(int row) const = 0;
  virtual uint8_t StepUp(uint8_t value) const = 0;
  virtual uint8_t StepDown(uint8_t value) const = 0;
  virtual void Play() = 0;
  virtual std::string SaveQuestion() const = 0;
  // Yes to the save question: the copy goes into the archive.
  virtual void Store() = 0;
  // Every edit passes here; the AdLib editor also drops its preview.
  virtual void Changed() { changed_ = true; }

  // A one-line input over the value of an item: the item's text up to
  // labelLength stays, the value is typed after it. False on Escape.
  bool InputAfterLabel(int item, int labelLength, int maxLength, std::string& text);
  // The error box of a chunk or instrument that could not be written.
  static void WriteFailed(const std::string& path);

  int sound_;  // 0 .. NumSounds - 1
  bool changed_ = false;
  TMenuList items_;

 private:
  void EditLength();
  void EditPriority();
  void ActivateItem(int item);
  // The byte under the pointer, or -1.
  int ByteAt(int x, int y);
  void SetByte(int index, uint8_t value);
  void MoveSelection(int by, bool copyValue);
  // True when the editor may end (nothing changed, Yes or No).
  bool Finish();
  void Draw();

  int selected_ = 0;  // the graph's byte
  bool graphMode_ = false;
  bool redraw_ = true;
};
