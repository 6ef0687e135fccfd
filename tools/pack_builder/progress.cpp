/*
 * Counts finished files and reports them in one of three styles, chosen from the terminal and the
 * CI variable. A build calls start once to set the total, step for each finished file and finish
 * to clear a line left open. One mutex guards the counters and the output, so lines from different
 * threads do not mix.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace lumisa::pack {

ProgressStyle progress_style_for_stdout() {
  if (isatty(STDOUT_FILENO)) return ProgressStyle::kUpdatingLine;
  const char* ci = std::getenv("CI");
  if (ci != nullptr && *ci != '\0' && std::string(ci) != "false") return ProgressStyle::kQuiet;
  return ProgressStyle::kPlainLines;
}

void Progress::start(std::size_t total) {
  std::lock_guard lock(mutex_);
  total_ = total;
  done_ = 0;
  next_report_ = total / 10;
  if (total_ > 0 && style_ == ProgressStyle::kPlainLines) {
    out_ << "pack: building " << total_ << " files\n" << std::flush;
  }
}

void Progress::step(const std::string& name) {
  std::lock_guard lock(mutex_);
  ++done_;
  switch (style_) {
    case ProgressStyle::kUpdatingLine: {
      // Redrawing for every file would cost more than some files do.
      const auto now = std::chrono::steady_clock::now();
      // The last file is drawn even within the 50 ms, so the counter ends on the full total.
      if (done_ != total_ && now - last_draw_ < std::chrono::milliseconds(50)) return;
      last_draw_ = now;
      char counter[48];
      std::snprintf(counter, sizeof counter, "[%zu/%zu] ", done_, total_);
      out_ << "\r\033[K"
           << "pack: " << counter << name << std::flush;
      line_open_ = true;
      break;
    }
    case ProgressStyle::kPlainLines:
      if (done_ >= next_report_ && done_ < total_) {
        out_ << "pack: " << done_ << "/" << total_ << " (" << (100 * done_ / total_) << "%)\n"
             << std::flush;
        // With 25 files the reports come at 2, 4, 6 and so on; below ten files the step is 1. The
        // final file gets no line.
        next_report_ = done_ + std::max<std::size_t>(1, total_ / 10);
      }
      break;
    case ProgressStyle::kQuiet:
      break;
  }
}

void Progress::finish() {
  std::lock_guard lock(mutex_);
  if (line_open_) out_ << "\r\033[K" << std::flush;
  line_open_ = false;
}

}  // namespace lumisa::pack
