#ifndef VORKELL_SOURCE_CGROUPSTAT_H
#define VORKELL_SOURCE_CGROUPSTAT_H

#include "source/readings.h"

#include <cstddef>
#include <string_view>

// The flat-keyed files of a cgroup v2 group, one "key value" a line:
//   usage_usec 1402733
//   user_usec 1040000
//   system_usec 362733
//   nr_periods 12
//   nr_throttled 3
//   throttled_usec 88000
// A value is a count alone after its key; the first line of a key counts,
// and a key whose value does not read is missing.  Each line is read up to
// MAX_CGROUP_LINE characters, and no more than MAX_CGROUP_LINES lines that
// are not empty: the kernel writes about a dozen.
const size_t MAX_CGROUP_LINE = 256;
const size_t MAX_CGROUP_LINES = 256;

// cpu.stat.
CgroupCpu parseCgroupCpuStat(std::string_view text);
// The oom_kill line of memory.events; false when there is none.
bool parseCgroupOomKills(std::string_view text, uint64_t &kills);
// memory.current: a count of bytes alone on its line.
bool parseCgroupMemoryCurrent(std::string_view text, double &bytes);

#endif
