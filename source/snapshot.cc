/*
 * Serves file text from one buffer per path. A request looks up its entry and rereads the file
 * only when readAt differs from generation_, which begin, end and each read outside a tick
 * advance. The view handed out points into that buffer, so the next reread overwrites it.
 */
#include "source/snapshot.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// One-value files fit; a larger one doubles the buffer until it fits and
// keeps it.
static const size_t FIRST_BUFFER = 4 * 1024;

Snapshot &Snapshot::shared() {
  static Snapshot snapshot;
  return snapshot;
}

void Snapshot::begin() {
  generation_++;
  inTick_ = true;
}

void Snapshot::end() {
  generation_++;
  inTick_ = false;
}

Snapshot::File &Snapshot::entry(const char *path) {
  for (File &f : files_)
    if (f.path == path)
      return f;
  // Growth moves the entries but not their heap buffers: earlier views stay valid, File references
  // do not.
  files_.emplace_back();
  files_.back().path = path;
  return files_.back();
}

bool Snapshot::read(const char *path, std::string_view &text) {
  File &f = entry(path);
  if (!inTick_)
    generation_++;
  if (f.readAt != generation_) {
    f.opened = readFile(path, f.buffer, f.length);
    // Set after a failed open too, so a missing file is tried once per tick.
    f.readAt = generation_;
  }
  if (!f.opened)
    return false;
  text = std::string_view(f.buffer.data(), f.length);
  return true;
}

bool Snapshot::open(const char *path, TextStream &in) {
  std::string_view text;
  if (!read(path, text))
    return false;
  in.reset(text);
  return true;
}

bool Snapshot::readFile(const char *path, ReadBuffer &buffer, size_t &length) {
  length = 0;
  int fd;
  do
    fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  if (buffer.empty())
    buffer.resize(FIRST_BUFFER);
  for (;;) {
    // Only a read of 0 shows the end, so a file of exactly 4096 bytes still grows the buffer to
    // 8192.
    if (length == buffer.size()) {
      if (buffer.size() >= MAX_FILE)
        break;
      buffer.resize(std::min(buffer.size() * 2, MAX_FILE));
    }
    ssize_t n = ::read(fd, buffer.data() + length, buffer.size() - length);
    if (n < 0 && errno == EINTR)
      continue;
    // An error part way through keeps what was read, as a short file.
    if (n <= 0)
      break;
    length += (size_t)n;
  }
  close(fd);
  return true;
}

bool readKernelFile(const std::string &path, std::string &text) {
  std::string_view whole;
  if (!Snapshot::shared().read(path.c_str(), whole)) {
    text.clear();
    return false;
  }
  text.assign(whole.substr(0, KERNEL_FILE_CAP));
  return true;
}

void TextBuf::reset(std::string_view text) {
  // The stream only reads: the const is cast away for the get area alone.
  char *begin = const_cast<char *>(text.data());
  // With no underflow override, the end of this area reads as end of file.
  setg(begin, begin, begin + text.size());
}

void TextStream::reset(std::string_view text) {
  buf_.reset(text);
  // An eofbit left by the last parse would make extraction from the new text fail.
  clear();
}
