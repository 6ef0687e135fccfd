#include "platform/storage/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumisa::platform {

DataFolderLock::DataFolderLock(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error_ = "cannot make " + dir.string() + ": " + ec.message();
    return;
  }
  const auto file = dir / "lock";
  // O_CLOEXEC: a browser started from the app must not inherit the lock and keep it after us.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error_ = "cannot open " + file.string() + ": " + std::strerror(errno);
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

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace lumisa::platform
