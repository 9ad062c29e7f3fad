#include "editors/adlib_sound_editor.h"

#include <algorithm>

#include "base/text_util.h"
#include "editors/audiot_document.h"
#include "editors/instrument_bank_browser.h"
#include "editors/tone_editor.h"
#include "sound/sound_chunk.h"
#include "sound/sound_edits.h"
#include "ui/dialogs.h"
#include "ui/play_sample.h"

namespace {

class TAdlibSoundEditor : public TToneEditor {
 public:
  TAdlibSoundEditor(int sound, std::shared_ptr<TAudioAdlib> copy) : TToneEditor(sound), copy_(std::move(copy)) {}

 protected:
  // Items, top to bottom; the instrument's name and the last three bytes
  // are shown only.
  enum {
    // The values are positions in the list that Items builds, so both must change together. Length
    // and priority take 0 and 1, block is 2, the name 3 and the instrument lines start at 4.
    ITEM_BLOCK = 2,
    ITEM_NAME,
    ITEM_FIRST_LINE,
    ITEM_CONNECTION = ITEM_FIRST_LINE + kInstrumentLines,
    ITEM_VOICE,
    ITEM_MODE,
    ITEM_IMPORT,
    ITEM_EXPORT,
    ITEM_COPY_PC,
    ITEM_LOAD_INSTRUMENT,
    ITEM_SAVE_INSTRUMENT,
    ITEM_RANDOM
  };

  // The name's room left of the graph's rule, after "Instr.: ".
  static constexpr int kNameColumns = kRuleColumn - 2 - 8;

  std::string Title() const override { return "Edit AdLib Sound"; }
  std::vector<std::string> Items() const override {
    const TInstrument& ins = copy_->Instrument;
    std::vector<std::string> items = {
        "Length  : " + std::to_string(copy_->length), "Priority: " + std::to_string(copy_->priority),
        "Block   : " + std::to_string(copy_->block), "Instr.: " + FitText(ins.Name, kNameColumns)};
    for (int k = 0; k < kInstrumentLines; ++k) items.push_back(InstrumentLineText(ins, k));
    items.insert(items.end(), {"  nConn : 0x" + HexDigits(ins.nConn, 2), "  voice : 0x" + HexDigits(ins.voice, 2),
                               "  mode  : 0x" + HexDigits(ins.mode, 2), "Import Sound", "Export Sound", "Copy From PC",
                               "Load Instrument", "Save Instrument", "Random Instrmt."});
    return items;
  }
  std::vector<uint8_t>& Tones() override { return copy_->data; }
  int Length() const override { return copy_->length; }
  void SetLength(int64_t length) override { SetSoundLength(*copy_, length); }
  uint16_t& Priority() override { return copy_->priority; }
  // A byte v is a bar of v + 1 pixels from the bottom.
  int BarTop(uint8_t value) const override { return kGraphHeight - 1 - value; }
  uint8_t ValueAtRow(int row) const override { return static_cast<uint8_t>(std::clamp(255 - row, 0, 255)); }
  uint8_t StepUp(uint8_t value) const override { return AdlibNoteUp(value); }
  uint8_t StepDown(uint8_t value) const override { return AdlibNoteDown(value); }
  std::string SaveQuestion() const override { return "Save the changes to the AdLib Sound?"; }

  // Must follow each change to copy_; without it Play would repeat the sound as it was before the
  // edit.
  void Changed() override {
    TToneEditor::Changed();
    preview_ = nullptr;
  }

  // A sound's AdLib chunk lies NumSounds after its number: with 100 sounds, sound 5 is chunk 105.
  // The archive must be loaded, which EditAdlibSound checks before it makes an editor.
  int Chunk() const { return AudioTEditor().archive->NumSounds + sound_; }

  void Play() override {
    if (!preview_) {
      preview_ = RenderAdlibSound(*copy_, kEditorImfRate, true);
      // Unchanged, the preview is the sound's own: the list may play it too.
      if (preview_ && !changed_) StoreSoundSample(Chunk(), preview_);
    }
    if (preview_) PlaySample(*preview_);
  }

  // preview_ is null when the sound was not played since its last change.
  void Store() override { StoreSoundEdit(Chunk(), copy_, preview_); }

