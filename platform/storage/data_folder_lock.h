#pragma once

// One app per data folder: a second launch on a folder that an app already uses would write the
// same stores beside the first. The lock is an flock on DIR/lock, held for the life of the
// object; the kernel drops it when the process ends, however it ends, so that a crash never
// leaves the folder locked.

#include <filesystem>
#include <string>

namespace lumisa::platform {

class DataFolderLock {
 public:
  enum class Outcome {
    Held,    // this process has the folder
    Taken,   // another process has it
    Failed,  // no lock could be had (the folder cannot be made, a file system without locks)
  };

  explicit DataFolderLock(const std::filesystem::path& dir);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  Outcome outcome() const { return outcome_; }
  // Why, when Failed.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  Outcome outcome_ = Outcome::Failed;
  std::string error_;
};

}  // namespace lumisa::platform
