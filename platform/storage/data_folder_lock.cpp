#include "platform/storage/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumisa::platform {

namespace {

// O_NOFOLLOW refuses a link at the last step, dangling or not, with O_CREAT too: nothing is made
// where it points. O_NONBLOCK: a pipe put there must not hang the start. O_CLOEXEC: a browser
// started from the app must not inherit the lock and keep it after us.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

int open_lock_file(const std::filesystem::path& file) {
  int fd;
  do {
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | kOpenFlags, 0644);
  } while (fd < 0 && errno == EINTR);
  // A folder that may be read but not written still takes a lock on a file already there (an
  // flock needs no write access); nothing can be written there by anyone then.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    const int first = errno;
    fd = ::open(file.c_str(), O_RDONLY | kOpenFlags);
    if (fd < 0) errno = first;
  }
  return fd;
}

}  // namespace

LockFile::LockFile(const std::filesystem::path& file) {
  fd_ = open_lock_file(file);
  if (fd_ < 0) {
    if (errno == ELOOP)
      error_ = file.string() + " is a symbolic link; a lock is never taken through one (remove it)";
    else if (errno == EISDIR)
      error_ = file.string() + " is a folder, so it cannot be a lock (remove it)";
    else
      error_ = "cannot open " + file.string() + ": " + std::strerror(errno);
    return;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_ = file.string() + " is not a regular file, so it cannot be a lock (remove it)";
    ::close(fd_);
    fd_ = -1;
    return;
  }
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    outcome_ = Outcome::Held;
    return;
  }
  if (errno == EWOULDBLOCK) {
    outcome_ = Outcome::Taken;
  } else {
    error_ = "cannot lock " + file.string() + ": " + std::strerror(errno);
  }
  ::close(fd_);
  fd_ = -1;
}

LockFile::~LockFile() {
  if (fd_ >= 0) ::close(fd_);
}

DataFolderLock::DataFolderLock(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error_ = "cannot make " + dir.string() + ": " + ec.message();
    return;
  }
  lock_.emplace(dir / "lock");
}

}  // namespace lumisa::platform
