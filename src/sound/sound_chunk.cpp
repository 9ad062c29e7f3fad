#include "sound/sound_chunk.h"

#include "base/log.h"
#include "base/report.h"
#include "base/text_util.h"
#include "platform/files.h"

namespace {
// The chunk headers before the tone bytes: length, priority, and for AdLib
// the instrument record and the block.
constexpr int64_t kAdlibHeader = 23;
constexpr int64_t kPCSpeakerHeader = 6;

enum class TChunkKind { None, PCSpeaker, Adlib };

TChunkKind KindByLength(TStream& stream, const std::string& path) {
  LogLine("AU_ImportSoundChunk :: Warning: " + path + " has an unhandled extension!");
  stream.Seek(0);
  const int64_t length = stream.ReadSignedInt();
  stream.ClearReadFailed();  // a file shorter than the field reads as length 0
  const int64_t size = stream.Size();
  if (size - length >= kAdlibHeader) {
    LogLine("AU_ImportSoundChunk :: assuming " + path + " is an AdLib Sound");
    return TChunkKind::Adlib;
  }
  if (size - length >= kPCSpeakerHeader) {
    LogLine("AU_ImportSoundChunk :: assuming " + path + " is a PC Speaker Sound");
    return TChunkKind::PCSpeaker;
  }
  LogLine("AU_ImportSoundChunk :: ERROR: sound length is " + std::to_string(length) + ", but stream size is only " +
          std::to_string(size));
  return TChunkKind::None;
}
}  // namespace

TAudioEntryPtr AU_ImportSoundChunk(const std::string& path) {
  auto stream = TFileStream::Open(path, TFileMode::Read);
  if (!stream) return nullptr;
  TAudioEntryPtr entry = AU_ImportSoundChunk(*stream, path);
  stream->Close();
  return entry;
}

TAudioEntryPtr AU_ImportSoundChunk(TStream& stream, const std::string& path) {
  const std::string ext = UpperCase(ExtractExt(path));
  TChunkKind kind = ext == "ADL" ? TChunkKind::Adlib : ext == "PC" ? TChunkKind::PCSpeaker : KindByLength(stream, path);
  if (kind == TChunkKind::None) return nullptr;
  stream.Seek(0);
  stream.ClearReadFailed();
  TAudioEntryPtr entry;
  if (kind == TChunkKind::Adlib)
    entry = TAudioAdlib::ReadFromStream(stream, false);
  else
    entry = TAudioPCSpeaker::ReadFromStream(stream, false);
  // The readers stop where the stream does instead of reading past it; that
  // is the read error the import tells about.
  if (!entry)
    ReportMessage("An Exception occured while trying to import the sound chunk:\n\n" + StripDir(path) +
                      " ends inside its sound chunk.",
                  true);
  return entry;
}

bool ExportSoundChunk(const TAudioEntry* entry, const std::string& path) {
  if (!entry || path.empty()) return false;
  return SaveFileAtomically(path, [entry](TStream& stream) { return entry->WriteToStream(stream, false); });
}
