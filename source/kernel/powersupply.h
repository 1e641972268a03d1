#ifndef VORKELL_POWERSUPPLY_H
#define VORKELL_POWERSUPPLY_H

#include "source/readings.h"

#include <string>
#include <string_view>
#include <vector>

// What one entry of the power supply class says about itself.
using PowerSupply = SupplyReading;

// The charge of all batteries together.
struct BatteryState {
  int batteries = 0;     // entries that count as the machine's batteries
  bool known = false;    // percent could be worked out
  float percent = 0;     // 0 to 100
  bool charging = false; // any of them is charging
};

// One attribute given its file name and text, into supply.
void takeSupplyAttribute(PowerSupply &supply, const std::string &attribute,
                         const std::string &text);
// The attributes of the entry in dir, read through readKernelFile.
PowerSupply readPowerSupply(const std::string &dir);

// The sum over the batteries among supplies: energy now over energy full
// when every battery gives both, else the same with charge, else the mean of
// each battery's own percentage (its pair, else its capacity); never energy
// against charge.
BatteryState combineBatteries(const std::vector<PowerSupply> &supplies);

// Every entry under root, looked at afresh, so that a battery plugged in
// or taken out is seen at the next call.
std::vector<PowerSupply> readPowerSupplies(const std::string &root);
BatteryState readBatteries(const std::string &root);

// The charge of one APM report, "1.16ac 1.2 0x03 0x01 0x03 0x09 64% 147 min":
// the seventh word, a decimal number ended by its percent sign.  False,
// charge untouched, when it is missing or anything else.
bool parseApmCharge(std::string_view text, float &charge);

#endif
