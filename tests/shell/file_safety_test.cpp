// What every save of the program does to the file it replaces: on a full
// disk, and with targets that are write-protected, linked or shared.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>

#include "base/settings.h"
#include "gamedata/cmp_archive.h"
#include "gamedata/level_file.h"
#include "graphics/czone.h"
#include "platform/files.h"
#include "sound/audiot.h"
#include "sprites/anim_file.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_test_support.h"
#include "support/child_run.h"
#include "support/test_support.h"

namespace {

std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Sorted, because two listings of a folder need not come in the same order and the tests compare
// them as whole vectors.
std::vector<std::string> SortedNames(const std::string& dir) {
  std::vector<std::string> names = ListFolder(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Uses lstat, so a symbolic link is described itself and not the file it leads to; the S_ISLNK
// check depends on that. The struct starts zeroed because the result of lstat is not checked.
struct stat Stat(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

// --- a target the user cannot write, a link, a shared file --------------------

// The two saves the program makes of files a user may keep elsewhere.
struct TSaver {
  const char* name;
  // Runs the stream form of the same save on the same object, so a test can compare the file with
  // it byte for byte.
  std::function<std::vector<uint8_t>()> bytes;  // what the save writes
  std::function<bool(const std::string& path, std::string& why)> save;
};

// The lambdas capture the map and the settings by value as shared objects, which keeps them alive
// after this function returns. The level must stay first: the group test takes savers[0].
std::vector<TSaver> Savers() {
  auto map = NewMap();
  map->Width = 64;
  map->CZoneName = "CZONE1.MNI";
  map->Planes[kPlaneSolid][70] = 8;
  auto ini = std::make_shared<TIniParser>();
  ini->Init();
  ini->SetString("GAME", "dir", "/games/duke2/");
  return {
      {"LEVEL.MNI",
       [map] {
         TBytesStream out;
         map->SaveMap(out);
         return out.Bytes();
       },
       [map](const std::string& path, std::string& why) { return map->SaveMap(path, 0, &why) == kSaveOk; }},
      {"Krantel.ini",
       [ini] {
         TBytesStream out;
         ini->SaveIniFile(out);
         return out.Bytes();
       },
       [ini](const std::string& path, std::string& why) {
         // Success is judged by the reason staying empty, so the caller has to pass in an empty
         // string.
         ini->SaveIniFile(path, &why);
         return why.empty();
       }},
  };
}

TEST(FileSafety, LinkedSharedAndProtectedTargetsAsAUserWhoIsNotRoot) {
  enum class TKind { WriteProtected, SymbolicLink, HardLink, GroupOnly };
  const std::vector<uint8_t> old = Text("the old contents");
  for (const TSaver& saver : Savers()) {
    for (TKind kind : {TKind::WriteProtected, TKind::SymbolicLink, TKind::HardLink, TKind::GroupOnly}) {
      // A new folder for each pair of saver and kind, so links and modes of one case cannot reach
      // the next.
      TChildFolder folder;
      const std::string dir = folder.Path(), path = dir + saver.name;
      // The file the save ends up at: through the link, kept in another folder.
      const std::string real = kind == TKind::SymbolicLink ? dir + "kept/" + saver.name : path;
      if (kind == TKind::SymbolicLink) {
        ASSERT_TRUE(CreateFolder(dir + "kept"));
        // The link's text is relative, and the system resolves it from the folder that holds the
        // link, so it leads to dir + "kept/" + name.
        ASSERT_EQ(symlink((std::string("kept/") + saver.name).c_str(), path.c_str()), 0);
      }
      WriteFile(real, old);
      if (kind == TKind::HardLink) {
        // Made after the file is written, since a hard link needs an existing file; both names
        // then share one inode.
        ASSERT_EQ(link(path.c_str(), (dir + "other").c_str()), 0);
      }
      // 0640 differs from the usual 0644, so a save that put a new file with default rights in
      // place would show up in the mode check below.
      chmod(real.c_str(), kind == TKind::WriteProtected ? 0444 : kind == TKind::GroupOnly ? 0640 : 0644);
      // Listed once the links exist, so "other" and "kept" count as part of the folder and only
      // additions or losses made by the save show.
      const std::vector<std::string> before = SortedNames(dir);
      folder.HandOver();
      // Read after HandOver, so that the owner and group compared below are the ones the save
      // itself met.
      const struct stat was = Stat(real);

      // The outcome comes back as text in r.report: "saved", or "refused: " with the reason.
      TChildResult r = RunInChild({true, -1}, [&] {
        std::string why;
        return saver.save(path, why) ? std::string("saved") : "refused: " + why;
      });
      // GTEST_SKIP returns from the whole test, so the remaining savers and kinds are not run
      // either.
      if (!r.skipReason.empty()) GTEST_SKIP() << r.skipReason;
      const std::string what = std::string(saver.name) + " case " + std::to_string(static_cast<int>(kind));

      const struct stat now = Stat(real);
      // st_mode holds the file type as well as the rights, so this also fails if the regular file
      // has become something else.
      EXPECT_EQ(now.st_mode, was.st_mode) << what;
      EXPECT_EQ(now.st_uid, was.st_uid) << what;
      EXPECT_EQ(now.st_gid, was.st_gid) << what;
      EXPECT_EQ(SortedNames(dir), before) << what;  // no temporary file left, the link still a link
      if (kind == TKind::SymbolicLink) {
        EXPECT_TRUE(S_ISLNK(Stat(path).st_mode)) << what;
        // The link's target folder is checked too, as a temporary file could have been left there
        // instead of beside the link.
        EXPECT_EQ(SortedNames(dir + "kept"), std::vector<std::string>{saver.name}) << what;
      }
      if (kind == TKind::WriteProtected) {
        EXPECT_EQ(r.report, "refused: " + path + " is write-protected") << what;
        EXPECT_EQ(ReadFile(real), old) << what;
        // The checks below expect new contents, which a refused save must not produce.
        continue;
      }
      EXPECT_EQ(r.report, "saved") << what;
      EXPECT_EQ(ReadFile(real), saver.bytes()) << what;
      if (kind == TKind::HardLink) {
        // Still one file under both names.
        EXPECT_EQ(now.st_ino, was.st_ino) << what;
        EXPECT_EQ(now.st_nlink, 2u) << what;
        EXPECT_EQ(ReadFile(dir + "other"), saver.bytes()) << what;
      }
    }
  }
}

TEST(FileSafety, AFileOfAGroupTheUserIsNotInKeepsItsGroup) {
  // A new file could not be given that group, so the save writes into the
  // file itself.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file a group its owner is not in";
  TChildFolder folder;
  const std::string path = folder.Path() + "LEVEL.MNI";
  WriteFile(path, Text("the old contents"));
  chmod(path.c_str(), 0664);
  folder.HandOver();
  const struct stat handed = Stat(path);
  // Passes the owner it already has, so only the group changes.
  ASSERT_EQ(lchown(path.c_str(), handed.st_uid, 0), 0);  // group root: the child is not in it
  // Read again after lchown, so the comparisons start from the file with its new group.
  const struct stat was = Stat(path);
  const std::vector<TSaver> savers = Savers();
  const TSaver& level = savers[0];
  TChildResult r = RunInChild({true, -1}, [&] {
    std::string why;
    return level.save(path, why) ? std::string("saved") : "refused: " + why;
  });
  if (!r.skipReason.empty()) GTEST_SKIP() << r.skipReason;
  EXPECT_EQ(r.report, "saved");
  EXPECT_EQ(ReadFile(path), level.bytes());
  const struct stat now = Stat(path);
  EXPECT_EQ(now.st_gid, 0u);
  // The same inode shows that the old file was written in place; a new file renamed over it would
  // have another number.
  EXPECT_EQ(now.st_ino, was.st_ino);
  EXPECT_EQ(now.st_mode, was.st_mode);
  EXPECT_EQ(ListFolder(folder.Path()).size(), 1u);
}

// --- a full disk ------------------------------------------------------------------

// No file may grow past this in the child: every save below writes more.
constexpr int64_t kFullAt = 64;

// One save that must fail. The files in old are laid down first and must hold the same bytes
// afterwards. The save runs in the child, while expected is called in the parent with the same
// folder, so that messages can contain its path.
struct TFullDiskCase {
  const char* what;
  std::map<std::string, std::vector<uint8_t>> old;  // files in the folder before
  std::function<std::string(const std::string& dir)> save;
  std::function<std::string(const std::string& dir)> expected;  // the save's report
};

std::vector<TFullDiskCase> FullDiskCases() {
  // The system's text for EFBIG, the error of a write beyond a file size limit. The limit plays
  // the part of the full disk.
  const std::string tooLarge = " (File too large)";
  // Returns a function because the folder is known only when the case runs. For "LEVEL.MNI" and
  // the folder /tmp/x/ it gives "could not write /tmp/x/LEVEL.MNI (File too large)". The inner
  // lambda copies its captures, as it outlives this call.
  auto couldNot = [tooLarge](const std::string& file) {
    return [file, tooLarge](const std::string& dir) { return "could not write " + dir + file + tooLarge; };
  };
  // For saves whose report does not contain the folder.
  auto fixed = [](const std::string& text) { return [text](const std::string&) { return text; }; };
  auto level = [](const std::string& path) {
    auto map = NewMap();
    map->Width = 64;
    std::string why;
    return map->SaveMap(path, 0, &why) == kSaveOk ? std::string("saved") : why;
  };
  return {
      {"level",
       {{"LEVEL.MNI", Text("old level")}},
       [level](const std::string& dir) { return level(dir + "LEVEL.MNI"); },
       couldNot("LEVEL.MNI")},
      {"hard-linked level",
       {{"LEVEL.MNI", Text("old level")}},
       [level](const std::string& dir) {
         // "no link" does not match the expected report, so the case fails if the second name
         // cannot be made.
         if (link((dir + "LEVEL.MNI").c_str(), (dir + "COPY.MNI").c_str()) != 0) return std::string("no link");
         std::string report = level(dir + "LEVEL.MNI");
         // The other name must show the old bytes too; it goes again, so the
         // folder ends as it began.
         if (ReadFile(dir + "COPY.MNI") != Text("old level")) report += " / the other name changed";
         unlink((dir + "COPY.MNI").c_str());
         return report;
       },
       couldNot("LEVEL.MNI")},
      {"tileset",
       {{"CZONE1.MNI", Text("old tiles")}},
       [](const std::string& dir) {
         TBytesStream zeros(std::vector<uint8_t>(kCZoneFileSize, 0));
         auto zone = LoadCZone(zeros);
         return zone && zone->SaveCZone(dir + "CZONE1.MNI") ? "saved" : "failed";
       },
       fixed("failed")},
      {"sprites",
       {{"ACTRINFO.MNI", Text("old table")}, {"ACTORS.MNI", Text("old frames")}},
       [](const std::string& dir) {
         TSpriteTestFolder game;
         game.folder = dir;
         auto set = std::make_shared<TImageInfo>();
         set->FCount = 1;
         set->FImageEntries.resize(1);
         // Two frames of 40 bytes make 80, more than the 64 allowed, although the first alone
         // would fit.
         for (int f = 0; f < 2; ++f) {
           auto frame = std::make_shared<TDuke2ImageEntry>();
           frame->FWidth = frame->FHeight = 1;
           frame->FRawData.assign(40, static_cast<uint8_t>(f));
           set->FImageEntries[0].push_back(frame);
         }
         SpriteState().sprites = set;
         SpriteState().layoutChanged = true;
         std::string report = SaveSprites() ? "saved" : "failed";
         // Appends each recorded error, so the expected text also proves that there was exactly
         // one.
         for (const std::string& e : game.errors) report += ": " + e;
         return report;
       },
       fixed("failed: ERROR: could not write ACTORS.MNI")},
      {"audio archive",
       {{"AUDIOHED.MNI", Text("old header")}, {"AUDIOT.MNI", Text("old data")}},
       [](const std::string& dir) {
         TMuseAudioT archive;
         archive.NumSounds = 1;
         auto pc = std::make_shared<TAudioPCSpeaker>();
         // These 100 bytes alone pass the limit of 64, so the report names AUDIOT.MNI. The old
         // header has to survive as well, since a new one would not belong to the old data.
         pc->data.assign(100, 40);
         pc->length = 100;
         archive.AudioEntries = {pc, nullptr, nullptr};
         std::string why;
         return archive.SaveArchive(dir + "AUDIOHED.MNI", dir + "AUDIOT.MNI", false, &why) ? "saved" : why;
       },
       couldNot("AUDIOT.MNI")},
      {"animation",
       {{"INTRO.FLI", Text("old animation")}},
       [](const std::string& dir) {
         TAnimFile anim;
         anim.Width = anim.Height = 8;
         anim.FrameCount = 1;
         anim.Colors.assign(256, 0xFF000000u);
         // 64 is 8 * 8, one byte for each pixel of a frame.
         anim.Frames.assign(2, std::vector<uint8_t>(64, 1));
         return anim.SaveAnimFile(dir + "INTRO.FLI") ? "failed" : "saved";  // true is a failure here
       },
       fixed("failed")},
      {"settings",
       {{"Krantel.ini", Text("[GAME]\r\ndir = /old\r\n")}},
       [](const std::string& dir) {
         TIniParser ini;
         ini.Init();
         // The value alone has 67 characters, so the file passes 64 bytes whatever else is
         // written.
         ini.SetString("GAME", "dir", "/a/folder/name/long/enough/to/fill/more/than/the/space/that/is/left");
         std::string why;
         ini.SaveIniFile(dir + "Krantel.ini", &why);
         return why.empty() ? "saved" : why;
       },
       couldNot("Krantel.ini")},
      {"extraction",
       {{"ONE.MNI", Text("old one")}, {"GAME.CMP", {}}},
       [](const std::string& dir) {
         TExtractReport report;
         // ONE.MNI with 100 bytes fails and TWO.MNI with 10 fits, so the count must be 1: a failed
         // entry does not stop the ones after it.
         int written = ExtractCmpFile(dir + "GAME.CMP", dir, false, &report);
         std::string text = std::to_string(written) + " written";
         for (const std::string& line : report.failed) text += "; " + line;
         if (ReadFile(dir + "TWO.MNI") != std::vector<uint8_t>(10, 'B')) text += "; TWO.MNI is not whole";
         return text;
       },
       [tooLarge](const std::string& dir) { return "1 written; could not write " + dir + "ONE.MNI" + tooLarge; }},
  };
}

// The archive for the extraction case: ONE.MNI too large for the disk,
// TWO.MNI small enough.
std::vector<uint8_t> SmallArchive() {
  // The directory has 200 entries of 12 + 4 + 4 = 20 bytes, 4000 in all, so the first file's data
  // starts at offset 4000 and the second's at 4000 + 100 = 4100.
  TBytesStream s;
  auto entry = [&](const std::string& name, uint32_t offset, uint32_t size) {
    std::string field = name;
    // Pads the name with zero bytes to the fixed 12; a longer one would be cut.
    field.resize(12, '\0');
    s.WriteString(field);
    s.WriteInt(offset);
    s.WriteInt(size);
  };
  entry("ONE.MNI", 4000, 100);
  entry("TWO.MNI", 4100, 10);
  // Starts at 2 for the two entries already written. Fewer fillers would move the data away from
  // the offsets given above.
  for (int i = 2; i < 200; ++i) entry("", 0, 0);
  s.WriteVector(std::vector<uint8_t>(100, 'A'));
  s.WriteVector(std::vector<uint8_t>(10, 'B'));
  return s.Bytes();
}

TEST(FileSafety, EverySaveOnAFullDiskKeepsTheOldFileAndSaysSo) {
  for (const TFullDiskCase& c : FullDiskCases()) {
    const std::string dir = MakeTempDir();
    // Written by the parent, where the limit does not apply; the archive with its 4110 bytes could
    // not be created in the child.
    for (const auto& [name, bytes] : c.old) WriteFile(dir + name, name == "GAME.CMP" ? SmallArchive() : bytes);
    const std::vector<std::string> before = SortedNames(dir);
    TChildResult r = RunInChild({false, kFullAt}, [&] { return c.save(dir); });
    if (!r.skipReason.empty()) GTEST_SKIP() << r.skipReason;
    EXPECT_EQ(r.report, c.expected(dir)) << c.what;
    for (const auto& [name, bytes] : c.old) {
      // Its bytes in the table are empty and not what was written, so comparing them would fail.
      if (name == "GAME.CMP") continue;
      EXPECT_EQ(ReadFile(dir + name), bytes) << c.what << ": " << name;
    }
    std::vector<std::string> after = SortedNames(dir);
    // Does nothing in the other cases, where no such file exists.
    std::erase(after, "TWO.MNI");        // the one file the extraction could write
    EXPECT_EQ(after, before) << c.what;  // nothing half-written left behind
  }
}

}  // namespace
