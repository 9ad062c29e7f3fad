// The renderer program: IMF in, WAV out.
#pragma once

int RenvoxMain(int argc, char** argv);
