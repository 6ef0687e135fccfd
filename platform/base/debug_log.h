#pragma once

// The platform's debug output: never shown to the user. Every line goes to the trace ("log TEXT"),
// and to stderr when the app runs with --debug.

#include <string>
#include <string_view>

#include "platform/base/trace.h"

namespace lumisa::platform {

class DebugLog {
 public:
  explicit DebugLog(Trace& trace, bool to_stderr = false) : trace_(trace), stderr_(to_stderr) {}
  void write(std::string_view text);

 private:
  Trace& trace_;
  bool stderr_;
};

}  // namespace lumisa::platform
