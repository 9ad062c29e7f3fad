// The renderer's output file: written under a temporary name beside its
// target and put in place only once whole, so a failed run (a full disk, an
// error, a kill) leaves the file that was there as it was.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

class TOutputFile {
 public:
  TOutputFile() = default;
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;
  ~TOutputFile();  // removes the temporary file unless it was put in place

  // Why path cannot take the output rendered from input, in words; "" when
  // it can. Refused: a target that is not a regular file (a FIFO, a device, a
  // folder) and the input itself under any name or link.
  static std::string Refusal(const std::string& input, const std::string& path);

  // Makes the temporary file for path (a symbolic link is written through:
  // the file it names gets the output).
  bool Open(const std::string& path);
  std::ofstream& Stream() { return fStream; }
  // Closes the temporary file and puts it in place, with the old file's
  // permissions; false (and the temporary file gone) when a byte did not
  // reach it or it cannot be put in place.
  bool Commit();

 private:
  std::filesystem::path fTarget, fTemporary;
  std::ofstream fStream;
};
