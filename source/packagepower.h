#ifndef VORKELL_PACKAGEPOWER_H
#define VORKELL_PACKAGEPOWER_H

// The processor packages' power from their energy counters, as any source
// hands them out (RaplZone, source/readings.h).

#include "source/readings.h"

#include <vector>

class CounterRates;

// The packages' power in watts for a sample taken at time (seconds), from
// the readable zones' counters kept in rates under the zones' names; known
// is false until some zone has a rate (the first sample after start).
struct PackagePower {
  bool known = false;
  double watts = 0;
};
PackagePower packagePower(CounterRates &rates, double time, const std::vector<RaplZone> &zones);

#endif
