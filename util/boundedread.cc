/*
 * Reads a regular file whole, up to a limit, into memory that a callback hands out. readBounded
 * runs the steps in order: openRegular yields a checked descriptor, readBoundedFrom fills and
 * grows the buffer, and the descriptor is closed. The result tells how the read ended as well as
 * its length, so callers must look at the flags too.
 */
#include "util/boundedread.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int openRegular(const char *path, int *error) {
  int fd;
  do
    fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  struct stat st;
  bool stated = fstat(fd, &st) == 0;
  // Asking the open descriptor, not the path, ties the answer to the very file that will be read.
  if (!stated || !S_ISREG(st.st_mode)) {
    *error = stated ? 0 : errno;
    // errno is already saved, since close may overwrite it.
    close(fd);
    return -1;
  }
  *error = 0;
  return fd;
}

BoundedRead readBoundedFrom(int fd, size_t max, size_t first, char *data,
                            size_t capacity, const GrowBuffer &grow) {
  BoundedRead r;
  if (capacity == 0) {
    capacity = std::min(first, max);
    data = grow(capacity, 0);
    if (!data) {
      r.error = ENOMEM;
      r.outOfMemory = true;
      return r;
    }
  }
  r.opened = true;
  bool byOffset = true;
  for (;;) {
    if (r.length == capacity) {
      if (capacity >= max)
        break;
      // With first 4096 and max 10000 the capacity goes 4096, 8192, 10000.
      size_t bigger = std::min(capacity * 2, max);
      char *grown = grow(bigger, r.length);
      if (!grown) {
        // The old buffer still stands, so the bytes counted in length remain usable.
        r.outOfMemory = true;
        break;
      }
      data = grown;
      capacity = bigger;
    }
    // By offset, not position: a kernel file read again from 0 is made
    // afresh.  A file that cannot be read by offset is read on from where
    // it stands.
    ssize_t n = byOffset ? ::pread(fd, data + r.length, capacity - r.length, (off_t)r.length)
                         : ::read(fd, data + r.length, capacity - r.length);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno == ESPIPE && byOffset) {
      byOffset = false;
      continue;
    }
    if (n < 0)
      r.readFailed = true;
    if (n <= 0)
      break;
    r.length += (size_t)n;
  }
  return r;
}

BoundedRead readBounded(const char *path, size_t max, size_t first, char *data,
                        size_t capacity, const GrowBuffer &grow) {
  BoundedRead r;
  int fd = openRegular(path, &r.error);
  if (fd < 0)
    return r;
  r = readBoundedFrom(fd, max, first, data, capacity, grow);
  close(fd);
  return r;
}
