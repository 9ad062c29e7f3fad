#include "sprite_test_support.h"

#include "base/log.h"
#include "base/report.h"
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

TSpriteTestFolder::TSpriteTestFolder() : folder(WithTrailingSeparator(MakeTempDir())) {
  ResetSpriteState();
  SetLogPath("/dev/null");
  SetLogCapture(true);
  ResetLog();
  auto& hooks = SpriteHooks();
  hooks.gameFolder = [this] { return folder; };
  hooks.openGameFile = [this](const std::string& name) -> std::unique_ptr<TStream> {
    // A loose file wins over the archive, as in a real game folder.
    std::string loose = FindFileNoCase(folder, name);
    if (!loose.empty()) return TFileStream::Open(folder + loose, TFileMode::Read);
    auto it = archive.find(name);
    if (it == archive.end()) return nullptr;
    return std::make_unique<TBytesStream>(it->second);
  };
  TReporter reporter;
  reporter.ask = [this](const std::string& text, bool) {
    // Taken before the push, so each question meets the answer of the same index. With answers
    // {false}, the first box is declined and the second accepted.
    size_t index = questions.size();
    questions.push_back(text);
    return index < answers.size() ? static_cast<bool>(answers[index]) : true;
  };
  reporter.message = [this](const std::string& text, bool) { errors.push_back(text); };
  reporter.progress = [](const std::string&) {};
  SetReporter(std::move(reporter));
}

TSpriteTestFolder::~TSpriteTestFolder() {
  ResetSpriteState();
  ResetReporter();
}

void TSpriteTestFolder::WriteLoose(const std::string& name, const std::vector<uint8_t>& bytes) const {
  WriteFile(folder + name, bytes);
}

std::vector<uint8_t> TSpriteTestFolder::Loose(const std::string& name) const { return ReadFile(folder + name); }

std::string Logged() {
  std::string text = LoggedText();
  std::erase(text, '\r');
  return text;
}
