#ifndef VORKELL_POWERSUPPLY_H
#define VORKELL_POWERSUPPLY_H

#include "source/kernelpaths.h"

#include <string>
#include <vector>

// What one entry of the power supply class says about itself.  Every
// attribute is optional; a missing one leaves its have... flag false.
struct PowerSupply {
  bool battery = false;     // type is Battery
  bool present = true;      // no present file counts as present
  bool deviceScope = false; // a peripheral's own battery (a mouse's)
  bool charging = false;
  bool haveEnergyNow = false, haveEnergyFull = false;
  bool haveChargeNow = false, haveChargeFull = false;
  bool haveCapacity = false;
  double energyNow = 0, energyFull = 0; // µWh
  double chargeNow = 0, chargeFull = 0; // µAh
  double capacity = 0;                  // percent

  bool haveEnergy() const { return haveEnergyNow && haveEnergyFull; }
  bool haveCharge() const { return haveChargeNow && haveChargeFull; }
};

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
BatteryState readBatteries(const std::string &root = POWERSUPPLYDIR);

#endif
