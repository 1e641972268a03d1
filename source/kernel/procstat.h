#ifndef VORKELL_SOURCE_PROCSTAT_H
#define VORKELL_SOURCE_PROCSTAT_H

#include "source/readings.h"

#include <string_view>

// The processor lines of /proc/stat.  The lines at the top ("cpu", "cpu0",
// ...) are split into their name and up to ten counters; the processor
// lines further down, and the first line whatever it is, are kept too, for
// a meter whose line is not at the top.
//
// A line is kept up to MAX_STAT_LINE characters.  Its counters follow its
// first word; each is a run of decimal digits within 64 bits, ended by a
// blank or the line's end.  The first that is anything else ends the
// line's counters (a kernel prints nothing else: a sign, a fraction or a
// letter ends them too).  A line with fewer than four counters is not
// readable.  out keeps its storage from one call to the next.
const size_t MAX_STAT_LINE = 4095;
void parseProcessorLines(std::string_view text, ProcessorReadings &out);
ProcessorReadings parseProcessorLines(std::string_view text);

#endif
