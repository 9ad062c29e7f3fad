// scripts/run in a copy of the tree whose build steps and programs are
// stand-ins: which targets it builds, the settings it writes, the arguments
// the editor gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/settings.h"
#include "support/test_support.h"

namespace {

struct TRunTree {
  std::string root = MakeTempDir();
  std::string tools = MakeTempDir();  // the only programs on PATH

  explicit TRunTree(bool withDosbox) {
    std::filesystem::create_directories(root + "scripts");
    std::filesystem::create_directories(root + "build-run");
    std::filesystem::copy_file(SourceDir() + "/scripts/run", root + "scripts/run");
    Script(root + "scripts/setup", "exit 0");
    Script(root + "build-run/krantel-cli", "mkdir -p \"$2\" && : >\"$2/NUKEM2.CMP\"");
    Script(root + "build-run/krantel", "printf '%s\\n' \"$PWD\" \"$@\" >" + ShellQuote(root + "krantel.args"));
    Script(tools + "cmake", "printf '%s\\n' \"$*\" >>" + ShellQuote(root + "cmake.log"));
    if (withDosbox) Script(tools + "dosbox", "exit 0");
    for (const char* tool : {"bash", "dirname", "mkdir", "ls", "awk", "mktemp", "mv", "nproc", "cat"}) {
      const std::string found = RunCommand(std::string("command -v ") + tool).output;
      std::filesystem::create_symlink(found.substr(0, found.find('\n')), tools + tool);
    }
  }
  static void Script(const std::string& path, const std::string& body) {
    WriteTextFile(path, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
  }
  TCommandResult Run(const std::string& args, bool display) {
    return RunCommand("cd " + ShellQuote(root) + " && env -i PATH=" + ShellQuote(tools) + " HOME=" + ShellQuote(root) +
                      (display ? " DISPLAY=:99" : "") + " " + tools + "bash scripts/run " + args);
  }
  std::string Text(const std::string& name) const {
    const auto bytes = ReadFile(root + name);
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST(RunScript, BuildsTheProgramsOnlyAndSetsTheDosboxPathOnce) {
  struct TCase {
    const char* what;
    bool dosbox;
    std::string ini;   // the user's Krantel.ini before ("" for none)
    std::string path;  // the DOSBox path the editor will read; "@" for the stand-in dosbox
  };
  const TCase cases[] = {
      {"dosbox on PATH", true, "", "@"},
      {"no dosbox", false, "", "*NONE*"},
      {"the user's own path", true, "[dosbox]\r\npath = /opt/dos/box\r\n", "/opt/dos/box"},
      {"an empty path", false, "[DOSBOX]\r\noptions = -fullscreen\r\npath =\r\n", "*NONE*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TRunTree tree(c.dosbox);
    if (!c.ini.empty()) {
      std::filesystem::create_directories(tree.root + "run");
      WriteTextFile(tree.root + "run/Krantel.ini", c.ini);
    }
    TCommandResult r = tree.Run("", false);
    EXPECT_EQ(r.status, 1) << r.output;  // no display: it stops before the editor
    EXPECT_NE(r.output.find("No display found"), std::string::npos) << r.output;
    const std::string cmake = tree.Text("cmake.log");
    EXPECT_NE(cmake.find("--build build-run -j"), std::string::npos) << cmake;
    // The editor first; without a display the rest is built before the script ends.
    const size_t editorBuild = cmake.find("--target krantel krantel-cli\n");
    const size_t laterBuild = cmake.find("--target renvox krantel-replay\n");
    EXPECT_NE(editorBuild, std::string::npos) << cmake;
    EXPECT_NE(laterBuild, std::string::npos) << cmake;
    EXPECT_LT(editorBuild, laterBuild) << cmake;
    // A quick build of its own: no debug information, the shared header.
    EXPECT_NE(cmake.find("-B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG "
                         "-DKRANTEL_QUICK_BUILD=ON"),
              std::string::npos)
        << cmake;

    // The settings as the editor reads them.
    TIniParser ini;
    ini.LoadIniFile(tree.root + "run/Krantel.ini", true);
    EXPECT_EQ(ini.GetString("DOSBOX", "path", "?"), c.path == "@" ? tree.tools + "dosbox" : c.path);
    EXPECT_EQ(ini.GetString("GAME", "dir", ""), tree.root + "run/demo/");
    EXPECT_EQ(ini.GetString("IMFCONVERTER", "path", ""), tree.root + "build-run/renvox");
    EXPECT_EQ(ini.GetString("DOSBOX", "options", ""), c.ini.find("options") != std::string::npos ? "-fullscreen" : "");

    // Later runs rewrite the same entries (perhaps in another order):
    // emptied sections do not pile up.
    const size_t first = tree.Text("run/Krantel.ini").size();
    tree.Run("", false);
    tree.Run("", false);
    EXPECT_EQ(tree.Text("run/Krantel.ini").size(), first);
  }
}

TEST(RunScript, HandsTheEditorALevelGivenRelativeToTheCaller) {
  TRunTree tree(false);
  std::filesystem::create_directories(tree.root + "levels");
  WriteTextFile(tree.root + "levels/L1.MNI", "a level");
  TCommandResult r = tree.Run("levels/L1.MNI", true);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(tree.Text("krantel.args"), tree.root + "run\n" + tree.root + "levels/L1.MNI\n");
}

}  // namespace
