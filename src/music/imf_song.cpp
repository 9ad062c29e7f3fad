#include "music/imf_song.h"

#include <algorithm>
#include <climits>
#include <ostream>
#include <sstream>

#include "base/console.h"
#include "base/text_util.h"
#include "music/imf_creator.h"
#include "platform/files.h"

namespace {

// Trusts neither length nor data alone: the smaller one counts, and a partial command at the end
// is ignored. A length of 10 with 8 bytes of data gives 2 commands.
int CommandCount(const TAudioMusic& song) {
  int64_t bytes = std::clamp<int64_t>(song.length, 0, static_cast<int64_t>(song.data.size()));
  return static_cast<int>(bytes / 4);
}

// The low byte comes first: 0x2C, 0x01 is 300 ticks. The index must be below CommandCount.
int Delay(const std::vector<uint8_t>& data, int index) {
  size_t p = static_cast<size_t>(index) * 4;
  return data[p + 2] | (data[p + 3] << 8);
}

// Tells whether a song may write this register. The caller keeps registerZeroCount for the whole
// song, so the fourth write to register 0 makes the song invalid.
bool RegisterPasses(int reg, int& registerZeroCount) {
  if (reg < 0x20) {
    if (reg == 0) return ++registerZeroCount <= 3;
    return reg == 1 || reg == 2 || reg == 3 || reg == 4 || reg == 8;
  }
  // The top three bits pick the register group and the low five the operator. Operator offsets
  // come in three blocks of six with gaps between them, so 0x35 (offset 21) passes and 0x36
  // (offset 22) does not.
  int group = reg & 0xE0;
  if (group == 0x20 || group == 0x40 || group == 0x60 || group == 0x80 || group == 0xE0) {
    int op = reg & 0x1F;
    return op <= 5 || (op >= 8 && op <= 13) || (op >= 16 && op <= 21);
  }
  // 0xA0..0xDF: channel registers
  int high = reg >> 4, low = reg & 0x0F;
  // Nine channels give the low digits 0 to 8. 0xBD is the one register outside that pattern that
  // passes here, and 0xD0 to 0xDF always fail.
  return ((high == 0xA || high == 0xB || high == 0xC) && low <= 8) || reg == 0xBD;
}

}  // namespace

bool IMF_CheckCommands(TStream& stream, int64_t n) {
  int registerZeroCount = 0;
  // Dividing what remains, instead of multiplying n by 4, keeps a huge n from overflowing.
  if (n < 0 || n > stream.Remaining() / 4) return false;
  for (int64_t k = 0; k < n; ++k) {
    uint8_t command[4];
    if (!stream.ReadBytes(command, 4)) return false;
    if (!RegisterPasses(command[0], registerZeroCount)) return false;
  }
  return true;
}

// The whole stream must be commands. An empty stream passes, as it holds no bad command.
bool IMF_IsValidFile(TStream& stream) {
  int64_t size = stream.Size();
  if (size % 4 != 0) return false;
  stream.Seek(0);
  return IMF_CheckCommands(stream, size / 4);
}

bool IMF_IsValidFile(const std::string& path) {
  auto stream = TFileStream::Open(path, TFileMode::Read);
  if (!stream) return false;
  bool ok = IMF_IsValidFile(*stream);
  stream->Close();
  return ok;
}

bool IMF_IsValidChunkFile(TStream& stream) {
  // Sizes are checked before reading, so the test never marks the caller's
  // stream as failed and an earlier failure does not sway it.
  stream.Seek(0);
  if (stream.Remaining() < 2) return false;
  uint16_t count = stream.ReadShort();
  if (count % 4 != 0) return false;
  // Type 0 songs begin with 00 00 too: a count of 0 with bytes after it is a
  // damaged type 0 song, never an empty chunk.
  if (count == 0 && stream.Size() > 2) return false;
  return IMF_CheckCommands(stream, count / 4);
}

bool IMF_IsValidChunkFile(const std::string& path) {
  auto stream = TFileStream::Open(path, TFileMode::Read);
  if (!stream) return false;
  bool ok = IMF_IsValidChunkFile(*stream);
  stream->Close();
  return ok;
}

