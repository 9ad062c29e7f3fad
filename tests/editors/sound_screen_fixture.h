// The sound screens run headless on a small game folder: six sounds, an
// audio archive written by the archive model, one digitized file, Renvox
// as the IMF converter.
#pragma once

#include <string>

#include "editors/audiot_editor.h"
#include "editors/voc_converter.h"
#include "ui/screen_fixture.h"

// Sounds 0..5 have PC-speaker chunks, 0..2 AdLib chunks; no digitized
// chunks; one song after them. PC 0 starts with a silent byte; AdLib 1 is
// all 102; PC 2 is {160, 0}. SB_1.MNI (sound 0) is a loose VOC file.
constexpr int kSounds = 6;
TMuseAudioT MakeSoundArchive();
TAudioSample MakeDigitizedSample();

// Screen positions at 640x480.
constexpr int kListLeft = 48, kListTop = 72;  // the sound list's box
inline int SoundRowY(int row) { return kListTop + 8 * (3 + row) + 4; }
constexpr int kEditorLeft = 48, kEditorTop = 112;  // the sound editors' box
inline int GraphX(int byte) { return kEditorLeft + 152 + byte; }

class SoundScreenTest : public ShellScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes the archive (as made or changed) into the game folder.
  void WriteArchive(TMuseAudioT& archive);
  // Runs body with the screen open; with loaded, the archive of the game
  // folder is loaded first.
  TScriptResult OnScreen(const std::string& steps, const std::function<void()>& body, bool loaded = true);
  std::string Shot(const std::string& name) const { return dir + "shots/" + name + ".png"; }
  // The frame colour of the box a message of that text shows, in a shot
  // (black when there is no box there). Boxes with buttons have 5 rows
  // more than lines, the message strip 2.
  uint32_t BoxFrame(const std::string& shot, const std::string& text, int minimumCols = 4, int extraRows = 5);

  // Whether the shot shows the text at (x, y) as DrawFontText draws it in
  // white on black.
  bool ShowsText(const std::string& shot, const std::string& text, int x, int y);

  std::string game;  // ends with '/'
};
