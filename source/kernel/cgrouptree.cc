/*
 * Finds the groups below a cgroup v2 root and reads their counters through the snapshot. The tree
 * is walked only now and then; the readings between use the list of the last walk, and a group
 * that has gone brings the next walk forward.
 */
#include "source/kernel/cgrouptree.h"

#include "source/kernel/cgroupstat.h"
#include "source/kernel/snapshot.h"
#include "util/die.h"

#include <cerrno>
#include <cstring>

CgroupTree::CgroupTree(Snapshot &snapshot) : snapshot_(snapshot) {}

// A cgroup v2 tree lists its controllers at its root; a v1 hierarchy, or
// the tmpfs that holds v1 hierarchies, has no such file.
std::string CgroupTree::whyUnusable(const std::string &root) {
  std::string controllers = root + "/cgroup.controllers";
  std::string_view text;
  if (snapshot_.read(controllers.c_str(), text))
    return "";
  // An error kept by the snapshot is the better reason; without one, the root is taken to be no
  // cgroup v2 tree.
  if (int error = snapshot_.lastError(controllers.c_str()))
    return controllers + ": " + strerror(error);
  return "no cgroup v2 at " + root + " (no cgroup.controllers)";
}

void CgroupTree::walk(const CgroupRequest &request) {
  walked_ = request;
  sinceWalk_ = 0;
  walkNow_ = false;
  walks_++;
  // Emptied before the root is checked, so an unusable root leaves no groups of an earlier walk.
  groups_.clear();
  unusable_ = whyUnusable(request.root);
  if (!unusable_.empty())
    return;
  CgroupWalk found = walkCgroups(request.root, request.kinds);
  cut_ = found.cut;
  if (cut_ && !saidCut_) {
    warn("vorkell: %s: more than %zu groups, only the first %zu are read\n",
         request.root.c_str(), MAX_CGROUPS, found.groups.size());
    saidCut_ = true;
  }
  groups_.reserve(found.groups.size());
  for (CgroupPlace &place : found.groups) {
    // Built before place is moved from, and kept so that later readings need not join the path
    // again.
    std::string cpuStat = request.root + place.path + "/cpu.stat";
    groups_.push_back({std::move(place), std::move(cpuStat)});
  }
}

static void readMemory(Snapshot &snapshot, const std::string &dir, CgroupMemory &memory) {
  // Cleared first, since the caller may pass a used object: a file that does not read then leaves
  // its value missing, not old.
  memory = CgroupMemory();
  std::string_view text;
  std::string path = dir + "/memory.current";
  if (snapshot.read(path.c_str(), text))
    memory.haveCurrent = parseCgroupMemoryCurrent(text, memory.current);
  path = dir + "/memory.events";
  if (snapshot.read(path.c_str(), text))
    memory.haveOomKills = parseCgroupOomKills(text, memory.oomKills);
}

void CgroupTree::read(const CgroupRequest &request, CgroupReadings &readings) {
  // sinceWalk_ goes up only when neither other reason holds. Were WALK_EVERY 5, a walk would be
  // followed by four readings without one, and the fifth would walk again.
  if (walkNow_ || !(request == walked_) || ++sinceWalk_ >= WALK_EVERY)
    walk(request);
  readings.unusable = unusable_;
  readings.cut = cut_;
  // Sized for all groups and trimmed to the n that were read at the end. Entries are reused, so
  // each field must be set anew, memory included.
  readings.groups.resize(groups_.size());
  size_t n = 0;
  for (const Group &g : groups_) {
    std::string_view text;
    if (!snapshot_.read(g.cpuStat.c_str(), text)) {
      walkNow_ = true; // gone: the next reading looks for what is there now
      continue;
    }
    CgroupGroup &out = readings.groups[n++];
    out.path = g.place.path;
    out.title = g.place.title;
    out.kind = g.place.kind;
    out.cpu = parseCgroupCpuStat(text);
    if (request.memory)
      readMemory(snapshot_, request.root + g.place.path, out.memory);
    else
      out.memory = CgroupMemory();
  }
  readings.groups.resize(n);
}

bool CgroupTree::memory(const CgroupRequest &request, const std::string &path,
                        CgroupMemory &memory) {
  readMemory(snapshot_, request.root + path, memory);
  return memory.haveCurrent || memory.haveOomKills;
}
