/*
 * Writes a file in place and puts failures into words: the writer leaves the cause in errno, which
 * has to reach why_not_written before another call changes it. Opening empties an existing file,
 * so a later failure leaves only the bytes written so far.
 */
#include "platform/base/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumisa::platform {

std::string why_not_written(int error_number) {
  switch (error_number) {
    case ENOSPC:
      return "the disk is full";
    case EDQUOT:
      return "the disk quota is used up";
    case EFBIG:
      return "the file is larger than this program may write";
    case EROFS:
      return "the disk is read-only";
    default:
      return std::strerror(error_number);
  }
}

bool write_whole_file(const std::filesystem::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of nothing with no error is a full disk by another name.
      const int e = n < 0 ? errno : ENOSPC;
      ::close(fd);
      errno = e;
      return false;
    }
    // A write may take fewer bytes than asked; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return ::close(fd) == 0;
}

}  // namespace lumisa::platform
