/*
 * Parses the small count files of a cgroup. One shared line walk hands each well-formed pair to a
 * callback, which picks its keys and stores their first values.
 */
#include "source/kernel/cgroupstat.h"

#include "source/kernel/sysfstree.h"
#include "util/scan.h"

// Calls take(key, value) for the first line of each key with a count.
template <class Take> static void eachCount(std::string_view text, Take take) {
  size_t p = 0;
  // The bound holds for skipped lines too, so a long text cannot keep the walk going.
  for (size_t lines = 0; lines < MAX_CGROUP_LINES; lines++) {
    skipEmptyLines(text, p);
    if (p == text.size())
      break;
    bool whole;
    std::string_view line = scanLine(text, p, MAX_CGROUP_LINE, whole);
    size_t q = 0;
    std::string_view key = scanWord(line, q);
    uint64_t value;
    if (!scanCountAfterSpace(line, q, value))
      continue;
    skipSpace(line, q);
    // Anything but space after the count drops the line: "oom_kill 3 x" is ignored, and a later
    // "oom_kill 4" still counts.
    if (q == line.size())
      take(key, value);
  }
}

// Keeps the first value of a key: after "nr_periods 12", a second "nr_periods 15" changes nothing.
static void takeOnce(bool &have, uint64_t &into, uint64_t value) {
  if (!have)
    into = value;
  have = true;
}

CgroupCpu parseCgroupCpuStat(std::string_view text) {
  CgroupCpu c;
  bool havePeriods = false, haveThrottledUsec = false;
  eachCount(text, [&](std::string_view key, uint64_t value) {
    if (key == "usage_usec")
      takeOnce(c.haveUsage, c.usageUsec, value);
    else if (key == "user_usec")
      takeOnce(c.haveUser, c.userUsec, value);
    else if (key == "system_usec")
      takeOnce(c.haveSystem, c.systemUsec, value);
    else if (key == "nr_periods")
      takeOnce(havePeriods, c.nrPeriods, value);
    else if (key == "nr_throttled")
      takeOnce(c.haveThrottled, c.nrThrottled, value);
    else if (key == "throttled_usec")
      takeOnce(haveThrottledUsec, c.throttledUsec, value);
  });
  return c;
}

// kills keeps the caller's value when the result is false.
bool parseCgroupOomKills(std::string_view text, uint64_t &kills) {
  bool have = false;
  eachCount(text, [&](std::string_view key, uint64_t value) {
    if (key == "oom_kill")
      takeOnce(have, kills, value);
  });
  return have;
}

bool parseCgroupMemoryCurrent(std::string_view text, double &bytes) {
  uint64_t value;
  if (!parseSysfsCount(text, value))
    return false;
  bytes = (double)value;
  return true;
}
