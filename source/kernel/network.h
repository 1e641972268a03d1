#ifndef VORKELL_SOURCE_NETWORK_H
#define VORKELL_SOURCE_NETWORK_H

#include "source/readings.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Where the byte counts come from, decided once from the kernel release.
struct NetSource {
  const char *path;
  bool useChains; // the firewall accounting chains "iacct" and "oacct"
  bool newStyle;  // false: the old IP accounting table
};

// Kernels before 2.1 have only the old IP accounting table.
bool isOldStyleRelease(const char *release);
// Notes which of the accounting chains the chains table names: a line's
// first word beginning "iacct" or "oacct".
void findAccountingChains(std::string_view text, bool *haveIn, bool *haveOut);
// release is the kernel's; chains the chains table, null when it cannot be
// opened.  The chains are read only for new-style kernels.
NetSource chooseNetSource(const char *release, const std::string_view *chains);

// Byte totals in and out, kept as the kernel's 32-bit counters would wrap.
using NetTotals = NetworkReadings;

// Each of the tables is read a line at a time; a line that does not read
// as the kernel writes it is passed over (in /proc/net/dev), or ends the
// table (in the others).  Counts are decimal digits within 64 bits.  A line
// is read up to MAX_TABLE_LINE characters (the kernel's are a few dozen).
// The chains table is a line per chain and rule, and its empty lines are
// passed over: no more than MAX_CHAINS_LINES of the others are looked at,
// so a file of millions of short lines costs a sample no more than reading
// it.
const size_t MAX_TABLE_LINE = 4095;
const size_t MAX_CHAINS_LINES = 65536;

// /proc/net/dev is read interface by interface (source/kernel/netdev.h); these
// are the received and sent bytes summed over every interface it lists.
NetTotals netTotals(const NetDevReadings &interfaces);
// The totals of the text of /proc/net/dev.
NetTotals parseNetDev(std::string_view text);
// /proc/net/ip_fwchains: the byte counts (the seventh count after the chain,
// its addresses and its interface) of the last "iacct" and "oacct" rules.
NetTotals parseChains(std::string_view text);
// /proc/net/ip_acct: after a header, rules "SRC/MASK->DST/MASK" in
// hexadecimal with their byte count as the seventh word after them,
// matched against the interface addresses (IPv4, host byte order).
NetTotals parseIpAcct(std::string_view text, const std::vector<uint32_t> &interfaces);

// The IPv4 addresses of the host's interfaces, through SIOCGIFCONF on the
// socket.  False (errno set) when the kernel refuses the list.
bool interfaceAddresses(int socket, std::vector<uint32_t> *addresses);

#endif
