#ifndef VORKELL_KERNELFILE_H
#define VORKELL_KERNELFILE_H

#include <string>
#include <vector>

// Reads of the one-value files under /sys and the small files under /proc
// that the newer kernel sources offer.

// The largest part of a kernel file that is kept; the rest is not read.
const size_t KERNEL_FILE_CAP = 64 * 1024;

// The text of a kernel file, at most KERNEL_FILE_CAP bytes of it.  False
// when it cannot be opened or is no regular file (a fifo or a device in
// its place must not hang the program).  A read that fails after the open,
// as for a sensor switched off, gives the text read so far, maybe none.
bool readKernelFile(const std::string &path, std::string &text);

// The names in a directory, without "." and "..", in natural order (hwmon2
// before hwmon10); none when it cannot be read.
std::vector<std::string> listDirectory(const std::string &dir);

// The first line of a file's text without its newline and without blanks
// at either end.
std::string firstLine(const std::string &text);

// A decimal integer alone on its line, as sysfs writes its values, with
// blanks around it allowed.  False, value untouched, for anything else or
// for one beyond a 64-bit integer.
bool readDecimalInteger(const std::string &text, double &value);

#endif
