// Byte streams: the one way the program reads and writes binary data.
// Readers never throw; a read that runs short delivers zeros for the missing
// bytes and sets ReadFailed(), so a format reader can check once at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TStream {
 public:
  virtual ~TStream() = default;

  virtual bool Eof() { return Pos() >= Size(); }
  virtual int64_t Pos() = 0;
  virtual int64_t Size() = 0;
  virtual int64_t Seek(int64_t pos) = 0;
  // Pushes buffered data on; a failure shows in WriteFailed().
  virtual void Flush() {}
  virtual void Close() = 0;
  // Returns the number of bytes transferred.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;

  // Bytes left between the position and the end; 0 when past it.
  int64_t Remaining();

  // Set when any Read* helper or ReadBytes got fewer bytes than asked for.
  bool ReadFailed() const { return fReadFailed; }
  void ClearReadFailed() { fReadFailed = false; }

  uint8_t ReadByte();
  uint16_t ReadShort();  // little-endian
  uint32_t ReadInt();
  int16_t ReadSignedShort() { return static_cast<int16_t>(ReadShort()); }
  int32_t ReadSignedInt() { return static_cast<int32_t>(ReadInt()); }
  uint16_t ReadShortBE();
  uint32_t ReadIntBE();
  // Reads exactly count bytes (fewer only at the end, then ReadFailed()).
  bool ReadBytes(void* buffer, int64_t count);
  // count little-endian words in one read, as ReadShort would give them one
  // by one (0 past the end, then ReadFailed()).
  void ReadShorts(uint16_t* words, size_t count);
  // Reads count bytes into a vector; refuses (empty, ReadFailed) when the
  // stream cannot hold them, so a bad length never allocates.
  std::vector<uint8_t> ReadVector(int64_t count);
  // Text line ended by LF (CR dropped) or by the end of the stream.
  std::string ReadLine();
  // count bytes as 8-bit characters, cut at the first zero byte.
  std::string ReadString(int64_t count);

  void WriteByte(uint8_t v);
  void WriteShort(uint16_t v);
  void WriteInt(uint32_t v);
  void WriteShortBE(uint16_t v);
  void WriteIntBE(uint32_t v);
  void WriteBytes(const void* buffer, int64_t count);
  // count words as WriteShort writes them, in one write.
  void WriteShorts(const uint16_t* words, size_t count);
  void WriteVector(const std::vector<uint8_t>& bytes) { WriteBytes(bytes.data(), static_cast<int64_t>(bytes.size())); }
  // The characters as bytes, without terminator.
  void WriteString(const std::string& text);
  // Text followed by CR LF.
  void WriteLine(const std::string& text);

  bool WriteFailed() const { return fWriteFailed; }

 protected:
  bool fReadFailed = false;
  bool fWriteFailed = false;
};

enum class TFileMode { Read, Write, ReadWrite };

// A file on disk. Open returns null when the file cannot be opened or is
// not a regular file (a FIFO, a device, a folder): it never blocks, and the
// file is not inherited by programs the editor starts.
class TFileStream : public TStream {
 public:
  static std::unique_ptr<TFileStream> Open(const std::string& path, TFileMode mode);
  // Devices too (the log may be /dev/null), still without blocking.
  static std::unique_ptr<TFileStream> OpenAnyKind(const std::string& path, TFileMode mode);
  // Takes over an open file descriptor (the save helper's temporary files).
  static std::unique_ptr<TFileStream> FromDescriptor(int fd, TFileMode mode);
  ~TFileStream() override;

  int64_t Pos() override;
  int64_t Size() override;
  int64_t Seek(int64_t pos) override;
  void Flush() override;
  void Close() override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;

  // Flush, then ask the system to put the data on the disk; false (and
  // WriteFailed) when either fails.
  bool Sync();
  // The system's error number of the first failed write, flush or close; 0
  // when none failed.
  int ErrorNumber() const { return fErrorNumber; }

 private:
  explicit TFileStream(std::FILE* file) : fFile(file) {}
  void Failed();
  std::FILE* fFile;
  int fErrorNumber = 0;
};

// A read-only or growable stream over a flat byte vector; for tests, fuzz
// targets and small in-memory work. (Game files use TDynamicMemoryStream.)
class TBytesStream : public TStream {
 public:
  TBytesStream() = default;
  explicit TBytesStream(std::vector<uint8_t> bytes) : fBytes(std::move(bytes)) {}
  TBytesStream(const uint8_t* data, size_t size) : fBytes(data, data + size) {}

  int64_t Pos() override { return fPos; }
  int64_t Size() override { return static_cast<int64_t>(fBytes.size()); }
  int64_t Seek(int64_t pos) override;
  void Close() override {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;

  const std::vector<uint8_t>& Bytes() const { return fBytes; }
  std::vector<uint8_t>& Bytes() { return fBytes; }

 private:
  std::vector<uint8_t> fBytes;
  int64_t fPos = 0;
};

// Whole-file helpers.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out);
// Reads everything from the stream's current position to its end.
std::vector<uint8_t> ReadAllBytes(TStream& stream);
