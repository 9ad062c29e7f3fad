/*
 * Checks how timed register writes become a byte stream of four-byte commands (register, value,
 * 16-bit delay) and how two passes shrink that stream. Put() and Wait() build it, and Done()
 * completes the last delay word. The tests of the passes skip that route: they load commands
 * straight into the buffer, run a pass and decode the result for comparison. In both passes the
 * total playing time has to stay the same while commands disappear.
 */
#include "music/imf_creator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"

namespace {
using Bytes = std::vector<uint8_t>;

struct TCommand {
  int reg, value, delay;
  bool operator==(const TCommand&) const = default;
};

// Only whole commands are decoded, so a write whose delay word is still pending does not show up;
// call Done() first.
std::vector<TCommand> Commands(const TImfCreator& c) {
  std::vector<TCommand> out;
  for (int p = 0; p + 4 <= c.length; p += 4)
    out.push_back({c.data[p], c.data[p + 1], c.data[p + 2] | (c.data[p + 3] << 8)});
  return out;
}

void Load(TImfCreator& c, const std::vector<TCommand>& commands) {
  // Resetting the length discards the earlier content, which lets one creator be loaded more than
  // once.
  c.length = 0;
  for (const auto& k : commands) {
    c.data[c.length++] = static_cast<uint8_t>(k.reg);
    c.data[c.length++] = static_cast<uint8_t>(k.value);
    c.data[c.length++] = static_cast<uint8_t>(k.delay & 0xFF);
    c.data[c.length++] = static_cast<uint8_t>(k.delay >> 8);
  }
}

class ImfCreatorTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLog(); }
};

TEST_F(ImfCreatorTest, WritesCommandsWithTheTimeUntilTheNextWrite) {
  struct TCase {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each works only on
    // the creator it is given.
    void (*script)(TImfCreator&);
    Bytes expected;
  };
  const TCase cases[] = {
      {"waits add up",
       [](TImfCreator& c) { c.Put(0xA0, 1), c.Wait(3), c.Wait(2), c.Put(0xB0, 0x31), c.Done(); },
       {0xA0, 0x01, 0x05, 0x00, 0xB0, 0x31, 0x00, 0x00}},
      {"wait before the first write joins its delay",
       [](TImfCreator& c) { c.Wait(4), c.Put(0x20, 7), c.Done(); },
       {0x20, 0x07, 0x04, 0x00}},
      {"done without pending write adds nothing", [](TImfCreator& c) { c.Done(), c.Done(); }, {}},
      {"delay word is little-endian",
       [](TImfCreator& c) { c.Put(0x43, 9), c.Wait(0x1234), c.Done(); },
       {0x43, 0x09, 0x34, 0x12}},
      {"register and value are cut to a byte",
       [](TImfCreator& c) { c.Put(0x1A0, 0x2FF), c.Done(); },
       {0xA0, 0xFF, 0x00, 0x00}},
  };
  for (const auto& tc : cases) {
    // A new creator for each case, so no pending write or waiting time carries over.
    TImfCreator c;
    tc.script(c);
    EXPECT_EQ(c.Bytes(), tc.expected) << tc.name;
  }
}

TEST_F(ImfCreatorTest, LongPausesRepeatTheWriteSoNoTimeIsLost) {
  TImfCreator c;
  c.Put(0xB0, 0x31);
  // A delay word holds at most 65535, so 131080 ticks are split into 65535 + 65535 + 10, each part
  // attached to a repeat of the same write.
  c.Wait(65535 * 2 + 10);
  c.Put(0xA0, 1);
  c.Done();
  EXPECT_EQ(Commands(c),
            (std::vector<TCommand>{{0xB0, 0x31, 65535}, {0xB0, 0x31, 65535}, {0xB0, 0x31, 10}, {0xA0, 1, 0}}));

  // After the register-0 marker the filler is the note-select register, so a
  // song never holds more than three register-0 commands.
  TImfCreator z;
  z.Put(0, 0);
  z.Wait(70000);
  z.Done();
  EXPECT_EQ(Commands(z), (std::vector<TCommand>{{0, 0, 65535}, {0x08, 0, 70000 - 65535}}));

  // The redundant pass keeps a repeat whose delay would not fit elsewhere.
  c.RemoveRedundantCommands();
  // Joining two of these would need a delay of 131070 or 65545, more than 16 bits hold, so the
  // repeats stay although they change no register.
  EXPECT_EQ(Commands(c),
            (std::vector<TCommand>{{0xB0, 0x31, 65535}, {0xB0, 0x31, 65535}, {0xB0, 0x31, 10}, {0xA0, 1, 0}}));
}

