/*
 * Opens a file before judging it, so type and size come from the descriptor that is then read, not
 * from a second look at the path. Reading ends with `out` holding the bytes, or empty on a
 * refusal, which puts a phrase in `why`. The containment check works on paths and opens nothing;
 * both share the wording for files of the wrong kind.
 */
#include "platform/base/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lumisa::platform {

namespace fs = std::filesystem;

namespace {

std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is not a regular file (a FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is not a regular file (a device)";
  if (S_ISSOCK(mode)) return "is not a regular file (a socket)";
  return "is not a regular file";
}

}  // namespace

FileRead read_regular_file(const fs::path& file, size_t max_bytes, std::string& out,
                           std::string& why) {
  out.clear();
  // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer; no
  // controlling terminal from a device.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Kept because the return below still tests it, after library calls that may change errno.
    const int e = errno;
    why = std::string("cannot be read: ") + std::strerror(e);
    return e == ENOENT || e == ENOTDIR ? FileRead::Missing : FileRead::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = std::string("cannot be read: ") + std::strerror(errno);
    ::close(fd);
    return FileRead::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    why = kind_of(st.st_mode);
    ::close(fd);
    return FileRead::NotRegular;
  }
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > max_bytes) {
    why = "is larger than " + std::to_string(max_bytes) + " bytes";
    ::close(fd);
    return FileRead::TooLarge;
  }
  out.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  // The file may grow while it is read: read to its end, but never past the bound.
  while (true) {
    // A full buffer is no proof of the end, so it grows until read returns 0. With a bound of 100
    // and a file of 10 bytes, it goes from 10 to 101, the next read gives 0, and the size is cut
    // back to 10.
    if (done == out.size()) {
      // The buffer stops at one byte over the bound; filling that byte proves the file too large.
      if (out.size() > max_bytes) break;
      out.resize(std::min(max_bytes + 1, out.size() + 4096));
    }
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = std::string("cannot be read: ") + std::strerror(errno);
      ::close(fd);
      out.clear();
      return FileRead::Failed;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(done);
  if (done > max_bytes) {
    why = "is larger than " + std::to_string(max_bytes) + " bytes";
    out.clear();
    return FileRead::TooLarge;
  }
  return FileRead::Ok;
}

bool regular_file_inside(const fs::path& folder, const fs::path& file, std::string& why) {
  std::error_code ec;
  // Fails on a missing file, since canonical needs every component to exist.
  const fs::path real = fs::canonical(file, ec);
  if (ec) {
    why = "cannot be read: " + ec.message();
    return false;
  }
  // Component by component, so that "/pack-other" is not taken for inside "/pack".
  if (std::mismatch(folder.begin(), folder.end(), real.begin(), real.end()).first != folder.end()) {
    why = "leads out of the pack's folder (to " + real.string() + ")";
    return false;
  }
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0) {
    why = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = kind_of(st.st_mode);
    return false;
  }
  return true;
}

}  // namespace lumisa::platform
