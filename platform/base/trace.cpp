#include "platform/base/trace.h"

#include <cmath>
#include <cstdio>

namespace lumisa::platform {

std::string format_real(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // Wide enough for the largest double in fixed notation (309 digits).
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  const size_t dot = s.find('.');
  if (dot != std::string::npos) {
    size_t end = s.size();
    while (end > dot + 1 && s[end - 1] == '0') --end;
    if (end == dot + 1) end = dot;
    s.resize(end);
  }
  // -0.0001 rounds to "-0"; the trace has no negative zero.
  if (s == "-0") s = "0";
  return s;
}

void Trace::line(std::string_view event) {
  if (!out_) return;
  const uint64_t tick = ticks_ ? ticks_() : 0;
  *out_ << tick << ' ' << event << '\n';
  // A run that crashes or is killed must still leave every line it wrote.
  out_->flush();
  if (!*out_) failed_ = true;
}

}  // namespace lumisa::platform
