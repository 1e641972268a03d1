#ifndef VORKELL_SOURCE_DISKSTATS_H
#define VORKELL_SOURCE_DISKSTATS_H

// /proc/diskstats: per device its major, minor and name, then its counters,
// of which the third is the sectors read and the seventh the sectors
// written.  A line without the name and those seven numbers counts for
// nothing.  At most MAX_DISK_DEVICES lines are kept; out keeps its storage
// from one call to the next.

#include "source/readings.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

const size_t MAX_DISK_DEVICES = 4096;
void parseDiskStats(std::string_view text, DiskStatsReadings &out);

#endif
