// The app's own import of recordings (lumisa --import-recitations / --import-tafsir): a folder or
// .zip of per-verse or per-part files becomes a reciter in the data folder
// (platform/storage/reciters.h).
//
// All or nothing: the reciter is written in a folder of its own beside the others, checked,
// indexed and flushed to the disk, and only then takes the place of the reciter of that name in
// one rename (an exchange when one is there). A failure, a kill or a full disk leaves the reciters
// there were as they were, and a full disk is said to be full; what a stopped import left is
// removed at the next start of the app, or by the next import. A re-import of verses keeps the
// reciter's tafsir tracks, and the other way round.
#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "recitation_import/recording_names.h"

namespace lumisa::recitation_import {

struct ImportRequest {
  std::filesystem::path source;  // a folder or a .zip
  RecordingKind kind = RecordingKind::kVerse;
  std::optional<std::string> name;  // default: the folder's or the zip's name
  std::filesystem::path data_dir;   // the reciters go to DATA/reciters/
  unsigned jobs = 0;                // 0: one per CPU the process may use
};

struct FileProblem {
  std::string file;  // as found in the folder or the zip
  std::string reason;
};

struct ImportReport {
  std::string reciter;
  std::filesystem::path folder;  // where the reciter is, once imported
  int imported = 0;              // recordings of this import
  int kept = 0;                  // of the other kind, kept from the reciter there was
  std::string not_kept;          // why they could not be kept (the reciter there was is damaged)
  std::vector<std::string> missing;    // file names to create for the sounds still without one
  std::vector<FileProblem> unmatched;  // named like no verse (or part) of the app
  std::vector<FileProblem> refused;    // named right, but not a recording that can be used
  std::string error;                   // set when nothing was changed
};

// Told of each file done; called from the worker threads, one at a time.
class ImportProgress {
 public:
  virtual ~ImportProgress() = default;
  virtual void update(size_t done, size_t total) = 0;
  virtual void finish() = 0;
};

// One line that updates in place: count, percentage and time left (for a terminal).
class TerminalProgress : public ImportProgress {
 public:
  explicit TerminalProgress(std::ostream& out) : out_(out) {}
  void update(size_t done, size_t total) override;
  void finish() override;

 private:
  std::ostream& out_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
  bool drawn_ = false;
};

ImportReport import_recordings(const ImportRequest& request, ImportProgress* progress);

// The summary a person reads: what was imported, what is missing, what was not used and why.
std::string describe(const ImportReport& report, RecordingKind kind);

}  // namespace lumisa::recitation_import
