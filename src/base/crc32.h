// The CRC-32 of PNG and zlib (reflected polynomial 0xEDB88320).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/stream.h"

// Builds the table; called from StartModules (the other entry points
// build it on first use too).
void InitCRCTable();
// CRC of the next count bytes read from the stream (fewer at its end).
uint32_t CRC32(TStream& stream, int64_t count);
// CRC of a buffer, and the running form: start with 0xFFFFFFFF, feed
// blocks through UpdateCRC32, complement at the end.
uint32_t CRC32(const void* data, size_t size);
uint32_t UpdateCRC32(uint32_t crc, const void* data, size_t size);
