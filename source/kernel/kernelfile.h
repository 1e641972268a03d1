#ifndef VORKELL_KERNELFILE_H
#define VORKELL_KERNELFILE_H

#include "util/naturalorder.h"

#include <string>
#include <vector>

// Helpers for the one-value files under /sys and the small files under
// /proc that the newer kernel sources offer.

// The names in a directory, without "." and "..", in natural order
// (naturalLess: hwmon2 before hwmon10); none when it cannot be read.
std::vector<std::string> listDirectory(const std::string &dir);

// The first line of a file's text without its newline and without blanks
// at either end.
std::string firstLine(const std::string &text);

// A decimal integer alone on its line, as sysfs writes its values, with
// blanks around it allowed.  False, value untouched, for anything else or
// for one beyond a 64-bit integer.
bool readDecimalInteger(const std::string &text, double &value);

#endif
