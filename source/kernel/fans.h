#ifndef VORKELL_SOURCE_FANS_H
#define VORKELL_SOURCE_FANS_H

// The fans of the hwmon class: every fanN_input, in rpm, against fanN_max
// where the chip gives one, titled by fanN_label where it has one.

#include "source/readings.h"

#include <string>
#include <vector>

class SysfsTree;

struct FanSensor {
  std::string chip;  // the chip as the sensors command names it (or its name file)
  unsigned number = 0; // N of fanN
  std::string input; // ".../fanN_input" below /sys
  std::string max;   // ".../fanN_max", "" when there is none
  std::string label; // fanN_label, "" when none
};


// Every fan under /class/hwmon: the chips in natural order, each chip's
// fans by number; a chip's files in its directory, or for older drivers in
// its device directory.
std::vector<FanSensor> listFans(SysfsTree &tree);

FanReading readFan(SysfsTree &tree, const FanSensor &fan);

#endif
