#ifndef VORKELL_SOURCE_RAPL_H
#define VORKELL_SOURCE_RAPL_H

// The processor packages' power from the powercap RAPL zones:
// /sys/class/powercap/intel-rapl:N/energy_uj counts the package's energy in
// µJ and starts again from 0 past max_energy_range_uj; the power is the
// difference over time (see CounterRates, with the range as its wrap).
// Since kernel 5.10 energy_uj is readable by root only: such a zone is
// left out, and the meter says so once.

#include "source/packagepower.h"
#include "source/readings.h"

#include <cstdint>
#include <string>
#include <vector>

class SysfsTree;

// The package zones: "intel-rapl:N" (not their subzones intel-rapl:N:M, the
// cores, uncore and memory inside the package) whose name begins
// "package"; a platform zone ("psys") holds the packages and is left out.
std::vector<std::string> listRaplPackages(SysfsTree &tree);

// The zone's counter now.
RaplZone readRaplZone(SysfsTree &tree, const std::string &zone);

#endif
