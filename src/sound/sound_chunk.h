// Single sound chunks as files: a PC-speaker chunk (.PC) or an AdLib chunk
// (.ADL) in the archive's chunk layout, full form.
#pragma once

#include <string>

#include "platform/stream.h"
#include "sound/audio_entry.h"

// Reads the chunk file: ".ADL" as an AdLib chunk, ".PC" as a PC-speaker
// chunk (the extension in any case); any other file by its length field
// against its size (room for the AdLib header: AdLib, else room for the PC
// header: PC-speaker, else nothing). Each step is logged. A file that ends
// inside its chunk is reported; null for it and for every other failure.
TAudioEntryPtr AU_ImportSoundChunk(const std::string& path);
// The same over an open stream, read from its start; path gives the
// extension and the name in the log.
TAudioEntryPtr AU_ImportSoundChunk(TStream& stream, const std::string& path);

// The entry's chunk, full form; false when there is no entry or the file
// cannot be written (the old file then stays).
bool ExportSoundChunk(const TAudioEntry* entry, const std::string& path);
