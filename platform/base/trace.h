#pragma once

// The trace of scripted runs: one event per line, "TICK EVENT". Formatting rules for numbers are
// fixed by the automation contract (docs/automation.md): integers as integers, reals with at most
// three decimals and no trailing zeros, NaN as "nan".

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace lumisa::platform {

std::string format_real(double v);

class Trace {
 public:
  Trace() = default;
  explicit Trace(std::ostream* out) : out_(out) {}
  void set_output(std::ostream* out) { out_ = out; }
  void set_tick_source(std::function<uint64_t()> ticks) { ticks_ = std::move(ticks); }
  bool enabled() const { return out_ != nullptr; }
  void line(std::string_view event);
  // True once a line could not be written (a full disk, a closed pipe): a run whose trace is
  // incomplete must not pass for a good one, so the driver ends it.
  bool failed() const { return failed_; }

 private:
  std::ostream* out_ = nullptr;
  bool failed_ = false;
  std::function<uint64_t()> ticks_;
};

}  // namespace lumisa::platform
