// In-memory streams that carry game files to their readers: a chain of
// 65536-byte chunks that grows while it is written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"

class TMemoryStream : public TStream {
 public:
  bool Eof() override;
  int64_t Pos() override { return FPos; }
  int64_t Size() override { return FSize; }
  int64_t Seek(int64_t pos) override;
  void Flush() override {}
  void Close() override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  virtual void Clear();

 protected:
  int32_t FSize = 0;
  int32_t FPos = 0;
  std::vector<uint8_t> FBuffer;
};

struct TDynamicBuffer {
  static constexpr int kSize = 65536;
  std::vector<uint8_t> Buffer = std::vector<uint8_t>(kSize, 0);
  std::unique_ptr<TDynamicBuffer> NextBuffer;
};

class TDynamicMemoryStream : public TMemoryStream {
 public:
  ~TDynamicMemoryStream() override;
  bool Eof() override;
  int64_t Seek(int64_t pos) override;
  void Close() override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  void Clear() override;

  int ChunkCount() const;

 private:
  std::unique_ptr<TDynamicBuffer> RootBuff;
  TDynamicBuffer* CurrBuff = nullptr;
  int32_t CurrPos = 0;
};

// Copies size bytes of the source from offset into a new stream at position
// 0; null when size <= 0 or the source cannot be opened or does not hold them.
std::unique_ptr<TDynamicMemoryStream> CreateMemoryStreamFrom(const std::string& path, int64_t offset, int64_t size);
std::unique_ptr<TDynamicMemoryStream> CreateMemoryStreamFrom(TStream& source, int64_t offset, int64_t size);
// A stream holding the bytes, at position 0.
std::unique_ptr<TDynamicMemoryStream> MemoryStreamFromBytes(const std::vector<uint8_t>& bytes);
