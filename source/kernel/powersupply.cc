#include "source/kernel/powersupply.h"

#include "source/kernel/snapshot.h"
#include "source/kernel/kernelfile.h"
#include "util/scan.h"

#include <algorithm>
#include <cmath>

// The files read once type says Battery; other supplies need no more.
static const char *const ATTRIBUTES[] = {
    "present",    "scope",       "status",      "energy_now", "energy_full",
    "charge_now", "charge_full", "capacity"};

void takeSupplyAttribute(PowerSupply &s, const std::string &attribute,
                         const std::string &text) {
  double v = 0;
  if (attribute == "type")
    s.battery = firstLine(text) == "Battery";
  else if (attribute == "present")
    s.present = !(readDecimalInteger(text, v) && v == 0);
  else if (attribute == "scope")
    s.deviceScope = firstLine(text) == "Device";
  else if (attribute == "status")
    s.charging = firstLine(text) == "Charging";
  else if (!readDecimalInteger(text, v) || v < 0)
    return;
  else if (attribute == "energy_now")
    s.energyNow = v, s.haveEnergyNow = true;
  else if (attribute == "energy_full")
    s.energyFull = v, s.haveEnergyFull = true;
  else if (attribute == "charge_now")
    s.chargeNow = v, s.haveChargeNow = true;
  else if (attribute == "charge_full")
    s.chargeFull = v, s.haveChargeFull = true;
  else if (attribute == "capacity")
    s.capacity = v, s.haveCapacity = true;
}

// Reads one attribute file; a failure with a reason is kept in s, the
// first one only, so that a message can name the file.
static bool readAttribute(PowerSupply &s, const std::string &path,
                          std::string &text) {
  if (readKernelFile(path, text))
    return true;
  if (s.unreadable.empty() && Snapshot::shared().lastError(path.c_str()) != 0)
    s.unreadable = path;
  return false;
}

PowerSupply readPowerSupply(const std::string &dir) {
  PowerSupply s;
  std::string text;
  if (!readAttribute(s, dir + "/type", text))
    return s;
  takeSupplyAttribute(s, "type", text);
  if (!s.battery)
    return s;
  for (const char *a : ATTRIBUTES)
    if (readAttribute(s, dir + "/" + a, text))
      takeSupplyAttribute(s, a, text);
  return s;
}

static bool counts(const PowerSupply &s) {
  return s.battery && s.present && !s.deviceScope;
}

static bool percentOf(const PowerSupply &s, double &percent) {
  if (s.haveEnergy() && s.energyFull > 0)
    percent = 100 * s.energyNow / s.energyFull;
  else if (s.haveCharge() && s.chargeFull > 0)
    percent = 100 * s.chargeNow / s.chargeFull;
  else if (s.haveCapacity)
    percent = s.capacity;
  else
    return false;
  return true;
}

BatteryState combineBatteries(const std::vector<PowerSupply> &supplies) {
  BatteryState state;
  bool allEnergy = true, allCharge = true;
  double energyNow = 0, energyFull = 0, chargeNow = 0, chargeFull = 0;
  double percentSum = 0;
  int withPercent = 0;
  for (const PowerSupply &s : supplies) {
    if (!counts(s))
      continue;
    state.batteries++;
    state.charging = state.charging || s.charging;
    allEnergy = allEnergy && s.haveEnergy();
    allCharge = allCharge && s.haveCharge();
    energyNow += s.energyNow;
    energyFull += s.energyFull;
    chargeNow += s.chargeNow;
    chargeFull += s.chargeFull;
    double percent;
    if (percentOf(s, percent)) {
      percentSum += percent;
      withPercent++;
    }
  }
  double percent;
  if (state.batteries > 0 && allEnergy && energyFull > 0)
    percent = 100 * energyNow / energyFull;
  else if (state.batteries > 0 && allCharge && chargeFull > 0)
    percent = 100 * chargeNow / chargeFull;
  else if (withPercent > 0)
    percent = percentSum / withPercent;
  else
    return state;
  if (!std::isfinite(percent))
    return state;
  state.known = true;
  state.percent = (float)std::min(100.0, std::max(0.0, percent));
  return state;
}

std::vector<PowerSupply> readPowerSupplies(const std::string &root) {
  std::vector<PowerSupply> supplies;
  for (const std::string &name : scanDirectory(root))
    supplies.push_back(readPowerSupply(root + "/" + name));
  return supplies;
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
