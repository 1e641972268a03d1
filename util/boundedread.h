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

// Opens path for reading without blocking, only if it is a regular file (a
// FIFO, a device or a directory never blocks or streams forever): the
// descriptor, or -1 with the errno of the failed open in *error (0 for no
// regular file).
int openRegular(const char *path, int *error);

// Reads an open file from its start to its end or to max bytes into a
// buffer that starts at data of capacity bytes (or first bytes from grow
// when there is none) and doubles through grow.  The descriptor stays open
// and its position is not used, so a file kept open reads afresh each time.
// A buffer that cannot be had at all reads nothing, with ENOMEM.
BoundedRead readBoundedFrom(int fd, size_t max, size_t first, char *data,
                            size_t capacity, const GrowBuffer &grow);

// The one way a file is read whole: openRegular, readBoundedFrom, close.
BoundedRead readBounded(const char *path, size_t max, size_t first, char *data,
                        size_t capacity, const GrowBuffer &grow);

#endif
