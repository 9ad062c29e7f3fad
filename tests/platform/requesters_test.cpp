#include "platform/requesters.h"

#include <gtest/gtest.h>

#include "platform/system.h"
#include "support/test_support.h"

namespace {

using TArgs = std::vector<std::string>;

// The dialog programs of Linux desktops (Windows has requesters of its own).
#ifndef _WIN32
TEST(Requesters, ZenityFilterAndPaths) {
  std::string dir = MakeTempDir();
  EXPECT_EQ(FileRequesterCommand(TDialogTool::Zenity, "Open CMP file",
                                 "Duke Nukem II CMP Files (*.CMP):CMP;All files:*", false, ""),
            (TArgs{"zenity", "--file-selection", "--title=Open CMP file",
                   "--file-filter=Duke Nukem II CMP Files (*.CMP) | *.cmp *.CMP", "--file-filter=All files | *"}));
  EXPECT_EQ(FileRequesterCommand(TDialogTool::Zenity, "Save", "Pictures:bmp, Gif,png;a|b:7z", true, dir),
            (TArgs{"zenity", "--file-selection", "--title=Save", "--save", "--confirm-overwrite", "--filename=" + dir,
                   "--file-filter=Pictures | *.bmp *.BMP *.gif *.GIF *.png *.PNG", "--file-filter=a/b | *.7z *.7Z"}));
  // A file path is the suggested name; a folder opens as itself.
  EXPECT_EQ(DirRequesterCommand(TDialogTool::Zenity, "Pick", dir.substr(0, dir.size() - 1)),
            (TArgs{"zenity", "--file-selection", "--directory", "--title=Pick", "--filename=" + dir}));
  EXPECT_EQ(FileRequesterCommand(TDialogTool::Zenity, "t", "", false, dir + "x.mni"),
            (TArgs{"zenity", "--file-selection", "--title=t", "--filename=" + dir + "x.mni"}));
}

TEST(Requesters, KdialogFilterAndPaths) {
  EXPECT_EQ(FileRequesterCommand(TDialogTool::Kdialog, "Open CMP file",
                                 "Duke Nukem II CMP Files (*.CMP):CMP;All files:*", false, "/games/"),
            (TArgs{"kdialog", "--title", "Open CMP file", "--getopenfilename", "/games/",
                   "*.cmp *.CMP|Duke Nukem II CMP Files (*.CMP)\n*|All files"}));
  auto save = FileRequesterCommand(TDialogTool::Kdialog, "S", "Level:mni", true, "");
  ASSERT_EQ(save.size(), 6u);
  EXPECT_EQ(save[3], "--getsavefilename");
  EXPECT_FALSE(save[4].empty());  // kdialog needs a start folder
  EXPECT_EQ(DirRequesterCommand(TDialogTool::Kdialog, "D", "/games"),
            (TArgs{"kdialog", "--title", "D", "--getexistingdirectory", "/games/"}));
}

TEST(Requesters, QuestionsAndNotificationsAreNeverMarkup) {
  const std::string text = "<b>x</b> & \"y\"\n\nz";
  EXPECT_EQ(ConfirmCommand(TDialogTool::Zenity, text, false),
            (TArgs{"zenity", "--question", "--no-markup", "--title=Krantel", "--text=" + text}));
  EXPECT_EQ(NotifyCommand(TDialogTool::Zenity, text, true),
            (TArgs{"zenity", "--error", "--no-markup", "--title=Krantel", "--text=" + text}));
  EXPECT_EQ(ConfirmCommand(TDialogTool::Kdialog, text, true),
            (TArgs{"kdialog", "--title", "Krantel", "--warningyesno", text}));
  EXPECT_EQ(NotifyCommand(TDialogTool::Kdialog, text, false),
            (TArgs{"kdialog", "--title", "Krantel", "--msgbox", text}));
  EXPECT_TRUE(NotifyCommand(TDialogTool::None, text, false).empty());
}

// A stand-in zenity on PATH records its arguments and answers like the real one.
TEST(Requesters, SpawnsTheToolAndReadsItsAnswer) {
  std::string dir = MakeTempDir();
  WriteTextFile(dir + "zenity",
                "#!/bin/sh\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$(dirname \"$0\")/args.txt\"; done\n"
                "case \"$1\" in --question) exit 1;; --file-selection) echo '/picked/a b.cmp';; esac\n");
  ASSERT_EQ(RunProcess({"chmod", "+x", dir + "zenity"}), 0);
  std::string oldPath = GetEnv("PATH"), oldDisplay = GetEnv("DISPLAY"), oldDesktop = GetEnv("XDG_CURRENT_DESKTOP");
  SetEnv("PATH", dir + ":" + oldPath);
  SetEnv("DISPLAY", ":99");
  SetEnv("XDG_CURRENT_DESKTOP", "GNOME");
  SetHeadlessRun(false);
  SetScriptedRequesters(false);
  TDialogTool tool = NativeDialogTool();
  std::string file = RequestFile("Open; $(x)", "CMP:cmp", false, "");
  bool yes = Confirm("really?");
  SetScriptedRequesters(true);
  SetHeadlessRun(true);
  SetEnv("PATH", oldPath);
  if (oldDisplay.empty())
    UnsetEnv("DISPLAY");
  else
    SetEnv("DISPLAY", oldDisplay);
  if (oldDesktop.empty())
    UnsetEnv("XDG_CURRENT_DESKTOP");
  else
    SetEnv("XDG_CURRENT_DESKTOP", oldDesktop);
  EXPECT_EQ(tool, TDialogTool::Zenity);
  EXPECT_EQ(file, "/picked/a b.cmp");
  EXPECT_FALSE(yes);
  auto args = ReadFile(dir + "args.txt");
  EXPECT_EQ(std::string(args.begin(), args.end()),
            "--file-selection\n--title=Open; $(x)\n--file-filter=CMP | *.cmp *.CMP\n"
            "--question\n--no-markup\n--title=Krantel\n--text=really?\n");
}
#endif

// What the Windows file dialogs get: label and patterns as NUL-separated
// pairs (the case stays as given: Windows matches names without it).
TEST(Requesters, WindowsFilterSpec) {
  using namespace std::string_literals;
  EXPECT_EQ(WindowsFilterSpec("Duke Nukem II CMP Files (*.CMP):CMP;All files:*"),
            "Duke Nukem II CMP Files (*.CMP)\0*.CMP\0All files\0*.*\0\0"s);
  EXPECT_EQ(WindowsFilterSpec("Pictures:bmp, Gif,png"), "Pictures\0*.bmp;*.Gif;*.png\0\0"s);
  EXPECT_EQ(WindowsFilterSpec(":mni;Empty:"), "*.mni\0*.mni\0\0"s);  // no label: the pattern; no patterns: dropped
  EXPECT_EQ(WindowsFilterSpec(""), "");
  EXPECT_EQ(WindowsDefaultExtension("IMF Files:IMF,WLF;All Files:*"), "IMF");
  EXPECT_EQ(WindowsDefaultExtension("All Files:*;IMF Files:IMF"), "");
  EXPECT_EQ(WindowsDefaultExtension(""), "");
}

TEST(Requesters, ScriptedAnswersComeInOrder) {
  ASSERT_TRUE(ScriptedRequesters());
  EXPECT_EQ(NativeDialogTool(), TDialogTool::None);  // tests never pop up dialogs
  QueueFileAnswer("a");
  QueueFileAnswer(std::nullopt);
  QueueDirAnswer("d");
  QueueConfirmAnswer(true);
  EXPECT_EQ(RequestFile("t", "All:*", false, ""), "a");
  EXPECT_EQ(RequestFile("t", "All:*", false, ""), "");
  EXPECT_EQ(RequestFile("t", "All:*", false, ""), "");  // none queued
  EXPECT_EQ(RequestDir("t", ""), "d");
  EXPECT_TRUE(Confirm("?"));
  EXPECT_FALSE(Confirm("?"));
  ClearRecordedNotifications();
  Notify("hello", true);
  ASSERT_EQ(RecordedNotifications().size(), 1u);
  EXPECT_EQ(RecordedNotifications()[0].text, "hello");
  EXPECT_TRUE(RecordedNotifications()[0].serious);
  ClearRecordedNotifications();
}

}  // namespace
