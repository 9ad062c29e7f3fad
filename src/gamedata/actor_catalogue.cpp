#include "gamedata/actor_catalogue.h"

#include <algorithm>

#include "base/log.h"
#include "base/text_util.h"
#include "platform/files.h"
#include "platform/resources.h"

namespace {
// The decimal number before the first blank; false when it is not one.
bool ParseTypeNumber(const std::string& text, int64_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    // Masking at every digit also keeps a long number from overflowing: 65539 ends as 3.
    v = (v * 10 + (c - '0')) & 0xFFFF;  // only the low 16 bits are kept anyway
  }
  // A negative number wraps, so -1 becomes 65535 and then fails the caller's range check.
  value = negative ? (-v) & 0xFFFF : v;
  return true;
}
}  // namespace

TActorCatalogue& ActorCatalogue() {
  static TActorCatalogue catalogue;
  return catalogue;
}

void ResetActorCatalogue() { ActorCatalogue() = TActorCatalogue(); }

void LoadActorCatalogueFrom(TStream* source) {
  TActorCatalogue& cat = ActorCatalogue();
  cat = TActorCatalogue();
  // Set even when there is no source, so the accessors do not try to load again.
  cat.loaded = true;
  cat.palette.assign(kMaxActorPalette, kNoActor);
  cat.names.assign(kActorTypeCount, "");
  cat.count = 1;

  if (source) {
    LogLine("reading actor names from actors.txt...");
    while (cat.count < kMaxActorPalette && !source->Eof()) {
      int64_t before = source->Pos();
      std::string line = source->ReadLine();
      if (source->Pos() == before) break;  // a stream that stops delivering ends the catalogue
      std::string spaced;
      spaced.reserve(line.size());
      for (char c : line) {
        if (c == '\t')
          spaced += "  ";
        else
          spaced += c;
      }
      spaced = Trim(spaced);
      size_t blank = spaced.find(' ');
      // Skips empty lines and lines of a single word without a warning.
      if (blank == std::string::npos) continue;
      std::string numberText = spaced.substr(0, blank);
      std::string name = Trim(spaced.substr(blank + 1));
      int64_t type = 0;
      // A line that names no type, or one beyond the icon range, has no
      // slot to go into; it is left out of the palette as well.
      if (!ParseTypeNumber(numberText, type)) {
        LogLine("  WARNING: no actor type number in line \"" + spaced + "\", line skipped");
        continue;
      }
      if (type >= kActorTypeCount) {
        LogLine("  WARNING: ActorType " + std::to_string(type) + " is out of range, line skipped");
        continue;
      }
      LogText("  ActorType=" + DecDigits(type, 3));
      LogLine("; ActorName=" + name);
      // A type listed twice gets two palette entries, but the name of its later line replaces the
      // earlier one.
      cat.palette[static_cast<size_t>(cat.count)] = static_cast<uint16_t>(type);
      cat.names[static_cast<size_t>(type)] = name;
      ++cat.count;
    }
    LogLine("number of available actor types (including non-actor value): " + std::to_string(cat.count));
  } else {
    // Slot 0 stays the no-actor entry, so type t lands in slot t + 1.
    for (int t = 0; t < kActorTypeCount; ++t) cat.palette[static_cast<size_t>(t + 1)] = static_cast<uint16_t>(t);
    cat.count = kActorTypeCount + 1;
  }
  // Rounds up to whole rows: 41 entries give 80 / 40 * 40 = 80. The result never exceeds the 320
  // slots filled with kNoActor above, so the resize only cuts and the padding is already right.
  int length = (cat.count + kActorPaletteRow - 1) / kActorPaletteRow * kActorPaletteRow;
  cat.palette.resize(static_cast<size_t>(length));
  LogLine("");
}

void LoadActorCatalogue() {
  std::unique_ptr<TStream> source;
  if (FileType("actors.txt") == TFileType::File) source = TFileStream::Open("actors.txt", TFileMode::Read);
  // Also reached when the file exists but could not be opened.
  if (!source) source = OpenResource("actors.txt");
  LoadActorCatalogueFrom(source.get());
  if (source) source->Close();
}

namespace {
const TActorCatalogue& Loaded() {
  if (!ActorCatalogue().loaded) LoadActorCatalogue();
  return ActorCatalogue();
}
}  // namespace

const std::vector<uint16_t>& ActorPalette() { return Loaded().palette; }

uint16_t ActorPaletteEntry(int index) {
  const auto& palette = Loaded().palette;
  if (index < 0 || index >= static_cast<int>(palette.size())) return kNoActor;
  return palette[static_cast<size_t>(index)];
}

std::string ActorName(int type) {
  if (type < 0 || type >= kActorTypeCount) return "";
  return Loaded().names[static_cast<size_t>(type)];
}

std::string ActorCategory(int type) {
  std::string name = ActorName(type);
  // Without a blank, find returns npos and the whole name is the category.
  return name.substr(0, name.find(' '));
}

bool ActorMatchesFilter(uint16_t type, const std::string& text) {
  if (text.empty()) return true;
  if (type >= kActorTypeCount) return false;
  if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::to_string(type).starts_with(text);
  return LowerCase(ActorName(type)).find(LowerCase(text)) != std::string::npos;
}

std::vector<uint16_t> FilterActorPalette(const std::string& text) {
  const auto& palette = ActorPalette();
  if (text.empty()) return palette;
  std::vector<uint16_t> shown;
  shown.reserve(palette.size());
  shown.push_back(kNoActor);
  for (size_t e = 1; e < palette.size(); ++e)
    if (palette[e] != kNoActor && ActorMatchesFilter(palette[e], text)) shown.push_back(palette[e]);
  shown.resize(palette.size(), kNoActor);
  return shown;
}
