#ifndef VORKELL_BOUNDEDREAD_H
#define VORKELL_BOUNDEDREAD_H

#include <cstddef>
#include <functional>

// How one bounded read of a file went.
struct BoundedRead {
  bool opened = false;     // a regular file, opened and read
  int error = 0;           // the errno of a failed open, 0 for no regular file
  size_t length = 0;       // the bytes read
  bool outOfMemory = false; // the buffer could not grow: the read ends there
  bool readFailed = false;  // a read failed part way: length holds what came
};

// Hands out a buffer of at least size bytes holding the first keep bytes of
// the one before; null, the old one kept, when the memory cannot be had.
using GrowBuffer = std::function<char *(size_t size, size_t keep)>;

// The one way a file is read whole: opened without blocking, refused unless
// it is a regular file (a FIFO, a device or a directory never blocks or
// streams forever), read to its end or to max bytes into a buffer that
// starts at data of capacity bytes (or first bytes from grow when there is
// none) and doubles through grow.  A buffer that cannot be had at all
// leaves the file unopened with ENOMEM.
BoundedRead readBounded(const char *path, size_t max, size_t first, char *data,
                        size_t capacity, const GrowBuffer &grow);

#endif
