#include "source/kernel/batterydraw.h"

#include "source/kernel/sysfstree.h"

#include <cmath>

bool batteryMicrowatts(const BatteryPowerValues &v, double &microwatts) {
  if (v.havePower) {
    microwatts = std::fabs((double)v.powerNow);
    return true;
  }
  if (v.haveCurrent && v.haveVoltage) {
    microwatts = std::fabs((double)v.currentNow) * std::fabs((double)v.voltageNow) / 1e6;
    return true;
  }
  return false;
}

std::vector<BatteryDraw> readBatteryDraw(SysfsTree &tree) {
  std::vector<BatteryDraw> batteries;
  for (const std::string &entry : tree.list("/class/power_supply")) {
    std::string dir = "/class/power_supply/" + entry + "/", word;
    int64_t present;
    if (!tree.readWord(dir + "type", word) || word != "Battery")
      continue;
    if (tree.readInteger(dir + "present", present) && present == 0)
      continue;
    if (tree.readWord(dir + "scope", word) && word == "Device")
      continue;
    BatteryDraw b;
    b.name = entry;
    b.charging = tree.readWord(dir + "status", word) && word == "Charging";
    BatteryPowerValues v;
    v.havePower = tree.readInteger(dir + "power_now", v.powerNow);
    if (!v.havePower) {
      v.haveCurrent = tree.readInteger(dir + "current_now", v.currentNow);
      v.haveVoltage = tree.readInteger(dir + "voltage_now", v.voltageNow);
    }
    double microwatts;
    if (batteryMicrowatts(v, microwatts)) {
      b.havePower = true;
      b.watts = microwatts / 1e6;
    }
    batteries.push_back(b);
  }
  return batteries;
}

bool totalWatts(const std::vector<BatteryDraw> &batteries, double &watts) {
  bool any = false;
  double sum = 0;
  for (const BatteryDraw &b : batteries)
    if (b.havePower) {
      any = true;
      sum += b.watts;
    }
  if (any)
    watts = sum;
  return any;
}
