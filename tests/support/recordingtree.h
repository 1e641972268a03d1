#ifndef VORKELL_TEST_RECORDINGTREE_H
#define VORKELL_TEST_RECORDINGTREE_H

// A fixture tree laid out as /sys that notes every file a scan reads.

#include "source/kernel/snapshot.h"
#include "source/kernel/sysfstree.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vk {

inline std::string sysFixture(const std::string &name) {
  return std::string(VORKELL_FIXTURES) + "/sys/" + name;
}

class RecordingTree : public SysfsTree {
public:
  explicit RecordingTree(const std::string &root) : SysfsTree(root, snapshot_) {}

  bool read(const std::string &path, std::string_view &text) override {
    reads_.push_back(path);
    return SysfsTree::read(path, text);
  }
  bool wasRead(const std::string &path) const {
    return std::find(reads_.begin(), reads_.end(), path) != reads_.end();
  }
  // Whether a file whose path contains part was read.
  bool readAny(const std::string &part) const {
    return std::any_of(reads_.begin(), reads_.end(), [&](const std::string &p) {
      return p.find(part) != std::string::npos;
    });
  }
  const std::vector<std::string> &reads() const { return reads_; }
  void forget() { reads_.clear(); }

private:
  Snapshot snapshot_;
  std::vector<std::string> reads_;
};

} // namespace vk

#endif
