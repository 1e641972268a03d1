#ifndef VORKELL_SOURCE_NETDEV_H
#define VORKELL_SOURCE_NETDEV_H

// /proc/net/dev interface by interface.  The choice of the interfaces a
// network meter counts is source/interfaces.h.

#include "source/interfaces.h"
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

#endif
