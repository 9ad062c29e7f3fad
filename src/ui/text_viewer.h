// The scrolling text viewer and the help text shown in it.
#pragma once

#include <string>
#include <vector>

// Text columns inside the viewer's frame.
constexpr int kViewerColumns = 60;
// The lines as the viewer shows them: longer ones wrapped at blanks, the
// continuation indented, so nothing runs past the frame.
std::vector<std::string> ViewerLines(const std::vector<std::string>& text);
// Returns the top line shown (of ViewerLines) when it was closed.
int TextViewer(const std::vector<std::string>& text);
// The built-in help.txt, wrapped at 60 columns.
void HelpViewer();
// A help text's lines in the viewer, closed as every help text is.
void HelpTextViewer(std::vector<std::string> lines);
