#include "source/kernel/snapshot.h"

#include "util/boundedread.h"
#include "util/die.h"
#include "source/kernel/kernelfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

// One-value files fit; a larger one doubles the buffer until it fits and
// keeps it.
static const size_t FIRST_BUFFER = 128;
static const std::align_val_t CACHE_LINE{64};

ReadBuffer::ReadBuffer(ReadBuffer &&other) noexcept
    : data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

ReadBuffer &ReadBuffer::operator=(ReadBuffer &&other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  return *this;
}

ReadBuffer::~ReadBuffer() {
  if (data_)
    ::operator delete(data_, CACHE_LINE);
}

bool ReadBuffer::grow(size_t size, size_t keep) {
  char *bigger =
      static_cast<char *>(::operator new(size, CACHE_LINE, std::nothrow));
  if (!bigger)
    return false;
  if (data_) {
    memcpy(bigger, data_, std::min(keep, size_));
    ::operator delete(data_, CACHE_LINE);
  }
  data_ = bigger;
  size_ = size;
  return true;
}

void Snapshot::begin() {
  generation_++;
  inTick_ = true;
  if (++ticks_ % FORGET_TICKS == 0)
    forgetUnused();
}

Snapshot::HeldFd &Snapshot::HeldFd::operator=(HeldFd &&other) noexcept {
  std::swap(fd, other.fd);
  return *this;
}

void Snapshot::HeldFd::release() {
  if (fd >= 0)
    close(fd);
  fd = -1;
}

Snapshot::~Snapshot() = default;

void Snapshot::forgetUnused() {
  size_t before = files_.size();
  for (auto i = files_.begin(); i != files_.end();)
    if (i->second.askedIn + FORGET_TICKS < ticks_) {
      if (i->second.held.fd >= 0)
        held_--;
      i = files_.erase(i);
    } else
      ++i;
  // The buckets of a table that once held thousands of files go too.
  if (files_.size() < before)
    files_.rehash(0);
}

void Snapshot::end() {
  generation_++;
  inTick_ = false;
}

Snapshot::File &Snapshot::entry(const char *path) {
  key_.assign(path);
  File &f = files_[key_];
  f.askedIn = ticks_;
  return f;
}

int Snapshot::lastError(const char *path) const {
  auto i = files_.find(path);
  return i == files_.end() ? 0 : i->second.error;
}

void Snapshot::reportReason(const char *path) const {
  if (int error = lastError(path))
    warn("vorkell: %s: %s\n", path, strerror(error));
}

bool Snapshot::read(const char *path, std::string_view &text) {
  File &f = entry(path);
  if (!inTick_)
    generation_++;
  if (f.readAt != generation_) {
    f.opened = readEntry(path, f);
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

static GrowBuffer growing(ReadBuffer &buffer) {
  return [&buffer](size_t size, size_t keep) {
    return buffer.grow(size, keep) ? buffer.data() : nullptr;
  };
}

// A file simply missing has no reason worth a line.
static int reasonOf(int error) { return error == ENOENT || error == ENOTDIR ? 0 : error; }

// Memory that cannot be had ends the file where it stands, as the cap does;
// an error part way through keeps what was read, as a short file.
bool Snapshot::readFile(const char *path, ReadBuffer &buffer, size_t &length,
                        int *error) {
  BoundedRead r =
      readBounded(path, MAX_FILE, FIRST_BUFFER, buffer.data(), buffer.size(), growing(buffer));
  length = r.length;
  if (error)
    *error = r.opened ? 0 : reasonOf(r.error);
  return r.opened;
}

// An open file read whole into its entry, as readFile reads one.
BoundedRead Snapshot::readOpen(int fd, File &f) {
  BoundedRead r =
      readBoundedFrom(fd, MAX_FILE, FIRST_BUFFER, f.buffer.data(), f.buffer.size(), growing(f.buffer));
  f.length = r.length;
  f.error = r.opened ? 0 : reasonOf(r.error);
  return r;
}

// A held file read whole; false, and no longer held, when the read failed.
bool Snapshot::readHeld(File &f) {
  BoundedRead r = readOpen(f.held.fd, f);
  if (r.opened && !r.readFailed)
    return true;
  f.held.release();
  held_--;
  return false;
}

bool Snapshot::readEntry(const char *path, File &f) {
  if (f.held.fd >= 0 && readHeld(f))
    return true;
  if (f.elsewhere || held_ >= MAX_HELD)
    return readFile(path, f.buffer, f.length, &f.error);
  int error;
  int fd = openRegular(path, &error);
  if (fd < 0) {
    f.length = 0;
    f.error = reasonOf(error);
    return false;
  }
  // Asked once per file: a path does not move from one file system to
  // another while it is kept.
  struct statfs fs;
  bool proc = fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
  f.elsewhere = !proc;
  BoundedRead r = readOpen(fd, f);
  if (proc && r.opened && !r.readFailed) {
    f.held.fd = fd;
    held_++;
  } else
    close(fd);
  return r.opened;
}

bool readKernelFile(Snapshot &snapshot, const std::string &path, std::string &text) {
  std::string_view whole;
  if (!snapshot.read(path.c_str(), whole)) {
    text.clear();
    return false;
  }
  text.assign(whole.substr(0, KERNEL_FILE_CAP));
  return true;
}

void TextBuf::reset(std::string_view text) {
  // The stream only reads: the const is cast away for the get area alone.
  char *begin = const_cast<char *>(text.data());
  setg(begin, begin, begin + text.size());
}

void TextStream::reset(std::string_view text) {
  buf_.reset(text);
  clear();
}
