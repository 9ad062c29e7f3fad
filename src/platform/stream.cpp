#include "platform/stream.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// 64-bit positions on every system: long, which fseek and ftell take, has
// 32 bits on Windows.
int64_t Tell(std::FILE* f) {
#ifdef _WIN32
  return _ftelli64(f);
#else
  return static_cast<int64_t>(::ftello(f));
#endif
}

int SeekTo(std::FILE* f, int64_t pos, int whence) {
#ifdef _WIN32
  return _fseeki64(f, pos, whence);
#else
  return ::fseeko(f, static_cast<off_t>(pos), whence);
#endif
}
}  // namespace

int64_t TStream::Remaining() {
  int64_t size = Size();
  int64_t pos = Pos();
  return pos < size ? size - pos : 0;
}

// A count of zero or less succeeds and touches neither buffer nor flag. A short read still
// consumes what was there: if 4 bytes are asked for and 1 is left, that byte is kept, bytes 1 to 3
// become zero, and ReadInt then returns just the low byte.
bool TStream::ReadBytes(void* buffer, int64_t count) {
  if (count <= 0) return true;
  int64_t got = Read(buffer, count);
  // A negative result must not reach the pointer arithmetic below, so it counts as nothing read.
  if (got < 0) got = 0;
  if (got < count) {
    std::memset(static_cast<uint8_t*>(buffer) + got, 0, static_cast<size_t>(count - got));
    fReadFailed = true;
    return false;
  }
  return true;
}