std::shared_ptr<TAudioMusic> IMF_LoadSong(TStream& stream) {
  // A chunk file without extra bytes has a size of 4n + 2, so it fails the raw size test and
  // reaches the second one.
  if (IMF_IsValidFile(stream)) return TAudioMusic::ReadIMF(stream);
  if (IMF_IsValidChunkFile(stream)) {
    // The tests have moved the position, and the chunk reader needs the count again, so reading
    // restarts at the beginning with a clear failure flag.
    stream.Seek(0);
    stream.ClearReadFailed();
    return TAudioMusic::ReadFromStream(stream, false);
  }
  return nullptr;
}

std::shared_ptr<TAudioMusic> IMF_LoadSong(const std::string& path) {
  auto stream = TFileStream::Open(path, TFileMode::Read);
  if (!stream) return nullptr;
  auto song = IMF_LoadSong(*stream);
  stream->Close();
  return song;
}

// --- TAudioMusic's song operations ---------------------------------------------

std::shared_ptr<TAudioMusic> TAudioMusic::ConvertRate(int fromRate, int toRate) const {
  if (fromRate <= 0 || toRate <= 0) return Clone();
  auto song = std::make_shared<TAudioMusic>();
  const int n = CommandCount(*this);
  song->data.reserve(static_cast<size_t>(n) * 4);
  // The fraction cut from one delay is added to the next, so rounding does not pile up over a
  // song. At half the rate, two delays of 1 become 0 (carry 0.5) and then 1.
  double carry = 0.0;
  for (int k = 0; k < n; ++k) {
    const uint8_t reg = data[static_cast<size_t>(k) * 4], value = data[static_cast<size_t>(k) * 4 + 1];
    int64_t product = static_cast<int64_t>(Delay(data, k)) * toRate;
    double exact = static_cast<double>(product) / fromRate + carry;
    auto delay = static_cast<int64_t>(exact);
    carry = exact - static_cast<double>(delay);
    // A delay beyond the 16-bit field continues on repeated harmless writes.
    uint8_t r = reg, v = value;
    // The body runs at least once, so a command whose delay shrinks to zero is still written.
    do {
      int64_t d = std::min<int64_t>(delay, TImfCreator::kMaxDelay);
      song->data.insert(song->data.end(), {r, v, static_cast<uint8_t>(d & 0xFF), static_cast<uint8_t>(d >> 8)});
      delay -= d;
      ImfFillerFor(reg, value, r, v);
    } while (delay > 0);
  }
  song->length = static_cast<int32_t>(song->data.size());
  return song;
}

int TAudioMusic::GetSampleCount() const {
  int64_t total = 0;
  const int n = CommandCount(*this);
  for (int k = 0; k < n; ++k) total += Delay(data, k);
  // The sum is kept in 64 bits and capped, so a very long song gives INT_MAX instead of a negative
  // count.
  return static_cast<int>(std::min<int64_t>(total, INT_MAX));
}

int TAudioMusic::GetDuration(int rate) const {
  if (rate <= 0) return 0;
  // Milliseconds, multiplied before dividing to keep the precision: 1400 ticks at rate 560 give
  // 2500.
  return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(GetSampleCount()) * 1000 / rate, INT_MAX));
}

