#ifndef VORKELL_POWERSUPPLY_H
#define VORKELL_POWERSUPPLY_H

// The power supply class, walked once for the battery meter's charge and
// the power meter's draw alike.

#include "source/readings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class SysfsTree;

// What one entry of the power supply class says about itself.
using PowerSupply = SupplyReading;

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

// Where the class lies below /sys.
inline constexpr char POWER_SUPPLY_CLASS[] = "/class/power_supply";

// One attribute given its file name and text, into supply.
void takeSupplyAttribute(PowerSupply &supply, const std::string &attribute,
                         std::string_view text);
// The attributes of the entry name in the class directory dir of tree.  An
// entry whose type cannot be read is broken: its type file is named in
// unreadable, as is the first other file that fails for a reason.
PowerSupply readPowerSupply(SysfsTree &tree, const std::string &dir, const std::string &name);

// Every entry of the class directory dir, looked at afresh, so that a
// battery plugged in or taken out is seen at the next call.
std::vector<PowerSupply> readPowerSupplies(SysfsTree &tree,
                                           const std::string &dir = POWER_SUPPLY_CLASS);
// The same for a directory laid out as the class, read afresh.
std::vector<PowerSupply> readPowerSupplies(const std::string &root);
BatteryState readBatteries(const std::string &root);

// The charge of one APM report, "1.16ac 1.2 0x03 0x01 0x03 0x09 64% 147 min":
// the seventh word, a decimal number ended by its percent sign.  False,
// charge untouched, when it is missing or anything else.
bool parseApmCharge(std::string_view text, float &charge);

#endif
