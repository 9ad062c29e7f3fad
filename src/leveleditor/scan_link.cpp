// The editor's link to the level check: the current level with its tileset,
// the latest lines kept for F2.
#include "leveleditor/level_editor.h"
#include "leveleditor/level_scan.h"

void RunLevelScan(int& errors, int& warnings) {
  auto& s = LevelEditor();
  errors = warnings = 0;
  if (!s.level) return;
  ScanLevel(*s.level, s.tileset.get(), errors, warnings);
  s.scanResults = LatestScanResults();
}

void RunLevelScanAndAsk() {
  auto& s = LevelEditor();
  if (!s.level) return;
  ScanLevelAndAsk(*s.level, s.tileset.get());
  s.scanResults = LatestScanResults();
}
