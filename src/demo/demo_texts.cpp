// The game keeps the texts of its menus, its help and its ordering screens
// in plain DOS text files: named scripts whose lines starting with "//" are
// commands, each script ending with //END. The demo's are its own and
// short, enough for an engine to find every file it opens at start-up.
#include "demo/demo_texts.h"

#include <string>

namespace {
std::vector<uint8_t> DosText(const std::vector<std::string>& lines) {
  std::vector<uint8_t> bytes;
  for (const std::string& line : lines) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  return bytes;
}

std::vector<std::string> TextScripts() {
  return {
      "Krantel_Title",
      "//FADEIN",
      "//CENTERWINDOW 6 30 6",
      "//SKLINE",
      "//XYTEXT 4 2 Krantel demo game folder",
      "//XYTEXT 4 3 Drawn and composed by Krantel",
      "//WAIT",
      "//END",
      "Krantel_Episode_End",
      "//CENTERWINDOW 6 30 6",
      "//SKLINE",
      "//XYTEXT 4 2 You have reached the end",
      "//XYTEXT 4 3 of the demo level.",
      "//WAIT",
      "//END",
  };
}

std::vector<std::string> OptionScripts() {
  return {
      "Krantel_Options",
      "//CENTERWINDOW 4 30 14",
      "//XYTEXT 9 2 Options",
      "//XYTEXT 6 5 Sound and music",
      "//XYTEXT 6 7 Keyboard and joystick",
      "//XYTEXT 6 9 Game speed",
      "//WAIT",
      "//END",
  };
}

std::vector<std::string> OrderScripts() {
  return {
      "Krantel_Order",
      "//CENTERWINDOW 4 32 12",
      "//XYTEXT 3 2 This folder holds no game.",
      "//XYTEXT 3 4 It was made by Krantel so that",
      "//XYTEXT 3 5 every editor can be tried",
      "//XYTEXT 3 6 without the game's own files.",
      "//WAIT",
      "//END",
  };
}

std::vector<std::string> HelpScripts() {
  return {
      "Krantel_Help",
      "//HELPTEXT 1 1 Keys",
      "Arrows: walk, climb and aim",
      "Ctrl: jump",
      "Alt: fire",
      "Esc: menu",
      "//WAIT",
      "//END",
  };
}
}  // namespace

std::vector<TDemoFile> MakeDemoTexts() {
  return {
      {"TEXT.MNI", DosText(TextScripts())},
      {"OPTIONS.MNI", DosText(OptionScripts())},
      {"ORDERTXT.MNI", DosText(OrderScripts())},
      {"HELP.MNI", DosText(HelpScripts())},
  };
}
