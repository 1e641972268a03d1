#ifndef VORKELL_SOURCE_BATTERYDRAW_H
#define VORKELL_SOURCE_BATTERYDRAW_H

// The power flowing out of (or into) the batteries the battery meter
// counts: entries of /sys/class/power_supply of type Battery that are
// present and are not a peripheral's own (scope Device).

#include "source/readings.h"

#include <cstdint>
#include <string>
#include <vector>

class SysfsTree;

// What one battery says of its power, in the class's microunits.  Newer
// drivers sign current_now (negative while discharging), some sign
// power_now too: only the size counts.
struct BatteryPowerValues {
  bool havePower = false, haveCurrent = false, haveVoltage = false;
  int64_t powerNow = 0;   // µW
  int64_t currentNow = 0; // µA
  int64_t voltageNow = 0; // µV
};

// The power in µW: power_now where the battery gives it, else current_now
// times voltage_now.  False when neither is there.
bool batteryMicrowatts(const BatteryPowerValues &v, double &microwatts);


// Every counted battery under /class/power_supply, looked at afresh (a
// battery may be plugged in or taken out).
std::vector<BatteryDraw> readBatteryDraw(SysfsTree &tree);

// The sum over the batteries that give their power; false when none does.
bool totalWatts(const std::vector<BatteryDraw> &batteries, double &watts);

#endif
