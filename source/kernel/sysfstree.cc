/*
 * Puts the root in front of each path and leaves file reads to the snapshot, while existence
 * checks and link resolution ask the file system directly and so see its present state, not the
 * tick's. No slash is added between root and path, so paths must begin with one. The typed readers
 * go through the virtual read, so a subclass that replaces it feeds them too.
 */
#include "source/kernel/sysfstree.h"

#include "source/kernel/snapshot.h"
#include "source/kernel/kernelfile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

SysfsTree::SysfsTree(std::string root, Snapshot &snapshot)
    : root_(std::move(root)), snapshot_(&snapshot) {
  // A root of "/" ends up empty, so "/class" does not become "//class"; resolve turns the empty
  // root back into "/".
  while (!root_.empty() && root_.back() == '/')
    root_.pop_back();
}

bool SysfsTree::read(const std::string &path, std::string_view &text) {
  return snapshot_->read((root_ + path).c_str(), text);
}

std::vector<std::string> SysfsTree::list(const std::string &dir) {
  return listDirectory(root_ + dir, MAX_ENTRIES);
}

int SysfsTree::error(const std::string &path) const {
  return snapshot_->lastError((root_ + path).c_str());
}

bool SysfsTree::exists(const std::string &path) {
  struct stat st;
  return stat((root_ + path).c_str(), &st) == 0;
}

std::string SysfsTree::resolve(const std::string &path) {
  std::string full = root_ + path;
  struct stat st;
  if (lstat(full.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
    return "";
  char *real = realpath(full.c_str(), nullptr);
  if (!real)
    return "";
  std::string target = real;
  free(real);
  // The root itself may lie behind links: compare against its real path.
  char *realRoot = realpath(root_.empty() ? "/" : root_.c_str(), nullptr);
  if (!realRoot)
    return "";
  std::string base = realRoot;
  free(realRoot);
  if (base == "/")
    return target;
  // A matching prefix is not enough: with base "/tmp/sys", the target "/tmp/sysfs/a" matches all
  // eight characters, but an "f" follows instead of a slash, so it lies outside.
  if (target.compare(0, base.size(), base) != 0 ||
      (target.size() > base.size() && target[base.size()] != '/'))
    return "";
  return target.size() == base.size() ? "/" : target.substr(base.size());
}

bool SysfsTree::readCount(const std::string &path, uint64_t &value) {
  std::string_view text;
  return read(path, text) && parseSysfsCount(text, value);
}

bool SysfsTree::readInteger(const std::string &path, int64_t &value) {
  std::string_view text;
  return read(path, text) && parseSysfsInteger(text, value);
}

bool SysfsTree::readWord(const std::string &path, std::string &word) {
  std::string_view text;
  if (!read(path, text))
    return false;
  word.assign(sysfsWord(text.substr(0, 4096)));
  return true;
}

bool isNumbered(std::string_view name, std::string_view prefix, unsigned &number) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  std::string_view digits = name.substr(prefix.size());
  // Nine digits give at most 999999999, which fits 32 bits, so the sum below cannot overflow.
  if (digits.empty() || digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  unsigned n = 0;
  for (char c : digits)
    n = n * 10 + (unsigned)(c - '0');
  number = n;
  return true;
}
