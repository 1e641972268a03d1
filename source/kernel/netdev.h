#ifndef VORKELL_SOURCE_NETDEV_H
#define VORKELL_SOURCE_NETDEV_H

// /proc/net/dev interface by interface, and the choice of the interfaces a
// network meter counts.

#include "source/readings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>



// The interface lines after the two header lines.  The name is what stands
// before the line's last colon (older kernels allowed alias names such as
// "eth0:1", and put no blank after the colon once a count reached eight
// digits); a line without a colon or without the first nine counts as
// plain decimal numbers counts for nothing, and so does a name longer than
// MAX_INTERFACE_NAME (the kernel's are at most 15 characters).  At most
// MAX_INTERFACES are kept; out keeps its storage from one call to the next.
// Empty lines are passed over, and after the headers no more than
// MAX_NETDEV_LINES lines that are not empty are looked at: a line per
// interface is all the kernel writes, and a file of millions of short lines
// then costs a sample no more than reading it.
const size_t MAX_INTERFACES = 4096;
const size_t MAX_NETDEV_LINES = 4 * MAX_INTERFACES;
const size_t MAX_INTERFACE_NAME = 255;
void parseNetDevInterfaces(std::string_view text, NetDevReadings &out);
NetDevReadings parseNetDevInterfaces(std::string_view text);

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
