#ifndef VORKELL_SOURCE_BATTERYDRAW_H
#define VORKELL_SOURCE_BATTERYDRAW_H

// The power flowing out of (or into) the batteries the battery meter
// counts: entries of /sys/class/power_supply of type Battery that are
// present and are not a peripheral's own (scope Device).

#include "source/kernel/powersupply.h"
#include "source/readings.h"

#include <cstdint>
#include <string>
#include <vector>

class SysfsTree;

// Every counted battery under /class/power_supply, looked at afresh (a
// battery may be plugged in or taken out).
std::vector<BatteryDraw> readBatteryDraw(SysfsTree &tree);

// The sum over the batteries that give their power; false when none does.
bool totalWatts(const std::vector<BatteryDraw> &batteries, double &watts);

#endif
