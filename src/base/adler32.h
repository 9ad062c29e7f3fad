// The Adler-32 checksum that ends a zlib stream.
#pragma once

#include <cstddef>
#include <cstdint>

// The running form: start with 1 (the checksum of nothing) and feed blocks
// in order. Gives zlib's adler32() values, several times faster.
uint32_t UpdateAdler32(uint32_t adler, const void* data, size_t size);
