#include "sprite_test_support.h"

#include <algorithm>

#include "base/log.h"
#include "base/report.h"
#include "gamedata/cmp_writer.h"
#include "gamedata/game_files.h"
#include "platform/files.h"
#include "support/test_support.h"

std::vector<uint8_t> MakeActorInfo(const std::vector<std::vector<TTestFrame>>& sprites,
                                   const std::vector<int>& drawIndices) {
  TBytesStream out;
  const size_t n = sprites.size();
  std::vector<uint16_t> starts;
  // Offsets count 16-bit words. The header is n words long, so sprite 0 starts at word n, and the
  // count written first doubles as its offset; that is why the offsets written after it begin with
  // sprite 1. With 30 sprites and two frames in sprite 0, sprite 1 starts at 30 + 2 + 2 x 8 = 48.
  size_t word = n;
  for (const auto& frames : sprites) {
    starts.push_back(static_cast<uint16_t>(word));
    word += 2 + 8 * frames.size();
  }
  out.WriteShort(static_cast<uint16_t>(n));
  for (size_t i = 1; i < n; ++i) out.WriteShort(starts[i]);
  for (size_t i = 0; i < n; ++i) {
    out.WriteShort(static_cast<uint16_t>(sprites[i].size()));
    out.WriteShort(static_cast<uint16_t>(i < drawIndices.size() ? drawIndices[i] : static_cast<int>(100 + i)));
    for (const auto& f : sprites[i]) {
      out.WriteShort(static_cast<uint16_t>(f.offX));
      out.WriteShort(static_cast<uint16_t>(f.offY));
      out.WriteShort(static_cast<uint16_t>(f.height));
      out.WriteShort(static_cast<uint16_t>(f.width));
      out.WriteInt(f.offset);
      out.WriteInt(static_cast<uint32_t>(f.something));
    }
  }
  return out.Bytes();
}

void TTestArchive::TSlot::operator=(std::vector<uint8_t> bytes) const {
  archive.files_[name] = std::move(bytes);
  archive.Write();
}

void TTestArchive::erase(const std::string& name) {
  files_.erase(name);
  Write();
}

void TTestArchive::Write() const {
  std::vector<TCmpFile> files;
  for (const auto& [name, bytes] : files_) files.push_back({name, bytes});
  SaveCmpArchive(folder_ + "NUKEM2.CMP", files);
  SetGameFolder(folder_, "NUKEM2.CMP");
}

TSpriteTestFolder::TSpriteTestFolder() : folder(WithTrailingSeparator(MakeTempDir())), archive(folder) {
  ResetSpriteState();
  SetLogPath("/dev/null");
  SetLogCapture(true);
  ResetLog();
  SetGameFolder(folder, "NUKEM2.CMP");
  TReporter reporter;
  reporter.ask = [this](const std::string& text, bool) {
    size_t index = questions.size();
    questions.push_back(text);
    return index < answers.size() ? static_cast<bool>(answers[index]) : true;
  };
  reporter.message = [this](const std::string& text, bool error) { (error ? errors : notices).push_back(text); };
  reporter.progress = [](const std::string&) {};
  SetReporter(std::move(reporter));
}

TSpriteTestFolder::~TSpriteTestFolder() {
  ResetSpriteState();
  ResetGameFileAccess();
  ResetReporter();
}

void TSpriteTestFolder::MoveTo(const std::string& gameFolder) {
  folder = gameFolder;
  SetGameFolder(folder, "NUKEM2.CMP");
}

void TSpriteTestFolder::WriteLoose(const std::string& name, const std::vector<uint8_t>& bytes) const {
  WriteFile(folder + name, bytes);
}

std::vector<uint8_t> TSpriteTestFolder::Loose(const std::string& name) const { return ReadFile(folder + name); }

std::vector<std::string> TSpriteTestFolder::LooseFiles() const {
  std::vector<std::string> names = ListFolder(folder);
  std::erase(names, std::string("NUKEM2.CMP"));
  std::sort(names.begin(), names.end());
  return names;
}

std::string Logged() {
  std::string text = LoggedText();
  std::erase(text, '\r');
  return text;
}
