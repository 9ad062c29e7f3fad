/*
 * Sends each report to one current TReporter, which starts as the platform's. Setting and
 * resetting both replace it as a whole with all three parts filled in, so the Report functions
 * call a part without testing it.
 */
#include "base/report.h"

#include "platform/requesters.h"

namespace {
TReporter PlatformReporter() {
  TReporter reporter;
  reporter.message = [](const std::string& text, bool error) { Notify(text, error); };
  reporter.ask = [](const std::string& text, bool warning) { return Confirm(text, warning); };
  // Does nothing but must be set, since calling an empty std::function throws
  // std::bad_function_call.
  reporter.progress = [](const std::string&) {};
  return reporter;
}

TReporter& Current() {
  static TReporter reporter = PlatformReporter();
  return reporter;
}
}  // namespace

void SetReporter(TReporter reporter) {
  // A reporter that leaves a part out keeps the platform's for it.
  TReporter fallback = PlatformReporter();
  if (!reporter.message) reporter.message = fallback.message;
  if (!reporter.ask) reporter.ask = fallback.ask;
  if (!reporter.progress) reporter.progress = fallback.progress;
  Current() = std::move(reporter);
}

void ResetReporter() { Current() = PlatformReporter(); }

void ReportMessage(const std::string& text, bool error) { Current().message(text, error); }
bool ReportQuestion(const std::string& text, bool warning) { return Current().ask(text, warning); }
void ReportProgress(const std::string& text) { Current().progress(text); }
