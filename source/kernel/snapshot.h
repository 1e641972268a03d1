#ifndef VORKELL_SNAPSHOT_H
#define VORKELL_SNAPSHOT_H

#include <cstddef>
#include <istream>
#include <new>
#include <streambuf>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct BoundedRead;

// Storage for a file's text that starts on a cache line: the kernel copies
// a file's text to user space several times slower into a buffer that does
// not (measured on AMD EPYC: a 437 KB read took 183 us 16 bytes off a line,
// 33 us on it).  Growing never throws: when the memory cannot be had the
// buffer stays as it was and grow says so.
class ReadBuffer {
public:
  ReadBuffer() = default;
  ReadBuffer(ReadBuffer &&other) noexcept;
  ReadBuffer &operator=(ReadBuffer &&other) noexcept;
  ~ReadBuffer();
  char *data() { return data_; }
  const char *data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Makes the buffer size bytes long, keeping the first keep bytes; false,
  // the buffer unchanged, when the memory cannot be had.
  bool grow(size_t size, size_t keep);

private:
  char *data_ = nullptr;
  size_t size_ = 0;
  ReadBuffer(const ReadBuffer &) = delete;
  ReadBuffer &operator=(const ReadBuffer &) = delete;
};

// The kernel files of one tick.  The first meter that asks for a file in a
// tick reads it whole (one open, read to the end, close); every later one in
// the same tick gets that same text, so several meters on one file cost one
// read.  Outside a tick every request reads the file afresh.
//
// Reading is bounded and never blocks: at most MAX_FILE bytes are kept (the
// rest counts as if the file ended there), the file is opened with
// O_NONBLOCK, and anything that is not a regular file (a FIFO, a device, a
// directory) counts as a file that cannot be opened.  Memory that cannot be
// had ends the read there: the text read so far counts as the whole file, or
// with none read the file counts as one that cannot be opened.
//
// Memory follows what is read now: a file's buffer grows to its text and is
// kept while the file is read, and a file not asked for in the last
// FORGET_TICKS ticks is forgotten with its buffer.
//
// A file of /proc (up to MAX_HELD of them) stays open while it is kept and
// is read again from its start: the kernel makes its text afresh at every
// read from 0, and the open and close were most of what a tick cost.  A
// failed read closes it and the file is opened again by its name, so one
// that went (a process ended, a module unloaded) is missing as before.
// Files elsewhere (sysfs, fixtures, anything that can be replaced under its
// name) are opened at every read.
class Snapshot {
public:
  static constexpr size_t MAX_FILE = 16 * 1024 * 1024;
  static constexpr unsigned long FORGET_TICKS = 16;
  static constexpr size_t MAX_HELD = 32;

  // Starts a new tick: what was read before is read again when asked for.
  void begin();
  // Ends the tick: until the next begin, every request reads afresh.
  void end();
  bool inTick() const { return inTick_; }
  // Changes at every begin, and at every read outside a tick: a parse of a
  // file's text made at the same number still holds.
  unsigned long generation() const { return generation_; }

  // The file's text for this tick in text; false when it cannot be opened.
  // The text stays valid until the file is read again, or forgotten in a
  // later tick.
  bool read(const char *path, std::string_view &text);
  // The same, with in pointed at the text.
  bool open(const char *path, class TextStream &in);

  // Why the last read of path failed: the errno of its open (EMFILE,
  // EACCES, ENOMEM for a buffer that could not be had, ...), 0 when it was
  // read, was missing (ENOENT, ENOTDIR) or was no regular file, or is not
  // known.
  int lastError(const char *path) const;
  // After a "Can not open file" message: one more line with the reason
  // lastError gives, as "vorkell: /proc/stat: Too many open files"; nothing
  // when there is none.
  void reportReason(const char *path) const;

  // How many files the snapshot holds now, and how many of them it keeps
  // open.
  size_t entries() const { return files_.size(); }
  size_t held() const { return held_; }

  // Reads a whole file as the snapshot does, into buffer (which keeps its
  // size); false when it cannot be opened, with the reason in *error as
  // lastError tells it.
  static bool readFile(const char *path, ReadBuffer &buffer, size_t &length,
                       int *error = nullptr);

  // Begins a tick for the lifetime of the object.
  class Tick {
  public:
    explicit Tick(Snapshot &snapshot) : snapshot_(snapshot) {
      snapshot_.begin();
    }
    ~Tick() { snapshot_.end(); }

  private:
    Snapshot &snapshot_;
    Tick(const Tick &) = delete;
    Tick &operator=(const Tick &) = delete;
  };

  Snapshot() = default;
  ~Snapshot();

private:
  // A descriptor closed with its owner.
  struct HeldFd {
    int fd = -1;
    HeldFd() = default;
    HeldFd(HeldFd &&other) noexcept : fd(other.fd) { other.fd = -1; }
    HeldFd &operator=(HeldFd &&other) noexcept;
    ~HeldFd() { release(); }
    void release();
  };

  struct File {
    ReadBuffer buffer; // kept from tick to tick while the file is read
    size_t length = 0;
    unsigned long readAt = 0;  // the generation it was read in, 0 never
    unsigned long askedIn = 0; // the tick it was last asked for in
    int error = 0;             // as lastError tells it
    bool opened = false;
    bool elsewhere = false;    // known to be no file of /proc
    HeldFd held;               // open while kept, for a file of /proc
  };

  std::unordered_map<std::string, File> files_;
  std::string key_; // the path being looked up, its storage reused
  unsigned long generation_ = 1;
  unsigned long ticks_ = 0;
  size_t held_ = 0;
  bool inTick_ = false;

  File &entry(const char *path);
  bool readEntry(const char *path, File &f);
  bool readHeld(File &f);
  BoundedRead readOpen(int fd, File &f);
  void forgetUnused();
  Snapshot(const Snapshot &) = delete;
  Snapshot &operator=(const Snapshot &) = delete;
};

// The largest part of a one-value kernel file that is kept.
const size_t KERNEL_FILE_CAP = 64 * 1024;

// The text of a small kernel file (the one-value files under /sys, the
// pressure files), through snapshot and at most KERNEL_FILE_CAP
// bytes of it; false when it cannot be opened.  A read that fails after the
// open, as for a sensor switched off, gives the text read so far, maybe none.
bool readKernelFile(Snapshot &snapshot, const std::string &path, std::string &text);

// A read-only buffer over text that is not copied.
class TextBuf : public std::streambuf {
public:
  void reset(std::string_view text);
};

// An input stream over text that is not copied; reset points it at new
// text and clears its state, so one stream serves tick after tick.
class TextStream : public std::istream {
public:
  TextStream() : std::istream(&buf_) {}
  explicit TextStream(std::string_view text) : std::istream(&buf_) {
    reset(text);
  }
  void reset(std::string_view text);

private:
  TextBuf buf_;
  TextStream(const TextStream &) = delete;
  TextStream &operator=(const TextStream &) = delete;
};

#endif
