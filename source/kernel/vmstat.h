#ifndef VORKELL_SOURCE_VMSTAT_H
#define VORKELL_SOURCE_VMSTAT_H

#include "source/readings.h"

#include <string_view>

// /proc/vmstat, lines of a key and its count ("pgpgin 1000"): pgpgin,
// pgpgout, pswpin and pswpout at their first line.  A key is the first word
// of its line, case and all; its count is the second word, digits within 64
// bits (anything else, a sign or a fraction, leaves the counter out).
PagingReadings parseVmstat(std::string_view text);

// The same counters from a /proc/stat without /proc/vmstat: the lines
// "page IN OUT" and "swap IN OUT", read by the same rules.  A second count
// is only taken after a first.
PagingReadings parseStatPaging(std::string_view text);

#endif
