/*
 * Checks that console notes go to the stream set for them and are also captured until a reset.
 */
#include "base/console.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/test_support.h"

namespace {

TEST(ConsoleNote, GoesWhereTheProgramPointsItAndIsCaptured) {
  ResetConsoleNotes();
  const std::string path = MakeTempDir() + "notes.txt";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  SetConsoleNoteStream(file);
  ConsoleNote("GIF Warning: one\n");
  ConsoleNote("two\n");
  // Detached before the file is closed, so the third note must appear in the capture but not in
  // the file.
  SetConsoleNoteStream(nullptr);
  ConsoleNote("three\n");  // captured only
  std::fclose(file);
  const std::vector<uint8_t> written = ReadFile(path);
  EXPECT_EQ(std::string(written.begin(), written.end()), "GIF Warning: one\ntwo\n");
  EXPECT_EQ(CapturedConsoleNotes(), "GIF Warning: one\ntwo\nthree\n");
  ResetConsoleNotes();
  EXPECT_EQ(CapturedConsoleNotes(), "");
}

}  // namespace
