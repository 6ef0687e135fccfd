#pragma once

// Recordings dropped onto the window become a reciter while the app runs. The work (decoding,
// encoding, writing the reciter) is done away from the app, by the import of recitation_import/;
// the app starts it and hears of it only from poll(), on the main thread, as it hears of
// downloads. A build without the import (the browser's headless program) has NoRecordingImports.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lumisa::platform {

struct RefusedRecording {
  std::string file;    // as the family sees it: the path inside the folder or the zip
  std::string reason;  // the import's own words
};

struct ImportOutcome {
  std::string reciter;
  int added = 0;                            // recordings this import brought
  int verses = 0;                           // verse recordings the reciter has now
  int tafsir = 0;                           // tafsir tracks the reciter has now
  int missing = 0;                          // verses still without a recording
  std::vector<std::string> missing_ranges;  // "078001-078040", in the catalogue's order
  std::vector<RefusedRecording> refused;    // not used, with the reason
  std::string error;                        // set when nothing was changed
};

struct ImportCallbacks {
  std::function<void(size_t done, size_t total)> on_progress;
  std::function<void(const ImportOutcome&)> on_done;
};

class RecordingImports {
 public:
  virtual ~RecordingImports() = default;
  // Starts importing what was dropped (a folder, a .zip, or several recordings) into the data
  // folder's reciters. False when this build imports nothing or an import is under way; the
  // callbacks are then never called.
  virtual bool start(const std::vector<std::filesystem::path>& dropped,
                     const std::filesystem::path& data_dir, ImportCallbacks callbacks) = 0;
  // Main thread, once a loop turn: delivers progress and the end, through `deliver`.
  virtual void poll(const std::function<void(const std::function<void()>&)>& deliver) = 0;
  virtual bool busy() const = 0;
  // Opens the desktop's own folder chooser where there is one, for a person; what is chosen
  // comes to `on_chosen` from poll(), as a drop would. False when there is none (or it is open).
  virtual bool choose(std::function<void(std::vector<std::filesystem::path>)> on_chosen) {
    (void)on_chosen;
    return false;
  }
};

class NoRecordingImports : public RecordingImports {
 public:
  bool start(const std::vector<std::filesystem::path>&, const std::filesystem::path&,
             ImportCallbacks) override {
    return false;
  }
  void poll(const std::function<void(const std::function<void()>&)>&) override {}
  bool busy() const override { return false; }
};

}  // namespace lumisa::platform
