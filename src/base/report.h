// How code below the screens tells the user something or asks before a
// risky step, without drawing: the program sets the reporter. The editor
// answers with its boxes; krantel-cli prints to stderr and takes each
// question's batch answer; the default is the platform's notification and
// yes/no requester.
#pragma once

#include <functional>
#include <string>

struct TReporter {
  std::function<void(const std::string& text, bool error)> message;
  std::function<bool(const std::string& text, bool warning)> ask;
  std::function<void(const std::string& text)> progress;  // a please-wait notice
};

void SetReporter(TReporter reporter);
// Back to the platform's requesters (tests).
void ResetReporter();

void ReportMessage(const std::string& text, bool error);
bool ReportQuestion(const std::string& text, bool warning);
void ReportProgress(const std::string& text);
