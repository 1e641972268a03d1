#ifndef VORKELL_SNAPSHOT_H
#define VORKELL_SNAPSHOT_H

#include <cstddef>
#include <istream>
#include <new>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

// Storage that starts on a cache line: the kernel copies a file's text to
// user space several times slower into a buffer that does not (measured
// on AMD EPYC: a 437 KB read took 183 us 16 bytes off a line, 33 us on it).
template <class T> struct CacheLineAllocator {
  using value_type = T;
  static constexpr std::align_val_t ALIGNMENT{64};
  CacheLineAllocator() = default;
  template <class U> CacheLineAllocator(const CacheLineAllocator<U> &) {}
  T *allocate(size_t n) {
    return static_cast<T *>(::operator new(n * sizeof(T), ALIGNMENT));
  }
  void deallocate(T *p, size_t) { ::operator delete(p, ALIGNMENT); }
  template <class U> bool operator==(const CacheLineAllocator<U> &) const {
    return true;
  }
  template <class U> bool operator!=(const CacheLineAllocator<U> &) const {
    return false;
  }
};
using ReadBuffer = std::vector<char, CacheLineAllocator<char>>;

// The kernel files of one tick.  The first meter that asks for a file in a
// tick reads it whole (one open, read to the end, close); every later one in
// the same tick gets that same text, so several meters on one file cost one
// read.  Outside a tick every request reads the file afresh.
//
// Reading is bounded and never blocks: at most MAX_FILE bytes are kept (the
// rest counts as if the file ended there), the file is opened with
// O_NONBLOCK, and anything that is not a regular file (a FIFO, a device, a
// directory) counts as a file that cannot be opened.
class Snapshot {
public:
  static constexpr size_t MAX_FILE = 16 * 1024 * 1024;

  // The program's snapshot, shared by all meters.
  static Snapshot &shared();

  // Starts a new tick: what was read before is read again when asked for.
  void begin();
  // Ends the tick: until the next begin, every request reads afresh.
  void end();
  bool inTick() const { return inTick_; }
  // Changes at every begin, and at every read outside a tick: a parse of a
  // file's text made at the same number still holds.
  unsigned long generation() const { return generation_; }

  // The file's text for this tick in text; false when it cannot be opened.
  // The text stays valid until the file is read again.
  bool read(const char *path, std::string_view &text);
  // The same, with in pointed at the text.
  bool open(const char *path, class TextStream &in);

  // Reads a whole file as the snapshot does, into buffer (which keeps its
  // capacity); false when it cannot be opened.
  static bool readFile(const char *path, ReadBuffer &buffer, size_t &length);

  // Begins a tick for the lifetime of the object.
  class Tick {
  public:
    explicit Tick(Snapshot &snapshot = shared()) : snapshot_(snapshot) {
      snapshot_.begin();
    }
    ~Tick() { snapshot_.end(); }

  private:
    Snapshot &snapshot_;
    Tick(const Tick &) = delete;
    Tick &operator=(const Tick &) = delete;
  };

private:
  struct File {
    std::string path;
    ReadBuffer buffer; // capacity kept from tick to tick
    size_t length = 0;
    unsigned long readAt = 0; // the generation it was read in, 0 never
    bool opened = false;
  };

  std::vector<File> files_;
  unsigned long generation_ = 1;
  bool inTick_ = false;

  File &entry(const char *path);
};

// The largest part of a one-value kernel file that is kept.
const size_t KERNEL_FILE_CAP = 64 * 1024;

// The text of a small kernel file (the one-value files under /sys, the
// pressure files), through the shared snapshot and at most KERNEL_FILE_CAP
// bytes of it; false when it cannot be opened.  A read that fails after the
// open, as for a sensor switched off, gives the text read so far, maybe none.
bool readKernelFile(const std::string &path, std::string &text);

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