std::vector<uint8_t> TStream::ReadVector(int64_t count) {
  if (count <= 0) return {};
  // The check comes before the allocation and before any read, so a refused request leaves the
  // position where it was.
  if (count > Remaining()) {
    fReadFailed = true;
    return {};
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  ReadBytes(bytes.data(), count);
  return bytes;
}

uint8_t TStream::ReadByte() {
  uint8_t b[1];
  ReadBytes(b, 1);
  return b[0];
}

uint16_t TStream::ReadShort() {
  uint8_t b[2];
  ReadBytes(b, 2);
  // Shifting makes the result independent of the host's byte order: 0x34, 0x12 gives 0x1234.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

void TStream::ReadShorts(uint16_t* words, size_t count) {
  std::vector<uint8_t> b(2 * count);
  ReadBytes(b.data(), static_cast<int64_t>(b.size()));
  for (size_t i = 0; i < count; ++i) words[i] = static_cast<uint16_t>(b[2 * i] | (b[2 * i + 1] << 8));
}

uint32_t TStream::ReadInt() {
  uint8_t b[4];
  ReadBytes(b, 4);
  // Each byte is widened to unsigned first; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}

uint16_t TStream::ReadShortBE() {
  uint8_t b[2];
  ReadBytes(b, 2);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

uint32_t TStream::ReadIntBE() {
  uint8_t b[4];
  ReadBytes(b, 4);
  return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
         (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}

// Calls Read directly, so reaching the end does not set ReadFailed. An empty line and the end of
// the stream both return "", and only Eof tells them apart. Each CR is dropped, even inside a
// line: "a\rb" is returned as "ab".
std::string TStream::ReadLine() {
  std::string line;
  uint8_t c;
  while (Read(&c, 1) == 1) {
    if (c == '\n') break;
    if (c != '\r') line.push_back(static_cast<char>(c));
  }
  return line;
}

// Suits fixed-width fields: all count bytes are consumed even when a zero cuts the text. Eight
// bytes starting "AB", zero give "AB" and move the position by 8. If fewer than count bytes
// remain, ReadVector refuses and the text is empty.
std::string TStream::ReadString(int64_t count) {
  std::string text;
  if (count <= 0) return text;
  std::vector<uint8_t> bytes = ReadVector(count);
  for (uint8_t c : bytes) {
    if (c == 0) break;
    text.push_back(static_cast<char>(c));
  }
  return text;
}

void TStream::WriteBytes(const void* buffer, int64_t count) {
  if (count <= 0) return;
  // The flag is only ever set here, so a later write that succeeds does not hide an earlier
  // failure.
  if (Write(buffer, count) != count) fWriteFailed = true;
}

void TStream::WriteByte(uint8_t v) { WriteBytes(&v, 1); }

void TStream::WriteShort(uint16_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  WriteBytes(b, 2);
}

void TStream::WriteShorts(const uint16_t* words, size_t count) {
  std::vector<uint8_t> b(2 * count);
  for (size_t i = 0; i < count; ++i) {
    b[2 * i] = static_cast<uint8_t>(words[i]);
    b[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
  }
  WriteBytes(b.data(), static_cast<int64_t>(b.size()));
}

void TStream::WriteInt(uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)};
  WriteBytes(b, 4);
}

void TStream::WriteShortBE(uint16_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  WriteBytes(b, 2);
}

void TStream::WriteIntBE(uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                  static_cast<uint8_t>(v)};
  WriteBytes(b, 4);
}

void TStream::WriteString(const std::string& text) { WriteBytes(text.data(), static_cast<int64_t>(text.size())); }

void TStream::WriteLine(const std::string& text) {
  WriteString(text);
  WriteBytes("\r\n", 2);
}

// --- TFileStream ---------------------------------------------------------------

namespace {
const char* ModeText(TFileMode mode) {
#ifdef _WIN32
  // "N": the handle is not inherited by programs the editor starts.
  return mode == TFileMode::Read ? "rbN" : mode == TFileMode::Write ? "wbN" : "r+bN";
#else
  return mode == TFileMode::Read ? "rb" : mode == TFileMode::Write ? "wb" : "r+b";
#endif
}

// Opens without waiting for a writer or reader (a FIFO would block fopen),
// close-on-exec so started programs do not inherit the file, and checks the
// kind of file before anything is read or cut.
std::FILE* OpenFile(const std::string& path, TFileMode mode, bool regularOnly) {
  if (path.empty()) return nullptr;
#ifdef _WIN32
  std::FILE* f = std::fopen(path.c_str(), ModeText(mode));
  if (!f && mode == TFileMode::ReadWrite) f = std::fopen(path.c_str(), "w+bN");
  if (!f) return nullptr;
  struct _stat64 st;
  if (::_fstat64(::_fileno(f), &st) != 0 || (st.st_mode & _S_IFDIR) != 0 ||
      (regularOnly && (st.st_mode & _S_IFREG) == 0)) {
    std::fclose(f);
    errno = EINVAL;
    return nullptr;
  }
  return f;
#else
  const int access = mode == TFileMode::Read    ? O_RDONLY
                     : mode == TFileMode::Write ? O_WRONLY | O_CREAT
                                                : O_RDWR | O_CREAT;
  int fd = ::open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  // A folder opens for reading, but its size is nonsense (LONG_MAX).
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (regularOnly && !S_ISREG(st.st_mode))) {
    ::close(fd);
    errno = EINVAL;
    return nullptr;
  }
  // Cut only now that the file is known to be the kind asked for.
  if (mode == TFileMode::Write && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, ModeText(mode));
  if (!f) ::close(fd);
  return f;
#endif
}
}  // namespace

std::unique_ptr<TFileStream> TFileStream::Open(const std::string& path, TFileMode mode) {
  std::FILE* f = OpenFile(path, mode, true);
  return f ? std::unique_ptr<TFileStream>(new TFileStream(f)) : nullptr;
}

std::unique_ptr<TFileStream> TFileStream::OpenAnyKind(const std::string& path, TFileMode mode) {
  std::FILE* f = OpenFile(path, mode, false);
  return f ? std::unique_ptr<TFileStream>(new TFileStream(f)) : nullptr;
}

// On success the stream owns fd and closes it; on null the caller still has to. Unlike fopen,
// fdopen with "wb" does not truncate the file.
std::unique_ptr<TFileStream> TFileStream::FromDescriptor(int fd, TFileMode mode) {
  const char* how = mode == TFileMode::Read ? "rb" : mode == TFileMode::Write ? "wb" : "r+b";
  std::FILE* f = ::fdopen(fd, how);
  if (!f) return nullptr;
  return std::unique_ptr<TFileStream>(new TFileStream(f));
}

TFileStream::~TFileStream() { Close(); }

void TFileStream::Failed() {
  fWriteFailed = true;
  // Callers zero errno before their system call so that no stale value is picked up. EIO stands in
  // when the call set none, which keeps ErrorNumber nonzero after a failure.
  if (fErrorNumber == 0) fErrorNumber = errno != 0 ? errno : EIO;
}

int64_t TFileStream::Pos() { return fFile ? Tell(fFile) : -1; }

// Measures by seeking to the end and back, which also pushes out buffered output, so bytes just
// written are counted. Eof and Remaining come through here, which makes them costly in a tight
// loop.
int64_t TFileStream::Size() {
  if (!fFile) return 0;
  const int64_t here = Tell(fFile);
  SeekTo(fFile, 0, SEEK_END);
  const int64_t end = Tell(fFile);
  SeekTo(fFile, here, SEEK_SET);
  return end;
}

// A negative target becomes 0, and the result is the position actually reached, or -1 when closed.
// A seek that fails without a stream error is not recorded as a write failure.
int64_t TFileStream::Seek(int64_t pos) {
  if (!fFile) return -1;
  if (pos < 0) pos = 0;
  errno = 0;
  // A seek writes out what is buffered; that write can fail too.
  if (SeekTo(fFile, pos, SEEK_SET) != 0 && std::ferror(fFile)) Failed();
  return Pos();
}

void TFileStream::Flush() {
  if (!fFile) return;
  errno = 0;
  // ferror keeps a failure of an earlier implicit flush (a seek's).
  if (std::fflush(fFile) != 0 || std::ferror(fFile)) Failed();
}

// The order matters: Flush moves the data from the FILE's buffer to the system, and only then can
// the system be told to store it. Any earlier write failure skips that step and gives false.
bool TFileStream::Sync() {
  if (!fFile) return false;
  Flush();
  errno = 0;
#ifdef _WIN32
  if (!fWriteFailed && ::_commit(::fileno(fFile)) != 0) Failed();
#else
  if (!fWriteFailed && ::fsync(::fileno(fFile)) != 0) Failed();
#endif
  return !fWriteFailed;
}

void TFileStream::Close() {
  if (fFile) {
    errno = 0;
    // Closing writes the last buffered bytes, so a full disk may show only here; call Close before
    // reading WriteFailed, as the destructor's result is lost. The handle is gone even when fclose
    // fails, hence the null, which also makes a second Close harmless.
    if (std::fclose(fFile) != 0) Failed();
    fFile = nullptr;
  }
}

// A short count can mean the end or an error. On a ReadWrite file, C requires a Seek or Flush
// between a write and the next read, and a Seek between a read that stopped before the end and the
// next write.
int64_t TFileStream::Read(void* buffer, int64_t count) {
  if (!fFile || count <= 0) return 0;
  return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(count), fFile));
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  if (!fFile || count <= 0) return 0;
  errno = 0;
  auto written = static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), fFile));
  if (written != count) Failed();
  return written;
}

