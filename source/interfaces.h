#ifndef VORKELL_INTERFACES_H
#define VORKELL_INTERFACES_H

// The network interfaces a network meter counts, and their rates, from the
// interface readings of any source.

#include "source/readings.h"

#include <string>
#include <string_view>
#include <vector>

// The interfaces a netIface resource names: its blank-separated words, up
// to a word that begins with '!' (the remark of the default line).
std::vector<std::string> parseInterfaceList(std::string_view netIface);

// Whether the meter counts the interface: with no names given every
// interface but the loopback "lo"; else exactly the interfaces named ("lo"
// among them when it is named).
bool countsInterface(std::string_view name, const std::vector<std::string> &names);

// The counted interfaces of readings, in their order.
std::vector<const NetInterfaceCounters *>
selectInterfaces(const NetDevReadings &readings, const std::vector<std::string> &names);

class CounterRates;

// Bytes per second in and out over the counted interfaces, for a sample
// taken at time (seconds).  Each interface's counters go into rates under
// its name; one seen the first time adds nothing yet, and when none of
// them has a rate yet (the first sample after start) known is false: the
// meter shows no traffic rather than the counts since boot.
struct NetRate {
  bool known = false;
  double in = 0, out = 0;
};
NetRate netRate(CounterRates &rates, double time, const NetDevReadings &readings,
                const std::vector<std::string> &names);

#endif
