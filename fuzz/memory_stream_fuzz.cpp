// TDynamicMemoryStream driven by a byte script and checked against a
// plain model of its chunk rules.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "gamedata/memory_stream.h"

namespace {
constexpr int64_t kChunk = 65536;

struct TModel {
  std::vector<uint8_t> bytes;  // all chunks, kChunk each
  int64_t size = 0;
  int64_t pos = 0;
  bool current = true;  // false after a seek or read past the last chunk
  bool closed = false;

  // Back to a new model; the storage stays allocated for the next input.
  void Reset() {
    bytes.clear();
    size = 0;
    pos = 0;
    current = true;
    closed = false;
  }

  int64_t Chunks() const { return static_cast<int64_t>(bytes.size()) / kChunk; }
  int64_t Write(const uint8_t* src, int64_t n) {
    if (n <= 0) return 0;
    if (bytes.empty()) {
      bytes.assign(kChunk, 0);
      current = true;
      // Close leaves pos at -1, which would put the copy before the buffer, so the first write
      // after it starts at 0.
      if (closed) pos = 0, closed = false;
    }
    if (!current) return 0;
    // A run at a time up to the end of the bytes, which then grow a chunk.
    for (int64_t done = 0; done < n;) {
      int64_t run = std::min(n - done, static_cast<int64_t>(bytes.size()) - pos);
      std::memcpy(bytes.data() + pos, src + done, static_cast<size_t>(run));
      done += run;
      pos += run;
      // A write that exactly fills the last chunk adds another at once: 65536 bytes from position
      // 0 leave two chunks, with pos at 65536 and still current.
      if (pos == static_cast<int64_t>(bytes.size())) bytes.resize(bytes.size() + kChunk, 0);
    }
    if (pos > size) size = pos;
    return n;
  }
  int64_t Read(uint8_t* dst, int64_t n) {
    int64_t got = 0;
    while (got < n && current && !bytes.empty()) {
      int64_t run = std::min(n - got, static_cast<int64_t>(bytes.size()) - pos);
      std::memcpy(dst + got, bytes.data() + pos, static_cast<size_t>(run));
      got += run;
      pos += run;
      if (pos == static_cast<int64_t>(bytes.size())) current = false;
    }
    return got;
  }
  int64_t Seek(int64_t to) {
    // Without chunks any seek goes to 0 and nothing is current; with chunks a negative target
    // rewinds to 0.
    if (to < 0 || bytes.empty()) {
      pos = 0;
      current = !bytes.empty() || to < 0;
      if (bytes.empty()) current = false;
      return pos;
    }
    if (to < static_cast<int64_t>(bytes.size())) {
      pos = to;
      current = true;
    } else {
      pos = static_cast<int64_t>(bytes.size());
      current = false;
    }
    return pos;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDynamicMemoryStream s;
  // Kept from input to input: blocks this large were otherwise mapped and
  // unmapped for every input, and page faults took half the time.
  static TModel m;
  static std::vector<uint8_t> buffer, expected;
  m.Reset();
  m.current = false;
  size_t i = 0;
  int64_t written = 0;
  auto next = [&]() -> int64_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    int op = static_cast<int>(next() % 6);
    int64_t arg = next() | (next() << 8) | (next() << 16);
    switch (op) {
      case 0: {  // write
        int64_t n = arg % 70000;
        if (written + n > 400000) break;  // keep memory small
        written += n;
        // Byte k is (arg ^ k) & 0xFF: 256 bytes repeated.
        buffer.resize(static_cast<size_t>(n));
        for (int64_t k = 0; k < std::min<int64_t>(n, 256); ++k)
          buffer[static_cast<size_t>(k)] = static_cast<uint8_t>(arg ^ k);
        for (int64_t k = 256; k < n; k += 256)
          std::memcpy(buffer.data() + k, buffer.data(), static_cast<size_t>(std::min<int64_t>(256, n - k)));
        if (s.Write(buffer.data(), n) != m.Write(buffer.data(), n)) std::abort();
        break;
      }
      case 1: {  // read
        int64_t n = arg % 140000;
        buffer.assign(static_cast<size_t>(n), 0xCC);
        expected.assign(static_cast<size_t>(n), 0xCC);
        int64_t a = s.Read(buffer.data(), n);
        int64_t b = m.Read(expected.data(), n);
        if (a != b || buffer != expected) std::abort();
        break;
      }
      case 2: {  // seek, sometimes negative
        int64_t to = (arg & 1) ? -(arg >> 1) : arg * 2;
        if (s.Seek(to) != m.Seek(to)) std::abort();
        break;
      }
      case 3:  // clear
        s.Clear();
        m.size = 0;
        m.pos = 0;
        m.current = !m.bytes.empty();
        break;
      case 4:  // close
        s.Close();
        m.Reset();
        m.pos = -1;
        m.current = false;
        m.closed = true;
        break;
      default:
        break;
    }
    if (s.Pos() != m.pos || s.Size() != m.size || s.ChunkCount() != m.Chunks() || s.Eof() != (m.pos >= m.size))
      std::abort();
  }
  return 0;
}