// Reports writes that touch voice 0 after the song's set-up. Bit 1 of the result stands for
// instrument or frequency writes, bit 2 for the key register 0xB0. The scan stops at the first
// 0xB0, so later writes are neither reported nor added to the result.
uint8_t IMF_CheckChannels(const TAudioMusic& song, std::ostream& out) {
  uint8_t result = 0;
  int64_t running = 0;
  const int n = CommandCount(song);
  for (int k = 0; k < n; ++k) {
    const int offset = k * 4;
    const int reg = song.data[static_cast<size_t>(offset)];
    // The command's own delay is added before the test, so a first command with a delay of 2 is
    // already checked.
    running += Delay(song.data, k);
    if (running < 2 || reg < 0x20) continue;  // the song's set-up at its very start
    if (reg < 0xA0) {
      int r = reg & 0x1F;
      // Offsets 0 and 3 are the two operators of the first channel, so 0x40 and 0x43 both count.
      if (r == 0 || r == 3) {
        out << "IMF Warning: setting instrument for channel " << r << "\n";
        result |= 1;
      }
    } else if (reg == 0xA0) {
      out << "IMF Warning: setting data for channel " << 0 << " at offset " << offset << "\n";
      result |= 1;
    } else if (reg == 0xB0) {
      out << "IMF Warning: setting data for channel " << 0 << " at offset " << offset << "\n";
      result |= 2;
      break;
    } else if (reg >= 0xE0) {
      int r = reg - 0xE0;
      if (r == 0 || r == 3) {
        out << "IMF Warning: setting data for channel " << r << " at offset " << offset << "\n";
        result |= 1;
      }
    }
  }
  return result;
}

uint8_t TAudioMusic::CheckChannels() const {
  // The warnings are gathered first so that the console gets a single note, and none when the song
  // has nothing to report.
  std::ostringstream warnings;
  const uint8_t result = IMF_CheckChannels(*this, warnings);
  if (!warnings.str().empty()) ConsoleNote(warnings.str());
  return result;
}

void TAudioMusic::WriteIMF(TStream& stream) const {
  int64_t n = std::clamp<int64_t>(length, 0, static_cast<int64_t>(data.size()));
  stream.WriteBytes(data.data(), n);
}

bool TAudioMusic::WriteIMF(const std::string& path) const {
  return SaveFileAtomically(path, [this](TStream& s) {
    WriteIMF(s);
    return true;
  });
}

// Takes the stream's bytes as they are, without testing the commands; IMF_LoadSong does that
// before calling it. Sizes beyond INT32_MAX are refused because length is a 32-bit field.
std::shared_ptr<TAudioMusic> TAudioMusic::ReadIMF(TStream& stream) {
  int64_t size = stream.Size();
  if (size < 0 || size > INT32_MAX) return nullptr;
  stream.Seek(0);
  auto song = std::make_shared<TAudioMusic>();
  song->data = stream.ReadVector(size);
  if (stream.ReadFailed()) return nullptr;
  song->length = static_cast<int32_t>(song->data.size());
  return song;
}

std::shared_ptr<TAudioMusic> TAudioMusic::ReadIMF(const std::string& path) {
  auto stream = TFileStream::Open(path, TFileMode::Read);
  if (!stream) return nullptr;
  auto song = ReadIMF(*stream);
  stream->Close();
  return song;
}

std::string IMF_SizeWarning(int64_t length) {
  // The upper limit is tested first, so a song over both limits gets the stronger warning.
  if (length > kImfMaxGameSongBytes) return "The song is too large to be played\n    properly in Duke Nukem II!";
  if (length > kImfSafeGameSongBytes) return "The song may cause crashes on maps\n        with many enemies!";
  return "";
}

std::string IMF_SizeWarningLine(int64_t length) {
  std::string text = IMF_SizeWarning(length), line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      line += text[i];
      continue;
    }
    // A line break and the spaces after it become one space, so "played", break, indent,
    // "properly" reads "played properly".
    line += ' ';
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;  // the layout's indent
  }
  return line;
}

std::string IMF_SongInfoText(const TAudioMusic& song, int rate, std::ostream& checkOutput) {
  int64_t ticks = song.GetSampleCount();
  int64_t ms = rate > 0 ? ticks * 1000 / rate : 0;
  std::string text = "Song Length: " + std::to_string(ms / 60000) + ":" + DecDigits(ms / 1000 % 60, 2) + " (" +
                     std::to_string(ticks) + " ticks)\n" + "IMF Size: " + std::to_string(song.length) + " Bytes";
  uint8_t check = IMF_CheckChannels(song, checkOutput);
  if (check & 2)
    text += "\n\nWarning: The song plays or stops notes\n on voice 0!";
  else if (check & 1)
    text += "\n\nWarning: The song changes instuments\n on voice 0!";
  return text;
}
