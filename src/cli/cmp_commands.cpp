// krantel-cli cmp list / extract / pack / replace: the game's archive from the console.
#include <cstdio>

#include "base/text_util.h"
#include "cli/cli.h"
#include "gamedata/cmp_archive.h"
#include "gamedata/cmp_writer.h"
#include "platform/files.h"

namespace {
// Gives a missing file and a file of the wrong format different messages. The message is already
// printed when this returns false, so callers just return 1.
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
  // The checks above went by path, so the file can still vanish or be locked before this open.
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
  // The result of CreateFolder is not looked at here: the second FileType test catches a failed
  // creation as well as a plain file that already has this name.
  if (FileType(dir) == TFileType::None) CreateFolder(dir);
  if (FileType(dir) != TFileType::Folder) {
    std::fprintf(stderr, "%s is not a folder\n", dir.c_str());
    return 1;
  }
  TExtractReport report;
  int written = ExtractCmpFile(args[0], dir, false, &report);
  // A negative count means that the archive itself could not be opened. Trouble with single files
  // is told through the report instead.
  if (written < 0) {
    std::fprintf(stderr, "cannot open %s\n", args[0].c_str());
    return 1;
  }
  // Skipped and failed entries are both named on stderr, but just the failed ones change the exit
  // status: three files written and one skipped gives 0, three written and one failed gives 1.
  for (const std::string& line : report.skipped) std::fprintf(stderr, "%s\n", line.c_str());
  for (const std::string& line : report.failed) std::fprintf(stderr, "%s\n", line.c_str());
  std::printf("%d files extracted to %s\n", written, dir.c_str());
  return report.failed.empty() ? 0 : 1;
}

// Writes the archive in the game's layout, or says which files do not fit.
int WriteArchive(const char* command, const std::string& path, const std::vector<TCmpFile>& files) {
  // Tested before anything is saved, so a list that is too long leaves the file at path as it was.
  // Both pack and replace rely on this.
  const std::vector<std::string> overflow = CmpOverflow(files);
  if (!overflow.empty()) {
    // One directory entry is kept for the end entry with the file count, so 200 entries leave room
    // for 199 files.
    std::fprintf(stderr, "cmp %s: the archive's directory holds %d files; these do not fit:\n", command,
                 kGameCmpEntries - 1);
    for (const std::string& name : overflow) std::fprintf(stderr, "  %s\n", name.c_str());
    return 1;
  }
  if (!SaveCmpArchive(path, files, kGameCmpEntries)) {
    std::fprintf(stderr, "cmp %s: cannot write %s\n", command, path.c_str());
    return 1;
  }
  std::printf("%zu files in %s\n", files.size(), path.c_str());
  return 0;
}

int RunPack(const std::vector<std::string>& args) {
  if (args.size() != 2) return CliUsage("cmp", "pack");
  std::vector<TCmpFile> files;
  std::vector<std::string> refused, skipped;
  if (!CollectCmpFiles(args[0], files, refused, &skipped, args[1])) {
    std::fprintf(stderr, "cmp pack: cannot read the files of %s\n", args[0].c_str());
    return 1;
  }
  for (const std::string& why : skipped) std::fprintf(stderr, "cmp pack: skipped %s\n", why.c_str());
  if (!refused.empty()) {
    for (const std::string& why : refused) std::fprintf(stderr, "cmp pack: %s\n", why.c_str());
    return 1;
  }
  return WriteArchive("pack", args[1], files);
}

int RunReplace(const std::vector<std::string>& args) {
  if (args.size() < 2) return CliUsage("cmp", "replace");
  if (!CheckArchive(args[0])) return 1;
  std::vector<TCmpFile> archive;
  if (!ReadCmpFiles(args[0], archive)) {
    std::fprintf(stderr, "cmp replace: cannot read the files of %s\n", args[0].c_str());
    return 1;
  }
  std::vector<TCmpFile> files;
  const std::string archiveName = UpperCase(StripDir(args[0]));
  for (size_t i = 1; i < args.size(); ++i) {
    TCmpFile file{UpperCase(StripDir(args[i])), {}};
    // The archive, or one of its name, inside itself would grow at every replace.
    if (IsSameFile(args[i], args[0]) || IsSameFile(args[0], args[i]) || file.Name == archiveName) {
      std::fprintf(stderr, "cmp replace: skipped %s: the archive itself\n", args[i].c_str());
      continue;
    }
    if (FileType(args[i]) != TFileType::File || !ReadFileBytes(args[i], file.Data)) {
      std::fprintf(stderr, "cmp replace: cannot read %s\n", args[i].c_str());
      return 1;
    }
    if (!CanStoreInCmp({file})) {
      std::fprintf(stderr, "cmp replace: %s cannot stand in an archive (at most 12 characters, safe to extract)\n",
                   StripDir(args[i]).c_str());
      return 1;
    }
    files.push_back(std::move(file));
  }
  if (files.empty()) {
    std::fprintf(stderr, "cmp replace: no file to put into %s\n", args[0].c_str());
    return 1;
  }
  ReplaceCmpFiles(archive, files);
  return WriteArchive("replace", args[0], archive);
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
TCliRegistrar packReg({"cmp", "pack", "DIR OUT.CMP", "a new CMP archive of every file in DIR",
                       "Writes every file of DIR (not its subfolders) into a new archive OUT.CMP in the\n"
                       "game's layout: a directory of 200 entries, the files under their names in\n"
                       "capitals and sorted by them, and the end entry holding the file count. Refuses\n"
                       "names longer than 12 characters, names unsafe to extract, names that clash in\n"
                       "capitals, and more than 199 files, naming each; OUT.CMP is then not written.\n"
                       "Skipped and named on stderr: subfolders, FIFOs and devices, symbolic links that\n"
                       "lead out of DIR, and OUT.CMP itself or any file of its name.",
                       RunPack});
TCliRegistrar replaceReg({"cmp", "replace", "ARCHIVE FILE...", "replace or add files in a CMP archive",
                          "Each FILE takes the place of the archive's entry of the same name (without\n"
                          "regard to case) or is added at the end, under its name in capitals. The new\n"
                          "archive is written through a temporary file, so a failure leaves ARCHIVE as\n"
                          "it was. Refuses more files than the directory holds, naming those left over.\n"
                          "A FILE that is ARCHIVE itself or has its name is skipped and named on stderr.",
                          RunReplace});
}  // namespace
