/*
 * Sums the rates of the readable zones' energy counters, all taken between one begin and end of
 * rates.
 */
#include "source/packagepower.h"

#include "source/counterrates.h"

PackagePower packagePower(CounterRates &rates, double time, const std::vector<RaplZone> &zones) {
  PackagePower p;
  rates.begin(time);
  for (const RaplZone &z : zones) {
    if (!z.readable)
      continue;
    CounterRate r = rates.take(z.zone, z.energyUj, z.maxEnergyRangeUj);
    if (r.known) {
      p.known = true;
      // Microjoules per second to watts: 15000000 is 15.
      p.watts += r.perSecond / 1e6;
    }
  }
  rates.end();
  return p;
}
