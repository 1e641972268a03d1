#ifndef VORKELL_SOURCE_LOADAVG_H
#define VORKELL_SOURCE_LOADAVG_H

#include "source/readings.h"

#include <string_view>

// /proc/loadavg: "0.52 0.41 0.30 2/187 4242".  The averages are decimal
// numbers ended by a blank; the first that is anything else (an exponent, a
// sign, letters, a value beyond a float) ends them.  Without the first the
// reading is not readable.
LoadReadings parseLoadAvg(std::string_view text);

#endif
