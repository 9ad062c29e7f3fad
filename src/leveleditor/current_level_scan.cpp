#include "leveleditor/current_level_scan.h"

#include "leveleditor/level_document.h"
#include "ui/dialogs.h"
#include "ui/text_viewer.h"

TLevelScanReport RunLevelScan() {
  auto& s = LevelEditor();
  if (!s.level) return {};
  TLevelScanReport report = ScanLevel(*s.level, s.graphics.tileset.get(), CurrentLevelPath());
  s.scanResults = report.lines;
  return report;
}

void RunLevelScanAndAsk() {
  if (!LevelEditor().level) return;
  const TLevelScanReport report = RunLevelScan();
  const std::string question = ScanSummary(report) +
                               "\n\nDo you want to view the results?\n\nNOTE: In Edit Mode, you can press\nF2 to view "
                               "the latest results.";
  if (YesNoBox(question, report.errors > 0)) TextViewer(report.lines);
}
