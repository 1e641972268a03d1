#ifndef VORKELL_SOURCE_CGROUPTREE_H
#define VORKELL_SOURCE_CGROUPTREE_H

#include "source/kernel/cgroupwalk.h"
#include "source/readings.h"

#include <string>
#include <vector>

class Snapshot;

// The groups of a cgroup v2 tree and their counters, through the snapshot.
// The tree is walked at the first reading and again every WALK_EVERY
// readings, or at the next one after a group went away; every reading in
// between is one pass over the cpu.stat files of the groups found.
class CgroupTree {
public:
  static const unsigned WALK_EVERY = 5;

  explicit CgroupTree(Snapshot &snapshot);

  // The groups request asks for, read now.
  void read(const CgroupRequest &request, CgroupReadings &readings);
  // The memory of the group at path below the request's root.
  bool memory(const CgroupRequest &request, const std::string &path, CgroupMemory &memory);

  // How many walks have been made (for tests and benchmarks).
  unsigned long walks() const { return walks_; }

private:
  struct Group {
    CgroupPlace place;
    std::string cpuStat; // its full path
  };
  Snapshot &snapshot_;
  CgroupRequest walked_; // what the groups were walked for
  std::vector<Group> groups_;
  bool cut_ = false, saidCut_ = false;
  std::string unusable_;
  unsigned sinceWalk_ = 0;
  bool walkNow_ = true;
  unsigned long walks_ = 0;

  void walk(const CgroupRequest &request);
  std::string whyUnusable(const std::string &root);
};

#endif
