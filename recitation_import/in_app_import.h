#pragma once

// The import of recordings dropped onto the running app: the command line's import (importer.h),
// the same rules and the same reasons, run on a thread of its own so that the window goes on
// being drawn. Only the import's own code runs there; what the app hears of it, progress and
// the end, it takes from poll() on the main thread.
//
// A folder or a .zip is imported as the command line imports it. Several recordings dropped at
// once are imported as the folder they are in, under its name. Verses and tafsir tracks may come
// together: each kind is imported in its turn into the one reciter.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/services/recording_imports.h"

namespace lumisa::recitation_import {

class BackgroundImports : public platform::RecordingImports {
 public:
  // `in_step`: each poll hands on exactly one event of the import, waiting for it if need be,
  // so that a scripted run's import advances with the loop's turns and ends on the same tick
  // however fast the machine is.
  explicit BackgroundImports(bool in_step);
  ~BackgroundImports() override;
  BackgroundImports(const BackgroundImports&) = delete;
  BackgroundImports& operator=(const BackgroundImports&) = delete;

  bool start(const std::vector<std::filesystem::path>& dropped,
             const std::filesystem::path& data_dir, platform::ImportCallbacks callbacks) override;
  void poll(const std::function<void(const std::function<void()>&)>& deliver) override;
  bool busy() const override { return running_ || choosing_; }
  // zenity or kdialog, the first found on the PATH, run without a shell; never in a scripted run.
  bool choose(std::function<void(std::vector<std::filesystem::path>)> on_chosen) override;

 private:
  struct Event {
    size_t done = 0;
    size_t total = 0;
    std::optional<platform::ImportOutcome> outcome;  // the last event
  };
  void post(Event event);
  void work(std::vector<std::filesystem::path> dropped, std::filesystem::path data_dir);

  const bool in_step_;
  bool running_ = false;
  platform::ImportCallbacks callbacks_;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Event> events_;
  std::atomic<bool> cancelled_{false};
  std::thread worker_;

  // The folder chooser: a process of its own, read on a thread until it ends.
  void run_chooser();
  std::function<void(std::vector<std::filesystem::path>)> on_chosen_;
  std::mutex chooser_mutex_;
  std::optional<std::vector<std::filesystem::path>> chosen_;  // nullopt: still open
  std::atomic<int> chooser_pid_{0};
  bool choosing_ = false;
  std::thread chooser_;
};

// What the app's summary says of one import of dropped recordings: both kinds, in one outcome.
// Runs the import itself, on the calling thread; `progress` is told of each file.
class ImportProgress;
platform::ImportOutcome import_dropped(const std::vector<std::filesystem::path>& dropped,
                                       const std::filesystem::path& data_dir,
                                       ImportProgress* progress);

}  // namespace lumisa::recitation_import
