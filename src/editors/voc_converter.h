// The VOC converter: imports a sound through the sample loaders as the
// game's 8-bit mono sample, shows its waveform, rate and length, halves or
// changes its rate, plays it, and exports it as VOC/MNI or WAV.
#pragma once

#include <string>

#include "platform/audio.h"
#include "platform/graphics.h"

// The current sample and its waveform; kept from one visit to the next.
struct TVocConverterState {
  TAudioSamplePtr sample;
  // What the sample was made from, at its own depth and rate: a change of
  // rate or of dither starts from it again, not from the 8-bit sample.
  TAudioSamplePtr source;
  TImagePtr preview;  // 320 x 128, null without a sample
  bool dither = false;
};
TVocConverterState& VocConverter();
void ResetVocConverter();

// Makes the sample current (and its own source) and rebuilds its waveform.
void SetConverterSample(TAudioSamplePtr sample);

// The two lines under the waveform, as the screen writes them. The rate is
// the one a VOC file keeps, with the sound's own beside it when they differ.
std::string ConverterFrequencyLine(const TAudioSample& sample);
std::string ConverterLengthLine(const TAudioSample& sample);

// The screen; returns on Back To Main Menu or Escape.
void RunVocConverter();
