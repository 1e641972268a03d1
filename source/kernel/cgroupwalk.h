#ifndef VORKELL_SOURCE_CGROUPWALK_H
#define VORKELL_SOURCE_CGROUPWALK_H

#include "source/readings.h"

#include <cstddef>
#include <string>
#include <vector>

// One group a walk found: its directory below the root and what it is.
struct CgroupPlace {
  std::string path; // "/system.slice/cron.service"
  std::string title;
  CgroupKind kind = CgroupKind::Other;
};

struct CgroupWalk {
  std::vector<CgroupPlace> groups;
  bool cut = false; // more groups than were kept, or a tree too big to walk
};

// The most groups a walk keeps, and the most directories it looks into to
// find them: a tree of any size costs a bounded walk.
const size_t MAX_CGROUPS = 4096;
const size_t MAX_CGROUP_DIRECTORIES = 4 * MAX_CGROUPS;
// Groups nested deeper are not looked into.
const int MAX_CGROUP_DEPTH = 32;
// The most entries read of one directory (its files and its groups).
const size_t MAX_CGROUP_ENTRIES = 65536;

// The groups of the kinds in kinds (CgroupKindBits) below root, depth
// first with the names of each directory in natural order, at most max of
// them.  Apps and services are taken where they have no groups below them
// (systemd's user@1000.service holds the user's apps); a container is
// taken whole, whatever it holds.  CGROUP_ALL_LEAVES takes every group
// without groups below it.  The root itself is never taken.
CgroupWalk walkCgroups(const std::string &root, unsigned kinds, size_t max = MAX_CGROUPS);

#endif