TEST_F(ImfCreatorTest, FullBufferThrows) {
  TImfCreator c;
  for (int i = 0; i < TImfCreator::kCapacity / 4; ++i) c.Put(0x20, i & 0xFF);  // the last delay word is still pending
  try {
    // The buffer holds kCapacity - 2 bytes here. This call first completes the pending delay word,
    // which fills it exactly, and then finds no room for its own two bytes.
    c.Put(0x20, 0);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "IMF Creator Exception: buffer full");
  }
  EXPECT_EQ(c.length, TImfCreator::kCapacity);  // what was written stays
}

TEST_F(ImfCreatorTest, DummyPassKeepsTheLastWritePerRegisterInAnInstant) {
  struct TCase {
    const char* name;
    std::vector<TCommand> in, out;
  };
  // An instant is a run of commands joined by delay 0, and its closing delay moves to whichever
  // command ends up last. In the first case 0x43 is written twice; value 3 wins, sorts behind 0x20
  // and keeps the 5 ticks. Key-off and key-on on the same 0xB0 register are the exception:
  // dropping the first would lose the restart of the note. In the fourth case 0xB1 = 0x10 leads,
  // and the 3 ticks pass from 0x40 to the final key-on.
  const TCase cases[] = {
      {"sorted, last value wins",
       {{0x43, 1, 0}, {0x20, 2, 0}, {0x43, 3, 5}, {0xA0, 4, 0}},
       {{0x20, 2, 0}, {0x43, 3, 5}, {0xA0, 4, 0}}},
      {"key off then key on both stay, in order",
       {{0x20, 1, 2}, {0xB0, 0x11, 0}, {0xB0, 0x31, 7}},
       {{0x20, 1, 2}, {0xB0, 0x11, 0}, {0xB0, 0x31, 7}}},
      {"a doubled key write at the very start is joined", {{0xB0, 0x11, 0}, {0xB0, 0x31, 7}}, {{0xB0, 0x31, 7}}},
      {"the earlier key write stays where the second came",
       {{0x01, 1, 1}, {0xB1, 0x10, 0}, {0xA1, 5, 0}, {0xB1, 0x30, 0}, {0x40, 9, 3}},
       {{0x01, 1, 1}, {0xB1, 0x10, 0}, {0x40, 9, 0}, {0xA1, 5, 0}, {0xB1, 0x30, 3}}},
      {"delays between instants survive",
       {{0xA0, 1, 1}, {0xA0, 2, 2}, {0xA0, 3, 3}},
       {{0xA0, 1, 1}, {0xA0, 2, 2}, {0xA0, 3, 3}}},
  };
  for (const auto& tc : cases) {
    TImfCreator c;
    Load(c, tc.in);
    c.RemoveDummyCommands();
    EXPECT_EQ(Commands(c), tc.out) << tc.name;
  }
}

TEST_F(ImfCreatorTest, RedundantPassDropsWritesThatChangeNothing) {
  struct TCase {
    const char* name;
    std::vector<TCommand> in, out;
  };
  // A write is compared with the last value kept for its register, so 5, 6, 5 all stay. The delay
  // of a dropped write goes to the command kept just before it, whatever its register: 0xA0 ends
  // with 1 + 4 = 5.
  const TCase cases[] = {
      {"same value later: delay joins the kept write",
       {{0x40, 5, 10}, {0x40, 5, 3}, {0xA0, 1, 0}},
       {{0x40, 5, 13}, {0xA0, 1, 0}}},
      {"repeated key-on is dropped too",
       {{0xB0, 0x31, 1}, {0xA0, 2, 1}, {0xB0, 0x31, 4}},
       {{0xB0, 0x31, 1}, {0xA0, 2, 5}}},
      {"a changed value stays", {{0x40, 5, 1}, {0x40, 6, 1}, {0x40, 5, 1}}, {{0x40, 5, 1}, {0x40, 6, 1}, {0x40, 5, 1}}},
  };
  for (const auto& tc : cases) {
    TImfCreator c;
    Load(c, tc.in);
    c.RemoveRedundantCommands();
    EXPECT_EQ(Commands(c), tc.out) << tc.name;
  }
}

TEST_F(ImfCreatorTest, PassesLogTheReductionWithTruncatedPercentage) {
  TImfCreator c;
  Load(c, {{0x40, 5, 1}, {0x40, 5, 1}, {0x41, 5, 1}});
  c.RemoveRedundantCommands();
  // 8 / 12 is 66.666...%, which rounding would show as 66.67.
  EXPECT_NE(LoggedText().find("ImfCreator :: RemoveRedundantCommands() reduced IMF size from 12 to 8 bytes (66.66% of "
                              "previous size)"),
            std::string::npos)
      << LoggedText();
  // With nothing to remove the pass still logs its line, at 100.00%.
  Load(c, {{0x40, 5, 1}});
  c.RemoveDummyCommands();
  EXPECT_NE(LoggedText().find("ImfCreator :: RemoveDummyCommands() reduced IMF size from 4 to 4 bytes (100.00% of "
                              "previous size)"),
            std::string::npos)
      << LoggedText();
}
}  // namespace
