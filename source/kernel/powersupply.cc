#include "source/kernel/powersupply.h"

#include "source/kernel/snapshot.h"
#include "source/kernel/sysfstree.h"
#include "util/scan.h"

#include <cmath>
#include <cstdint>

// The files read once type says Battery; other supplies need no more.
static const char *const ATTRIBUTES[] = {
    "present",    "scope",       "status",      "energy_now", "energy_full",
    "charge_now", "charge_full", "capacity"};

void takeSupplyAttribute(PowerSupply &s, const std::string &attribute,
                         std::string_view text) {
  int64_t v = 0;
  std::string_view word = sysfsWord(text);
  if (attribute == "type")
    s.battery = word == "Battery";
  else if (attribute == "present")
    s.present = !(parseSysfsInteger(text, v) && v == 0);
  else if (attribute == "scope")
    s.deviceScope = word == "Device";
  else if (attribute == "status")
    s.charging = word == "Charging";
  else if (!parseSysfsInteger(text, v) || v < 0)
    return;
  else if (attribute == "energy_now")
    s.energyNow = (double)v, s.haveEnergyNow = true;
  else if (attribute == "energy_full")
    s.energyFull = (double)v, s.haveEnergyFull = true;
  else if (attribute == "charge_now")
    s.chargeNow = (double)v, s.haveChargeNow = true;
  else if (attribute == "charge_full")
    s.chargeFull = (double)v, s.haveChargeFull = true;
  else if (attribute == "capacity")
    s.capacity = (double)v, s.haveCapacity = true;
}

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

// Reads one attribute file; a failure with a reason is kept in s, the
// first one only, so that a message can name the file.
static bool readAttribute(SysfsTree &tree, PowerSupply &s, const std::string &path,
                          std::string_view &text) {
  if (tree.read(path, text))
    return true;
  if (s.unreadable.empty() && tree.error(path) != 0)
    s.unreadable = tree.root() + path;
  return false;
}

// current and voltage are read only where power_now is not given.
static void readPower(SysfsTree &tree, const std::string &dir, PowerSupply &s) {
  BatteryPowerValues v;
  v.havePower = tree.readInteger(dir + "power_now", v.powerNow);
  if (!v.havePower) {
    v.haveCurrent = tree.readInteger(dir + "current_now", v.currentNow);
    v.haveVoltage = tree.readInteger(dir + "voltage_now", v.voltageNow);
  }
  double microwatts;
  s.havePower = batteryMicrowatts(v, microwatts);
  if (s.havePower)
    s.watts = microwatts / 1e6;
}

// A type that cannot be read, or reads as nothing, leaves an entry that
// may well be the battery: it is broken, not "no battery".
PowerSupply readPowerSupply(SysfsTree &tree, const std::string &dir, const std::string &name) {
  PowerSupply s;
  s.name = name;
  std::string entry = dir + "/" + name + "/";
  s.origin = tree.root() + dir + "/" + name;
  std::string_view text;
  if (!tree.read(entry + "type", text) || sysfsWord(text).empty()) {
    s.unreadable = tree.root() + entry + "type";
    return s;
  }
  takeSupplyAttribute(s, "type", text);
  if (!s.battery)
    return s;
  for (const char *a : ATTRIBUTES)
    if (readAttribute(tree, s, entry + a, text))
      takeSupplyAttribute(s, a, text);
  if (countsAsBattery(s))
    readPower(tree, entry, s);
  return s;
}

// An entry that goes while it is read (a battery taken out, a peripheral's
// renamed) is no entry.  A walk that lost one and found no battery is made
// again, so that entries renamed in passing never read as no battery.
std::vector<PowerSupply> readPowerSupplies(SysfsTree &tree, const std::string &dir) {
  std::vector<PowerSupply> supplies;
  for (int walk = 0; walk < 3; walk++) {
    supplies.clear();
    bool lost = false, battery = false;
    for (const std::string &name : tree.list(dir)) {
      PowerSupply s = readPowerSupply(tree, dir, name);
      if (!s.unreadable.empty() && !tree.exists(dir + "/" + name)) {
        lost = true;
        continue;
      }
      battery = battery || countsAsBattery(s);
      supplies.push_back(s);
    }
    if (!lost || battery)
      break;
  }
  return supplies;
}

std::vector<PowerSupply> readPowerSupplies(const std::string &root) {
  Snapshot files;
  SysfsTree tree(root, files);
  return readPowerSupplies(tree, "");
}

BatteryState readBatteries(const std::string &root) {
  return combineBatteries(readPowerSupplies(root));
}

bool parseApmCharge(std::string_view text, float &charge) {
  size_t p = 0;
  for (int i = 0; i < 6; i++)
    if (scanWord(text, p).empty())
      return false;
  std::string_view word = scanWord(text, p);
  word = word.substr(0, word.find('%'));
  size_t q = 0;
  float value;
  if (!scanDecimal(word, q, value) || q != word.size())
    return false;
  charge = value;
  return true;
}
