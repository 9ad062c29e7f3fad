// Each screen's own help for F1: a line on what the screen is for and the
// keys it takes, all texts kept together in screen_help.cpp so they read
// alike. Edit mode keeps the built-in help.txt.
#pragma once

#include <string>
#include <vector>

enum class TScreenHelp {
  MainMenu,
  LevelMenu,
  LevelPreview,
  MapSettings,
  FilePicker,
  CZoneMenu,
  CZoneEditMode,
  TileAttributes,
  PixelEditor,
  SpriteMenu,
  SpriteEditor,
  AnimationMenu,
  FrameEditor,
  AudioTMenu,
  SoundList,
  SoundEditor,
  InstrumentBank,
  PaletteMenu,
  PaletteView,
  ImageConverter,
  VocConverter,
  ImfConverter,
  RateDialog,
};

// The screen's text, one line each, wrapped as help.txt is.
std::vector<std::string> ScreenHelpLines(TScreenHelp screen);
// Shows it in the text viewer; the screen redraws itself afterwards.
void ScreenHelpViewer(TScreenHelp screen);
// F1 in a screen's pass: shows the screen's help. True when it did, so the
// screen draws itself again.
bool ScreenHelpKey(TScreenHelp screen);
