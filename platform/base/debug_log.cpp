/*
 * Sends each text to the trace and to stderr independently; with both off, nothing is written.
 */
#include "platform/base/debug_log.h"

#include <iostream>
#include <string>

namespace lumisa::platform {

void DebugLog::write(std::string_view text) {
  if (trace_.enabled()) {
    std::string line = "log ";
    line += text;
    trace_.line(line);
  }
  if (stderr_) std::cerr << text << '\n';
}

}  // namespace lumisa::platform
