#include "util/boundedread.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BoundedRead readBounded(const char *path, size_t max, size_t first, char *data,
                        size_t capacity, const GrowBuffer &grow) {
  BoundedRead r;
  int fd;
  do
    fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    r.error = errno;
    return r;
  }
  struct stat st;
  bool stated = fstat(fd, &st) == 0;
  if (!stated || !S_ISREG(st.st_mode)) {
    r.error = stated ? 0 : errno;
    close(fd);
    return r;
  }
  if (capacity == 0) {
    capacity = std::min(first, max);
    data = grow(capacity, 0);
    if (!data) {
      r.error = ENOMEM;
      r.outOfMemory = true;
      close(fd);
      return r;
    }
  }
  r.opened = true;
  for (;;) {
    if (r.length == capacity) {
      if (capacity >= max)
        break;
      size_t bigger = std::min(capacity * 2, max);
      char *grown = grow(bigger, r.length);
      if (!grown) {
        r.outOfMemory = true;
        break;
      }
      data = grown;
      capacity = bigger;
    }
    ssize_t n = ::read(fd, data + r.length, capacity - r.length);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      r.readFailed = true;
    if (n <= 0)
      break;
    r.length += (size_t)n;
  }
  close(fd);
  return r;
}
