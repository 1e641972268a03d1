#ifndef VORKELL_SOURCE_SYSFSTREE_H
#define VORKELL_SOURCE_SYSFSTREE_H

#include "source/kernel/kernelfile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Snapshot;

// The kernel's /sys as the scanners see it: every path is written below
// /sys ("/class/drm" for /sys/class/drm) and looked up under a root, "/sys"
// for the machine itself, a fixture directory laid out as /sys in tests.  Files are read
// through the snapshot, so a file several scanners want costs one read per
// tick.  A test may stand in for the reads to see which files were opened.
class SysfsTree {
public:
  // The most names a directory listing yields: a scan never walks an
  // unbounded directory.
  static constexpr size_t MAX_ENTRIES = 256;
  // The most links followed from one device to the next.
  static constexpr int MAX_LINKS = 8;

  SysfsTree(std::string root, Snapshot &snapshot);
  virtual ~SysfsTree() = default;

  const std::string &root() const { return root_; }

  // The text of the file at path for this tick; false when it cannot be
  // opened (missing, unreadable, not a regular file).
  virtual bool read(const std::string &path, std::string_view &text);
  // The names in the directory in natural order (hwmon2 before hwmon10),
  // without "." and "..", the first MAX_ENTRIES of them in that order (with
  // one warning for a directory cut); none when it cannot be read.
  virtual std::vector<std::string> list(const std::string &dir);
  // Why the last read of path failed, as the snapshot tells it (0 for a
  // file that is simply missing).
  int error(const std::string &path) const;
  // Whether something is at path (a link is followed); nothing is read.
  virtual bool exists(const std::string &path);
  // The path below /sys that the link at path leads to, every link on the
  // way resolved ("/devices/pci0000:00/0000:00:01.1/0000:01:00.0"); "" when
  // there is no link at path or it leads outside the tree.
  virtual std::string resolve(const std::string &path);

  // The one value of a sysfs file as a count: decimal digits alone on the
  // first line, blanks around allowed.  False for anything else.
  bool readCount(const std::string &path, uint64_t &value);
  // The same for a value that may be negative.
  bool readInteger(const std::string &path, int64_t &value);
  // The first line of a file without blanks at either end; false when it
  // cannot be opened.
  bool readWord(const std::string &path, std::string &word);

private:
  std::string root_;
  Snapshot *snapshot_;
};

// Whether name is prefix followed by one or more digits only ("card0" for
// "card"); number is set to them.
bool isNumbered(std::string_view name, std::string_view prefix, unsigned &number);

#endif