// --- TBytesStream ------------------------------------------------------------------

int64_t TBytesStream::Seek(int64_t pos) {
  // Positions past the end are allowed: Read then returns 0, and a Write fills the gap.
  fPos = pos < 0 ? 0 : pos;
  return fPos;
}

int64_t TBytesStream::Read(void* buffer, int64_t count) {
  int64_t size = Size();
  if (count <= 0 || fPos >= size) return 0;
  // With 10 bytes, position 8 and count 4, n is 2.
  int64_t n = count < size - fPos ? count : size - fPos;
  std::memcpy(buffer, fBytes.data() + fPos, static_cast<size_t>(n));
  fPos += n;
  return n;
}

int64_t TBytesStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  size_t end = static_cast<size_t>(fPos + count);
  // Overwrites in place and grows only past the end. With 10 bytes, position 12 and count 3 the
  // vector becomes 15 long, bytes 10 and 11 being zero.
  if (end > fBytes.size()) fBytes.resize(end);
  std::memcpy(fBytes.data() + fPos, buffer, static_cast<size_t>(count));
  fPos += count;
  return count;
}

// False means the file could not be opened; a read that stops early still gives true with the
// bytes obtained.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out) {
  auto f = TFileStream::Open(path, TFileMode::Read);
  if (!f) return false;
  out = ReadAllBytes(*f);
  return true;
}

std::vector<uint8_t> ReadAllBytes(TStream& stream) {
  std::vector<uint8_t> bytes;
  int64_t n = stream.Remaining();
  if (n > 0) {
    bytes.resize(static_cast<size_t>(n));
    int64_t got = stream.Read(bytes.data(), n);
    // Trims the vector to what really arrived, in case the read stopped before the size measured
    // above.
    bytes.resize(static_cast<size_t>(got < 0 ? 0 : got));
  }
  return bytes;
}
