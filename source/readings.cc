/*
 * Looks up entries in the readings by name and works out figures from raw ones: swap in bytes and
 * one charge for several batteries. The lookups hand out pointers into the readings' own lists, or
 * null without a match, so a pointer holds only until its list is changed.
 */
#include "source/readings.h"

#include <algorithm>
#include <cmath>

// The hint is the position of an earlier match, checked by name before it is used: a stale one
// costs a scan, not a wrong answer. A match in elsewhere leaves it unchanged.
const ProcessorTimes *ProcessorReadings::find(std::string_view name, int &hint) const {
  int count = (int)lines.size();
  if (hint >= 0 && hint < count && lines[hint].name == name)
    return &lines[hint];
  for (int i = 0; i < count; i++)
    if (lines[i].name == name) {
      hint = i;
      return &lines[i];
    }
  for (const ProcessorTimes &line : elsewhere)
    if (line.name == name)
      return &line;
  return nullptr;
}

// Lines cut short are passed over in lines; parseProcessorLines puts only whole ones in elsewhere.
int ProcessorReadings::lineNumber(std::string_view name) const {
  if (name.empty())
    return -1;
  for (const ProcessorTimes &line : lines)
    if (line.whole && line.name == name)
      return line.index;
  for (const ProcessorTimes &line : elsewhere)
    if (line.name == name)
      return line.index;
  return -1;
}

const double *MemoryReadings::find(std::string_view key) const {
  for (const MemoryValue &v : values)
    if (v.key == key)
      return &v.bytes;
  return nullptr;
}

const RaidArray *RaidReadings::find(std::string_view name) const {
  for (const RaidArray &a : arrays)
    if (a.name == name)
      return &a;
  return nullptr;
}

SwapReadings swapFromSysinfo(unsigned long long totalswap, unsigned long long freeswap,
                             unsigned int memUnit) {
  // A unit of 0 counts as 1, which keeps the sizes from becoming zero.
  double unit = memUnit ? memUnit : 1;
  SwapReadings r;
  r.total = (double)totalswap * unit;
  r.free = (double)freeswap * unit;
  return r;
}

// ---- batteries ---------------------------------------------------------------

bool countsAsBattery(const SupplyReading &s) {
  return s.battery && s.present && !s.deviceScope;
}

// Energy is preferred to charge and charge to the stated capacity; a full value of 0 falls through
// to the next, so nothing is divided by it.
static bool percentOf(const SupplyReading &s, double &percent) {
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

// Totals weigh batteries by size: 40 of 50 and 10 of 100 make 50 of 150, about 33%, where
// averaging 80% and 10% would give 45%. Energy or charge is summed only if every battery has it;
// otherwise the percentages are averaged over those that have one. Without a usable figure known
// keeps its default, while the count, first origin and charging flag are still filled in.
BatteryState combineBatteries(const std::vector<SupplyReading> &supplies) {
  BatteryState state;
  bool allEnergy = true, allCharge = true;
  double energyNow = 0, energyFull = 0, chargeNow = 0, chargeFull = 0;
  double percentSum = 0;
  int withPercent = 0;
  for (const SupplyReading &s : supplies) {
    if (!countsAsBattery(s))
      continue;
    if (state.batteries++ == 0)
      state.first = s.origin;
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
  // The clamp below would turn a NaN into 0 and an infinity into 100, so both are turned away
  // first.
  if (!std::isfinite(percent))
    return state;
  state.known = true;
  state.percent = (float)std::min(100.0, std::max(0.0, percent));
  return state;
}

// The first supply with an unreadable entry decides, whether or not it counts as a battery.
std::string brokenSupply(const std::vector<SupplyReading> &supplies) {
  for (const SupplyReading &s : supplies)
    if (!s.unreadable.empty())
      return s.unreadable;
  return "";
}
