/*
 * Byte streams held in memory, one over a fixed buffer and one that grows by linked 65536-byte
 * chunks. The growing stream keeps its place twice, as the absolute FPos and as CurrBuff with
 * CurrPos inside that chunk, so reading, writing, seeking and clearing must move both together.
 * The functions at the end fill such a stream from another stream, a file or a byte vector and
 * rewind it, so the caller can read at once.
 */
#include "gamedata/memory_stream.h"

#include <algorithm>
#include <cstring>

// The flat base is never used on its own; it behaves as a fixed buffer.
bool TMemoryStream::Eof() { return FPos >= FSize; }

int64_t TMemoryStream::Seek(int64_t pos) {
  FPos = static_cast<int32_t>(std::clamp<int64_t>(pos, 0, static_cast<int64_t>(FBuffer.size())));
  return FPos;
}

void TMemoryStream::Close() {
  FBuffer.clear();
  FSize = 0;
  // The base Read and Write test for this negative position and transfer nothing after a close.
  FPos = -1;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  if (FPos < 0 || count <= 0) return 0;
  int64_t n = std::min<int64_t>(count, FSize - FPos);
  if (n <= 0) return 0;
  std::memcpy(buffer, FBuffer.data() + FPos, static_cast<size_t>(n));
  FPos += static_cast<int32_t>(n);
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (FPos < 0 || count <= 0) return 0;
  // The buffer never grows here: a write longer than the room left is cut short, and the return
  // value tells how much fitted.
  int64_t n = std::min<int64_t>(count, static_cast<int64_t>(FBuffer.size()) - FPos);
  if (n <= 0) return 0;
  std::memcpy(FBuffer.data() + FPos, buffer, static_cast<size_t>(n));
  FPos += static_cast<int32_t>(n);
  FSize = std::max(FSize, FPos);
  return n;
}

void TMemoryStream::Clear() {
  FSize = 0;
  FPos = 0;
}

// --- TDynamicMemoryStream ---------------------------------------------------------

TDynamicMemoryStream::~TDynamicMemoryStream() { Close(); }

bool TDynamicMemoryStream::Eof() { return FPos >= FSize; }

int64_t TDynamicMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return count < 0 ? 0 : count;
  // The first chunk is made by the first write, which also brings a closed stream back from
  // position -1 to 0.
  if (!RootBuff) {
    RootBuff = std::make_unique<TDynamicBuffer>();
    CurrBuff = RootBuff.get();
    CurrPos = 0;
    if (FPos < 0) FPos = 0;
  }
  if (!CurrBuff) return 0;  // after a seek past the last chunk: nothing to write into
  const auto* src = static_cast<const uint8_t*>(buffer);
  int64_t left = count;
  while (left > 0) {
    int32_t room = TDynamicBuffer::kSize - CurrPos;
    int32_t n = static_cast<int32_t>(std::min<int64_t>(left, room));
    std::memcpy(CurrBuff->Buffer.data() + CurrPos, src, static_cast<size_t>(n));
    src += n;
    left -= n;
    CurrPos += n;
    FPos += n;
    if (CurrPos == TDynamicBuffer::kSize) {
      // Filling a chunk's last byte always brings the next chunk into being.
      if (!CurrBuff->NextBuffer) CurrBuff->NextBuffer = std::make_unique<TDynamicBuffer>();
      CurrBuff = CurrBuff->NextBuffer.get();
      CurrPos = 0;
    }
  }
  FSize = std::max(FSize, FPos);
  return count;
}

int64_t TDynamicMemoryStream::Read(void* buffer, int64_t count) {
  auto* dst = static_cast<uint8_t*>(buffer);
  int64_t copied = 0;
  while (copied < count && CurrBuff) {
    int32_t room = TDynamicBuffer::kSize - CurrPos;
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count - copied, room));
    std::memcpy(dst + copied, CurrBuff->Buffer.data() + CurrPos, static_cast<size_t>(n));
    copied += n;
    CurrPos += n;
    FPos += n;
    if (CurrPos == TDynamicBuffer::kSize) {
      // At the end of the chain this becomes null, which ends the loop with a short count.
      CurrBuff = CurrBuff->NextBuffer.get();
      CurrPos = 0;
    }
  }
  return copied;
}

