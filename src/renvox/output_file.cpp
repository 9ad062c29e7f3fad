#include "renvox/output_file.h"

#include <random>

namespace fs = std::filesystem;

namespace {

// The file a name ends at: a symbolic link is followed (its file need not
// exist yet).
fs::path FollowLinks(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
  fs::path target = fs::weakly_canonical(path, ec);
  return ec ? path : target;
}

}  // namespace

std::string TOutputFile::Refusal(const std::string& input, const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) return "";
  if (!fs::is_regular_file(status)) return "it is not a regular file";
  if (fs::equivalent(input, path, ec)) return "it is the input file";
  return "";
}

TOutputFile::~TOutputFile() {
  if (fTemporary.empty()) return;
  if (fStream.is_open()) fStream.close();
  std::error_code ec;
  fs::remove(fTemporary, ec);
}

bool TOutputFile::Open(const std::string& path) {
  fTarget = FollowLinks(path);
  const fs::path folder = fTarget.has_parent_path() ? fTarget.parent_path() : fs::path(".");
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path name =
        folder / ("." + fTarget.filename().string() + "." + std::to_string(random() % 1000000) + ".tmp");
    std::error_code ec;
    if (fs::exists(fs::symlink_status(name, ec))) continue;
    fStream.open(name, std::ios::binary | std::ios::trunc);
    if (!fStream.is_open()) return false;
    fTemporary = name;
    return true;
  }
  return false;
}

bool TOutputFile::Commit() {
  fStream.close();
  bool ok = !fStream.fail();
  std::error_code ec;
  // The new file keeps the access the old one gave.
  const fs::file_status old = fs::status(fTarget, ec);
  if (ok && fs::exists(old)) fs::permissions(fTemporary, old.permissions(), ec);
  if (ok) {
    fs::rename(fTemporary, fTarget, ec);
    ok = !ec;
  }
  if (ok) fTemporary.clear();  // in place: nothing left to remove
  return ok;
}
