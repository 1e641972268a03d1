#ifndef VORKELL_SOURCE_MEMINFO_H
#define VORKELL_SOURCE_MEMINFO_H

#include "source/readings.h"

#include <string_view>

// /proc/meminfo, and the old /proc/memstat of the same form: lines
// "Key:   123 kB".  The key is the line's first word without its colon, at
// the very start of the line; the value is the second word, a count of
// kilobytes (digits within 64 bits), kept in bytes.  A line is read up to
// MAX_MEMINFO_LINE characters.  A line whose value cannot be read is left
// out; of a key on several lines the first that reads counts.
//
// The kernel writes some sixty lines, so the reader looks at no more than
// MAX_MEMINFO_LINES lines that are not empty: a file of millions of short
// lines then costs a sample no more than reading it.
const size_t MAX_MEMINFO_LINE = 255;
const size_t MAX_MEMINFO_LINES = 4096;
void parseMeminfo(std::string_view text, MemoryReadings &out);
MemoryReadings parseMeminfo(std::string_view text);

#endif
