#include "base/user_files.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>

#include "platform/files.h"
#include "platform/user_folders.h"
#include "support/test_support.h"

namespace {

#ifndef _WIN32
struct TFolderCase {
  TUserFolder which;
  const char* variable;
  const char* value;  // nullptr: unset
  const char* home;
  const char* expected;
};

TEST(UserFolders, FollowTheXdgVariablesWithTheirDefaults) {
  const TFolderCase cases[] = {
      {TUserFolder::Config, "XDG_CONFIG_HOME", "/x/conf", "/home/u", "/x/conf/krantel/"},
      {TUserFolder::Config, "XDG_CONFIG_HOME", "/x/conf/", "/home/u", "/x/conf/krantel/"},
      {TUserFolder::Config, "XDG_CONFIG_HOME", nullptr, "/home/u", "/home/u/.config/krantel/"},
      {TUserFolder::Config, "XDG_CONFIG_HOME", "", "/home/u", "/home/u/.config/krantel/"},
      // A relative value is not a base folder; the default stands.
      {TUserFolder::Config, "XDG_CONFIG_HOME", "conf", "/home/u/", "/home/u/.config/krantel/"},
      {TUserFolder::State, "XDG_STATE_HOME", "/x/state", "/home/u", "/x/state/krantel/"},
      {TUserFolder::State, "XDG_STATE_HOME", nullptr, "/home/u", "/home/u/.local/state/krantel/"},
      {TUserFolder::Data, "XDG_DATA_HOME", "/x/data", "/home/u", "/x/data/krantel/"},
      {TUserFolder::Data, "XDG_DATA_HOME", nullptr, "/home/u", "/home/u/.local/share/krantel/"},
      // Without a home the defaults cannot be had.
      {TUserFolder::Data, "XDG_DATA_HOME", nullptr, "", ""},
      {TUserFolder::Data, "XDG_DATA_HOME", "/x/data", "", "/x/data/krantel/"},
  };
  for (const auto& c : cases) {
    TEnvOverride variable(c.variable, c.value ? c.value : "", c.value == nullptr);
    TEnvOverride home("HOME", c.home);
    EXPECT_EQ(UserFolder(c.which), c.expected) << c.variable << "=" << (c.value ? c.value : "(unset)");
  }
}

// A test program lies in the build folder, never in an installation.
TEST(UserFolders, ABuildFolderIsNoInstallation) { EXPECT_FALSE(InstalledProgram()); }

class UserFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDir = CurrentDir();
    dir = MakeTempDir();
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(oldDir.c_str()), 0); }
  std::string oldDir, dir;
};

TEST_F(UserFilesTest, TheWorkingFolderWinsAndAnInstallationUsesTheUserFolders) {
  TEnvOverride config("XDG_CONFIG_HOME", dir + "config");
  TEnvOverride state("XDG_STATE_HOME", dir + "state");
  struct TCase {
    bool installed;
    bool iniHere;
    std::string settings, log;
  };
  const TCase cases[] = {
      {false, false, "Krantel.ini", ""},
      {false, true, "Krantel.ini", ""},
      {true, true, "Krantel.ini", ""},
      {true, false, dir + "config/krantel/Krantel.ini", dir + "state/krantel/log.txt"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir + "config");
    std::filesystem::remove_all(dir + "state");
    std::filesystem::remove(dir + "Krantel.ini");
    if (c.iniHere) WriteTextFile(dir + "Krantel.ini", "[GAME]\n");
    TUserFiles files = LocateUserFiles(c.installed);
    EXPECT_EQ(files.settings, c.settings) << c.installed << c.iniHere;
    EXPECT_EQ(files.log, c.log) << c.installed << c.iniHere;
    // The folders are there for the first save, and only when used.
    EXPECT_EQ(FileType(dir + "config/krantel") == TFileType::Folder, !c.log.empty());
    EXPECT_EQ(FileType(dir + "state/krantel") == TFileType::Folder, !c.log.empty());
  }
}

TEST_F(UserFilesTest, AnInstallationWithoutAHomeKeepsTheWorkingFolder) {
  TEnvOverride config("XDG_CONFIG_HOME", "", true);
  TEnvOverride state("XDG_STATE_HOME", "", true);
  TEnvOverride home("HOME", "", true);
  TUserFiles files = LocateUserFiles(true);
  EXPECT_EQ(files.settings, "Krantel.ini");
  EXPECT_EQ(files.log, "");
}
#endif

}  // namespace
