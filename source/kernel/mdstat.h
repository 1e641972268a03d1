#ifndef VORKELL_MDSTAT_H
#define VORKELL_MDSTAT_H

#include "source/readings.h"

#include <string>
#include <string_view>

// The text of /proc/mdstat in either of its forms.  The old md driver
// writes one key and value per line, the device's number after a dot in the
// key ("md_disk_count.0 2"); those lines are read up to the first line
// without a key, each value cut to 19 characters, and give the arrays
// "md" + the number.  The mainline driver writes a block per array:
//   md0 : active raid1 sdb1[1] sda1[0]
//         1048512 blocks super 1.2 [2/2] [UU]
//         [=>...................]  resync =  8.5% (89216/1048512) ...
// An array named in both forms carries both.
RaidReadings parseMdstat(std::string_view text);

// One array as the mainline md driver shows it.
struct MdArray {
  bool found = false;
  int disks = 0;     // the first number of [n/m]
  std::string map;   // '+' for each working slot, '-' for a missing one
  float done = 100;  // progress of a resync, recovery, check or reshape
};

// The block of the array called name ("md0") in the text of the file.  Each
// block ends with a line of blanks, so the search goes on past such lines
// to the next array.  An array without [n/m] (linear, raid0) counts its
// listed members, spares aside, a faulty one as not working.
MdArray readMdArray(std::string_view text, const std::string &name);

#endif
