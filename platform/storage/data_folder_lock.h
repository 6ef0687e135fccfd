#pragma once

// One app per data folder: a second launch on a folder that an app already uses would write the
// same stores beside the first. The lock is an flock on DIR/lock, held for the life of the
// object; the kernel drops it when the process ends, however it ends, so that a crash never
// leaves the folder locked.
//
// A lock file is never opened through a symbolic link: a link there (dangling, to a file, to a
// folder) would have the lock made or taken somewhere outside the folder, so it is refused and
// said, as is anything there that is not a regular file.

#include <filesystem>
#include <optional>
#include <string>

namespace lumisa::platform {

class LockFile {
 public:
  enum class Outcome {
    Held,    // this process has it
    Taken,   // another process has it
    Failed,  // no lock could be had (a link or no regular file there, a file system without locks)
  };

  // Takes an flock on `file` (made when missing) without waiting.
  explicit LockFile(const std::filesystem::path& file);
  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  Outcome outcome() const { return outcome_; }
  bool held() const { return outcome_ == Outcome::Held; }
  // Why, when Failed: the file named, and what is wrong with it.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  Outcome outcome_ = Outcome::Failed;
  std::string error_;
};

class DataFolderLock {
 public:
  using Outcome = LockFile::Outcome;

  // Makes `dir` when missing, then locks DIR/lock.
  explicit DataFolderLock(const std::filesystem::path& dir);

  Outcome outcome() const { return lock_ ? lock_->outcome() : Outcome::Failed; }
  // Why, when Failed.
  const std::string& error() const { return lock_ ? lock_->error() : error_; }

 private:
  std::string error_;
  std::optional<LockFile> lock_;
};

}  // namespace lumisa::platform
