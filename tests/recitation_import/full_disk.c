// Preloaded into a program under test: a disk that fills up. Once LUMISA_FULL_DISK_BYTES bytes
// have been written to files under LUMISA_FULL_DISK_DIR, every further write there fails with
// ENOSPC, as on a disk with no room left; files elsewhere are written as usual.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static long long written;

// How much of `count` may still be written to `fd`: all of it off the full disk.
static size_t room_for(int fd, size_t count) {
  const char* dir = getenv("LUMISA_FULL_DISK_DIR");
  const char* bytes = getenv("LUMISA_FULL_DISK_BYTES");
  if (!dir || !bytes) return count;
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return count;
  target[n] = '\0';
  if (strncmp(target, dir, strlen(dir)) != 0) return count;
  pthread_mutex_lock(&lock);
  const long long cap = atoll(bytes);
  const long long left = written >= cap ? 0 : cap - written;
  const size_t room = (long long)count < left ? count : (size_t)left;
  written += (long long)room;
  pthread_mutex_unlock(&lock);
  return room;
}

ssize_t write(int fd, const void* buf, size_t count) {
  static ssize_t (*real)(int, const void*, size_t);
  if (!real) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  const size_t room = room_for(fd, count);
  if (count > 0 && room == 0) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, buf, room);
}

ssize_t writev(int fd, const struct iovec* iov, int iovcnt) {
  // Written one piece at a time, each through the disk's room.
  ssize_t total = 0;
  for (int i = 0; i < iovcnt; ++i) {
    const ssize_t n = write(fd, iov[i].iov_base, iov[i].iov_len);
    if (n < 0) return total > 0 ? total : -1;
    total += n;
    if ((size_t)n < iov[i].iov_len) break;
  }
  return total;
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
  static ssize_t (*real)(int, const void*, size_t, off_t);
  if (!real) real = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite64");
  const size_t room = room_for(fd, count);
  if (count > 0 && room == 0) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, buf, room, offset);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  return pwrite64(fd, buf, count, offset);
}
