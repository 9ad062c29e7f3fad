// The scrolling text viewer and the help text shown in it.
#pragma once

#include <string>
#include <vector>

// Returns the top line shown when it was closed.
int TextViewer(const std::vector<std::string>& lines);
// The built-in help.txt, wrapped at 60 columns.
void HelpViewer();
