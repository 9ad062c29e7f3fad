// The editor's link to the level check. Until the full check is part of the
// program this holds its player rule, so saving and the scan entries work
// with real findings.
#include <string>

#include "leveleditor/level_editor.h"
#include "shell/dialogs.h"

namespace {
std::string Plural(int count) { return count == 1 ? "" : "S"; }
}  // namespace

void RunLevelScan(int& errors, int& warnings) {
  auto& s = LevelEditor();
  errors = warnings = 0;
  std::vector<std::string> lines;
  if (!s.level) return;
  int players = 0;
  for (uint16_t a : s.level->Planes[kPlaneActors])
    if (a == 5 || a == 6) ++players;
  if (players == 0) {
    lines.emplace_back("ERROR: there is NO player in this level!");
    ++errors;
  } else if (players > 1) {
    lines.emplace_back("WARNING: there are " + std::to_string(players) + " players in this level!");
    ++warnings;
  }
  lines.insert(lines.begin(), "Found " + std::to_string(errors) + " ERROR" + Plural(errors) + " and " +
                                  std::to_string(warnings) + " WARNING" + Plural(warnings));
  s.scanResults = lines;
}

void RunLevelScanAndAsk() {
  int errors = 0, warnings = 0;
  RunLevelScan(errors, warnings);
  if (YesNoBox("Found " + std::to_string(errors) + " ERROR" + Plural(errors) + " and " + std::to_string(warnings) +
                   " WARNING" + Plural(warnings) +
                   "\n\nDo you want to view the results?\n\nNOTE: In Edit Mode, you can press\nF2 to view the latest "
                   "results.",
               errors > 0))
    TextViewer(LevelEditor().scanResults);
}
