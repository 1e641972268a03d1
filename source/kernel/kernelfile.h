#ifndef VORKELL_KERNELFILE_H
#define VORKELL_KERNELFILE_H

// What every reader of the kernel's directories and one-value files
// shares: one capped listing and one reading of a value.

#include "util/naturalorder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The most names a listing gives.
const size_t MAX_DIRECTORY_ENTRIES = 256;

// The names in dir without "." and "..", in natural order (naturalLess:
// hwmon2 before hwmon10), but at most max of them, the first in that order:
// a directory of thousands of entries costs no more than max to read each
// tick.  The first time a directory is cut, a warning says so.  None when
// it cannot be read.
std::vector<std::string> listDirectory(const std::string &dir,
                                       size_t max = MAX_DIRECTORY_ENTRIES);

// The first line of text without blanks at either end: a one-value file's
// word ("Battery", "acpitz").
std::string_view sysfsWord(std::string_view text);
// Its value as a count: decimal digits alone on the first line, blanks
// around allowed; false, value untouched, for anything else or one beyond
// 64 bits.
bool parseSysfsCount(std::string_view text, uint64_t &value);
// The same for a value that may be negative.
bool parseSysfsInteger(std::string_view text, int64_t &value);

#endif