  void Activate(int item) override {
    // The instrument lines are tested as a range because one function edits them all, picking the
    // field by the item's distance from the first line.
    if (item >= ITEM_FIRST_LINE && item < ITEM_CONNECTION) {
      EditLine(item);
      return;
    }
    switch (item) {
      case ITEM_BLOCK:
        EditBlock();
        break;
      case ITEM_IMPORT:
        Import();
        break;
      case ITEM_EXPORT: {
        std::string path = AskFile("Export AdLib Sound Chunk...", "AdLib Sounds:ADL", true, "");
        // An empty path means that no file was chosen, which is not reported as a failure.
        if (!path.empty() && !ExportSoundChunk(copy_.get(), path)) WriteFailed(path);
        break;
      }
      case ITEM_COPY_PC: {
        const auto& archive = AudioTEditor().archive;
        if (const TAudioPCSpeaker* pc = archive ? archive->PCSpeakerSound(sound_) : nullptr) {
          // The PC sound supplies the notes; instrument and block are carried over from the
          // present copy. The new sound is complete before copy_ lets go of the old one, so
          // reading from the old one in the arguments works. Without a PC chunk nothing changes.
          copy_ = PCSpeakerToAdlib(*pc, copy_->Instrument, copy_->block);
          Changed();
        }
        break;
      }
      case ITEM_LOAD_INSTRUMENT:
        LoadInstrument();
        break;
      case ITEM_SAVE_INSTRUMENT: {
        std::string path = AskFile("Save AdLib Instrument...", "SoundBlaster Instrument Files:SBI", true, "");
        if (!path.empty() && !copy_->Instrument.WriteSBI(path)) WriteFailed(path);
        break;
      }
      case ITEM_RANDOM:
        RandomizeInstrument(copy_->Instrument);
        Changed();
        break;
      default:  // the lines shown only
        break;
    }
  }

 private:
  void EditBlock() {
    std::string text = std::to_string(copy_->block);
    if (!InputAfterLabel(ITEM_BLOCK, 10, 1, text)) return;
    const auto typed = NumberInRange(text, "Block", 0, 7);
    if (!typed) return;
    const auto block = static_cast<uint8_t>(*typed);
    if (block == copy_->block) return;
    copy_->block = block;
    Changed();
  }

  void EditLine(int item) {
    // Each line names its byte by a pointer to member, so field refers straight into the copy's
    // instrument and one function serves all lines.
    const TInstrumentLine& line = kInstrumentLine[item - ITEM_FIRST_LINE];
    uint8_t& field = copy_->Instrument.*line.field;
    std::string text = HexDigits(field, 2);
    if (!InputAfterLabel(item, 12, 2, text)) return;
    // The dollar sign makes ParseInteger read the text as hexadecimal: "1F" becomes $1F, which is
    // 31. The mask keeps the low byte.
    const auto value = static_cast<uint8_t>(ParseInteger("$" + Trim(text)) & 0xFF);
    if (value == field) return;
    field = value;
    // The old name no longer fits the altered bytes.
    copy_->Instrument.Name = "Custom";
    Changed();
  }

  // An AdLib file replaces the whole copy, instrument included. A PC file is converted after a
  // question and takes over the present instrument and block. A failed import gives a null entry,
  // for which both casts give null, so it ends in the error box.
  void Import() {
    std::string path = AskFile("Import AdLib Sound Chunk...", "AdLib Sounds:ADL;PC Sounds:PC", false, "");
    if (path.empty()) return;
    TAudioEntryPtr entry = AU_ImportSoundChunk(path);
    if (auto adlib = std::dynamic_pointer_cast<TAudioAdlib>(entry)) {
      copy_ = adlib;
      Changed();
    } else if (auto pc = std::dynamic_pointer_cast<TAudioPCSpeaker>(entry)) {
      if (YesNoBox("The imported sound is a PC sound chunk.\n\nDo you wish to convert it into an AdLib Sound?",
                   false)) {
        copy_ = PCSpeakerToAdlib(*pc, copy_->Instrument, copy_->block);
        Changed();
      }
    } else {
      OkBox("ERROR: Could not import sound chunk.", true);
    }
  }

  void LoadInstrument() {
    std::string path = AskFile("Load AdLib Instrument...", "Instrument Files:SBI,IBK", false, "");
    if (path.empty()) return;
    // The file is tried as a single instrument first; if that fails it is opened as a bank to pick
    // from. Picking none leaves the copy as it was.
    if (auto sbi = TInstrument::ReadSBI(path)) {
      copy_->Instrument = *sbi;
      Changed();
    } else if (auto picked = BrowseInstrumentBank(path, *copy_)) {
      copy_->Instrument = *picked;
      Changed();
    }
  }

  std::shared_ptr<TAudioAdlib> copy_;
  // Null means that the present state of copy_ has not been rendered.
  TAudioSamplePtr preview_;
};

}  // namespace

void EditAdlibSound(int sound) {
  const auto& archive = AudioTEditor().archive;
  const TAudioAdlib* adlib = archive ? archive->AdlibSound(sound) : nullptr;
  if (!adlib) return;
  // The editor gets a clone, so abandoning the edit leaves the archive's sound untouched.
  TAdlibSoundEditor editor(sound, adlib->Clone());
  editor.Run();
}
