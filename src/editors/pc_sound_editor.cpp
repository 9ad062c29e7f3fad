#include "editors/pc_sound_editor.h"

#include "editors/audiot_document.h"
#include "editors/tone_editor.h"
#include "sound/sound_chunk.h"
#include "sound/sound_edits.h"
#include "ui/dialogs.h"
#include "ui/play_sample.h"

namespace {

class TPCSoundEditor : public TToneEditor {
 public:
  TPCSoundEditor(int sound, std::shared_ptr<TAudioPCSpeaker> copy) : TToneEditor(sound), copy_(std::move(copy)) {}

 protected:
  // Starts at 2 because rows 0 and 1 of Items() are the length and the priority; the order must
  // match that list.
  enum { ITEM_IMPORT = 2, ITEM_EXPORT, ITEM_COPY_ADLIB };

  std::string Title() const override { return "Edit PC Sound"; }
  std::vector<std::string> Items() const override {
    return {"Length  : " + std::to_string(copy_->length), "Priority: " + std::to_string(copy_->priority),
            "Import Sound", "Export Sound", "Copy From AdLib"};
  }
  std::vector<uint8_t>& Tones() override { return copy_->data; }
  int Length() const override { return copy_->length; }
  void SetLength(int64_t length) override { SetSoundLength(*copy_, length); }
  uint16_t& Priority() override { return copy_->priority; }
  // Byte 1 (the highest tone) is the tallest bar, 0 a line at the bottom.
  int BarTop(uint8_t value) const override { return (value - 1) & 255; }
  uint8_t ValueAtRow(int row) const override { return static_cast<uint8_t>((row + 1) & 255); }
  uint8_t StepUp(uint8_t value) const override { return PCToneUp(value); }
  uint8_t StepDown(uint8_t value) const override { return PCToneDown(value); }
  std::string SaveQuestion() const override { return "Save the changes to the PC Sound?"; }

  void Play() override {
    if (TAudioSamplePtr sample = copy_->ToAudioSample(kSynthesisHertz)) PlaySample(*sample);
  }

  void Store() override { StoreSoundEdit(sound_, copy_, nullptr); }

  void Activate(int item) override {
    switch (item) {
      case ITEM_IMPORT:
        Import();
        break;
      case ITEM_EXPORT: {
        std::string path = AskFile("Export PC Sound Chunk...", "PC Sounds:PC", true, "");
        if (!path.empty() && !ExportSoundChunk(copy_.get(), path)) WriteFailed(path);
        break;
      }
      case ITEM_COPY_ADLIB: {
        const auto& archive = AudioTEditor().archive;
        // Without an archive or an AdLib version of this sound the item does nothing.
        if (const TAudioAdlib* adlib = archive ? archive->AdlibSound(sound_) : nullptr) {
          copy_ = AdlibToPCSpeaker(*adlib);
          Changed();
        }
        break;
      }
      default:
        break;
    }
  }

 private:
  void Import() {
    std::string path = AskFile("Import PC Sound Chunk...", "PC Sounds:PC;AdLib Sounds:ADL", false, "");
    if (path.empty()) return;
    TAudioEntryPtr entry = AU_ImportSoundChunk(path);
    // A null entry fails both casts and ends in the error box, like a chunk of another type. A PC
    // sound replaces the copy without a question.
    if (auto pc = std::dynamic_pointer_cast<TAudioPCSpeaker>(entry)) {
      copy_ = pc;
      Changed();
    } else if (auto adlib = std::dynamic_pointer_cast<TAudioAdlib>(entry)) {
      if (YesNoBox("The imported sound is an AdLib sound chunk.\n\nDo you wish to convert it into a PC Sound?",
                   false)) {
        copy_ = AdlibToPCSpeaker(*adlib);
        Changed();
      }
    } else {
      OkBox("ERROR: Could not import sound chunk.", true);
    }
  }

  std::shared_ptr<TAudioPCSpeaker> copy_;
};

}  // namespace

void EditPCSound(int sound) {
  const auto& archive = AudioTEditor().archive;
  const TAudioPCSpeaker* pc = archive ? archive->PCSpeakerSound(sound) : nullptr;
  if (!pc) return;
  TPCSoundEditor editor(sound, pc->Clone());
  editor.Run();
}
