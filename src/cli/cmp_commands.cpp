// krantel-cli cmp list / cmp extract: the game's archive from the console.
#include <cstdio>

#include "cli/cli.h"
#include "gamedata/cmp_archive.h"
#include "platform/files.h"

namespace {
bool CheckArchive(const std::string& path) {
  if (FileType(path) != TFileType::File) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    return false;
  }
  if (!IsValidCmpFile(path)) {
    std::fprintf(stderr, "%s is not a valid CMP file!\n", StripDir(path).c_str());
    return false;
  }
  return true;
}

int RunList(const std::vector<std::string>& args) {
  if (args.size() != 1) return CliUsage("cmp", "list");
  if (!CheckArchive(args[0])) return 1;
  auto archive = TFileStream::Open(args[0], TFileMode::Read);
  if (!archive) {
    std::fprintf(stderr, "cannot open %s\n", args[0].c_str());
    return 1;
  }
  for (const TCompFileEntry& e : ReadCmpDirectory(*archive)) {
    if (e.Name.empty()) continue;  // entries not in use
    std::printf("%s %d %d\n", e.Name.c_str(), e.Size, e.Offset);
  }
  return 0;
}

int RunExtract(const std::vector<std::string>& args) {
  if (args.size() != 2) return CliUsage("cmp", "extract");
  if (!CheckArchive(args[0])) return 1;
  const std::string& dir = args[1];
  if (FileType(dir) == TFileType::None) CreateFolder(dir);
  if (FileType(dir) != TFileType::Folder) {
    std::fprintf(stderr, "%s is not a folder\n", dir.c_str());
    return 1;
  }
  TExtractReport report;
  int written = ExtractCmpFile(args[0], dir, false, &report);
  if (written < 0) {
    std::fprintf(stderr, "cannot open %s\n", args[0].c_str());
    return 1;
  }
  for (const std::string& line : report.skipped) std::fprintf(stderr, "%s\n", line.c_str());
  for (const std::string& line : report.failed) std::fprintf(stderr, "%s\n", line.c_str());
  std::printf("%d files extracted to %s\n", written, dir.c_str());
  return report.failed.empty() ? 0 : 1;
}

TCliRegistrar listReg({"cmp", "list", "ARCHIVE", "list the files of a CMP archive: NAME SIZE OFFSET, one a line",
                       "Prints every file of the archive in directory order as NAME SIZE OFFSET\n"
                       "(size and offset in bytes, decimal). Entries not in use are left out.",
                       RunList});
TCliRegistrar extractReg({"cmp", "extract", "ARCHIVE DIR", "write every file of a CMP archive into DIR",
                          "Writes every file of the archive into DIR (made when missing), replacing\n"
                          "files of the same name without asking. Each file is written whole before\n"
                          "it replaces the old one; a symbolic link in DIR is replaced, not written\n"
                          "through. Skipped and named on stderr: entries whose names would reach\n"
                          "outside DIR (a path separator, a drive colon, \".\" or \"..\"), an entry\n"
                          "that would replace the archive itself, and a name that differs from an\n"
                          "earlier one only in letter case. Exit status 1 when a file could not be\n"
                          "written (the old file then stays).",
                          RunExtract});
}  // namespace
