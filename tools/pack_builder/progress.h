// Progress of a build: one line that updates in place on a terminal, a line
// every tenth of the way in a log, and only the summary in CI.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>

namespace lumisa::pack {

enum class ProgressStyle { kUpdatingLine, kPlainLines, kQuiet };

// kUpdatingLine when stdout is a terminal, kQuiet when the CI variable is
// set, kPlainLines otherwise.
ProgressStyle progress_style_for_stdout();

class Progress {
 public:
  Progress(std::ostream& out, ProgressStyle style) : out_(out), style_(style) {}

  // Called from the worker threads.
  void start(std::size_t total);
  void step(const std::string& name);
  void finish();

 private:
  std::ostream& out_;
  ProgressStyle style_;
  std::mutex mutex_;
  std::size_t total_ = 0;
  std::size_t done_ = 0;
  std::size_t next_report_ = 0;
  std::chrono::steady_clock::time_point last_draw_{};
  bool line_open_ = false;
};

}  // namespace lumisa::pack