int64_t TDynamicMemoryStream::Seek(int64_t pos) {
  if (pos < 0) {
    FPos = 0;
    CurrBuff = RootBuff.get();
    CurrPos = 0;
    return FPos;
  }
  int64_t start = 0;
  TDynamicBuffer* chunk = RootBuff.get();
  // The walk starts at the root because chunks link only forwards. With two chunks, 70000 passes
  // the first one and lands in the second at 70000 - 65536 = 4464.
  while (chunk && pos >= start + TDynamicBuffer::kSize) {
    start += TDynamicBuffer::kSize;
    chunk = chunk->NextBuffer.get();
  }
  if (chunk) {
    CurrBuff = chunk;
    CurrPos = static_cast<int32_t>(pos - start);
    FPos = static_cast<int32_t>(pos);
  } else {
    // The target lies beyond the chain, so the position stops at the chain's end: 65536 when there
    // is a single chunk. Read then finds no chunk to copy from.
    CurrBuff = nullptr;
    CurrPos = 0;
    FPos = static_cast<int32_t>(start);
  }
  return FPos;
}

void TDynamicMemoryStream::Clear() {
  FSize = 0;
  FPos = 0;
  // The chunks stay allocated and keep their old bytes; later writes go over them from the start.
  CurrBuff = RootBuff.get();
  CurrPos = 0;
}

void TDynamicMemoryStream::Close() {
  // Unlink iteratively so a long chain cannot overflow the stack.
  while (RootBuff) RootBuff = std::move(RootBuff->NextBuffer);
  CurrBuff = nullptr;
  CurrPos = 0;
  FSize = 0;
  FPos = -1;
}

int TDynamicMemoryStream::ChunkCount() const {
  int n = 0;
  for (const TDynamicBuffer* c = RootBuff.get(); c; c = c->NextBuffer.get()) ++n;
  return n;
}

std::unique_ptr<TDynamicMemoryStream> CreateMemoryStreamFrom(TStream& source, int64_t offset, int64_t size) {
  if (size <= 0 || offset < 0) return nullptr;
  // Refuse what the source cannot hold instead of copying zeros.
  int64_t total = source.Size();
  // Comparing with total - offset avoids the overflow that offset + size could have. For total
  // 100, offset 90 and size 20, the test 20 > 10 refuses.
  if (offset > total || size > total - offset) return nullptr;
  int64_t remembered = source.Pos();
  source.Seek(offset);
  auto stream = std::make_unique<TDynamicMemoryStream>();
  uint8_t block[4096];
  int64_t left = size;
  while (left > 0) {
    int64_t n = source.Read(block, std::min<int64_t>(left, sizeof block));
    if (n <= 0) break;
    stream->Write(block, n);
    left -= n;
  }
  // The source's position is restored before the short-read test, so a failed copy puts it back
  // too.
  source.Seek(remembered);
  if (left > 0) return nullptr;
  stream->Seek(0);
  return stream;
}

std::unique_ptr<TDynamicMemoryStream> CreateMemoryStreamFrom(const std::string& path, int64_t offset, int64_t size) {
  if (size <= 0) return nullptr;
  auto file = TFileStream::Open(path, TFileMode::Read);
  if (!file) return nullptr;
  auto stream = CreateMemoryStreamFrom(*file, offset, size);
  file->Close();
  return stream;
}

std::unique_ptr<TDynamicMemoryStream> MemoryStreamFromBytes(const std::vector<uint8_t>& bytes) {
  auto stream = std::make_unique<TDynamicMemoryStream>();
  stream->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream->Seek(0);
  return stream;
}
