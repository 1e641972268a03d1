#include "source/kernel/cgroupwalk.h"

#include "source/kernel/cgroupname.h"
#include "source/kernel/kernelfile.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

// One group directly below another: its name, and whether it is known to
// have none below it.
struct Subgroup {
  std::string name;
  bool leaf;
};

// The groups directly below dir (its subdirectories), in natural order;
// false when dir cannot be read.  A directory's link count is two and one
// for each directory in it, on cgroupfs as on most file systems: one whose
// count is two is a leaf without being listed, which on a tree of
// thousands of groups saves most of the walk.  A count that says nothing
// (btrfs gives 1) leaves it to be listed.
static bool subgroups(const std::string &dir, std::vector<Subgroup> &names) {
  names.clear();
  DIR *d = opendir(dir.c_str());
  if (!d)
    return false;
  int fd = dirfd(d);
  size_t seen = 0;
  while (struct dirent *e = readdir(d)) {
    if (++seen > MAX_CGROUP_ENTRIES)
      break;
    if (e->d_name[0] == '.' &&
        (e->d_name[1] == '\0' || (e->d_name[1] == '.' && e->d_name[2] == '\0')))
      continue;
    if (e->d_type != DT_DIR && e->d_type != DT_UNKNOWN)
      continue;
    // Links are not followed: a group is a directory of its own.
    struct stat st;
    if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
      continue;
    names.push_back({e->d_name, st.st_nlink == 2});
  }
  closedir(d);
  std::sort(names.begin(), names.end(),
            [](const Subgroup &a, const Subgroup &b) { return naturalLess(a.name, b.name); });
  return true;
}

static bool wanted(CgroupKind kind, unsigned kinds, bool leaf) {
  if (leaf && (kinds & CGROUP_ALL_LEAVES))
    return true;
  switch (kind) {
  case CgroupKind::App: return leaf && (kinds & CGROUP_APPS);
  case CgroupKind::Service: return leaf && (kinds & CGROUP_SERVICES);
  case CgroupKind::Container: return (kinds & CGROUP_CONTAINERS) != 0;
  case CgroupKind::Other: break;
  }
  return false;
}

CgroupWalk walkCgroups(const std::string &root, unsigned kinds, size_t max) {
  CgroupWalk walk;
  struct Pending {
    std::string path; // below the root, "" for the root itself
    std::string name;
    int depth;
    bool leaf; // known to have no groups below it
  };
  std::vector<Pending> stack{{"", "", 0, false}};
  std::vector<Subgroup> names;
  size_t directories = 0;
  while (!stack.empty()) {
    Pending here = std::move(stack.back());
    stack.pop_back();
    directories++;
    CgroupKind kind = here.depth == 0 ? CgroupKind::Other : cgroupKindOf(here.name);
    bool whole = kind == CgroupKind::Container && (kinds & CGROUP_CONTAINERS);
    names.clear();
    if (!whole && !here.leaf) {
      // A group that went away while the walk ran is left out.
      if (!subgroups(root + here.path, names) && here.depth > 0)
        continue;
    }
    bool leaf = whole || names.empty();
    if (here.depth > 0 && wanted(kind, kinds, leaf)) {
      if (walk.groups.size() == max) {
        walk.cut = true;
        break;
      }
      walk.groups.push_back({here.path, cgroupTitle(here.name, kind), kind});
    }
    if (whole || here.depth >= MAX_CGROUP_DEPTH)
      continue;
    // Every directory pushed is looked at once: no more are pushed than the
    // walk may look at.
    if (directories + stack.size() + names.size() > MAX_CGROUP_DIRECTORIES) {
      walk.cut = true;
      names.resize(MAX_CGROUP_DIRECTORIES -
                   std::min(MAX_CGROUP_DIRECTORIES, directories + stack.size()));
    }
    // The first name is walked first.
    for (size_t i = names.size(); i-- > 0;)
      stack.push_back(
          {here.path + "/" + names[i].name, names[i].name, here.depth + 1, names[i].leaf});
  }
  return walk;
}
