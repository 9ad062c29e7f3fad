#include "ui/menu_screen.h"

#include <deque>

#include "ui/screen_fixture.h"

namespace {

struct TMenuScreenCase {
  const char* steps;
  bool loaded;
  std::deque<bool> answers;  // the close rule's answers, in turn; true once they run out
  int works, edits, asks;
  bool left, ended;  // the menu returned by itself; the program ended
};

TEST_F(ShellScreenTest, MenuScreenRunsItsTable) {
  // Entries: Work (needs the document), Plain, Back. Enter on Work without a
  // document shows the message (a second Enter dismisses it) instead of working.
  const TMenuScreenCase cases[] = {
      {"key Return\nkey Return\nkey Up\nkey Return", false, {}, 0, 0, 1, true, false},
      {"key Return\nkey Return\nkey Up\nkey Return", true, {}, 2, 0, 1, true, false},
      {"key Down\nkey Return\nkey Down\nkey Return", false, {}, 0, 0, 1, true, false},
      // Escape goes to the edit screen while a document is loaded, else leaves.
      {"key Escape\nkey Up\nkey Return", true, {}, 0, 1, 1, true, false},
      {"key Escape", false, {}, 0, 0, 1, true, false},
      // A refused leave keeps the menu; the close request at the end asks again.
      {"key Up\nkey Return\nwait 2", true, {false}, 0, 0, 2, false, true},
      {"key Escape\nkey Escape", false, {false}, 0, 0, 2, true, false},
      {"close", true, {}, 0, 0, 1, false, true},
      {"close\nkey Down\nkey Return", true, {false}, 0, 0, 2, false, true},
  };
  for (const auto& c : cases) {
    int works = 0, plains = 0, edits = 0, asks = 0;
    std::deque<bool> answers = c.answers;
    TMenuScreen screen;
    screen.entries = {
        {"Work", [&] { return ++works, TMenuStep::Stay; }, "Nothing loaded!"},
        {"Plain", [&] { return ++plains, TMenuStep::Reopen; }},
        {"Back", LeaveMenu},
    };
    screen.loaded = [&] { return c.loaded; };
    screen.editScreen = [&] { ++edits; };
    screen.mayClose = [&] {
      ++asks;
      if (answers.empty()) return true;
      const bool answer = answers.front();
      answers.pop_front();
      return answer;
    };
    const TScriptResult result = Run(c.steps, [&] {
      OpenScreen();
      RunMenuScreen(screen, 20);
    });
    EXPECT_EQ(works, c.works) << c.steps;
    EXPECT_EQ(edits, c.edits) << c.steps;
    EXPECT_EQ(asks, c.asks) << c.steps;
    EXPECT_EQ(result.finished && !ended, c.left) << c.steps;
    EXPECT_EQ(ended, c.ended) << c.steps;
  }
}

}  // namespace
