// The main menu: twelve entries from which every editor and converter starts.
#pragma once

// Runs until the program ends (Quit or a close request).
void RunMainMenu();
// "Extract CMP file": asks for an archive and a destination and extracts it.
void ExtractCmpFileMenu();
