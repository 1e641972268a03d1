/*
 * Chooses which kernel table gives the network byte counts and reads each of them into totals.
 * chooseNetSource picks the path from the release and the chains found; parseNetDev, parseChains
 * and parseIpAcct each read one of the three tables. The last also needs the host's addresses,
 * which interfaceAddresses supplies. The line walkers pass each line to a callback, whose false
 * ends the walk.
 */
#include "source/kernel/network.h"

#include "source/kernel/kernelpaths.h"
#include "source/kernel/netdev.h"
#include "util/scan.h"

#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

static bool startsWith(std::string_view word, std::string_view prefix) {
  return word.compare(0, prefix.size(), prefix) == 0;
}

// "2.0.36" gives major 2 and minor 0, which is old; "2.1.5" gives minor 1, which is not. Any major
// below 2 is old whatever its minor.
bool isOldStyleRelease(const char *release) {
  char *end = nullptr;
  long major = strtol(release, &end, 10);
  // The minor number starts one character after the major one ends.
  long minor = *end != '\0' ? strtol(end + 1, nullptr, 10) : 0;
  return major < 2 || (major == 2 && minor <= 0);
}

// Calls take(line, whole) for every line of text, up to MAX_TABLE_LINE
// characters of it.
template <class Take> static void eachLine(std::string_view text, Take take) {
  size_t p = 0;
  bool whole;
  while (p < text.size()) {
    std::string_view line = scanLine(text, p, MAX_TABLE_LINE, whole);
    if (!take(line, whole))
      return;
  }
}

// The same for the lines of the chains table that are not empty, up to
// MAX_CHAINS_LINES of them.
template <class Take> static void eachChainsLine(std::string_view text, Take take) {
  size_t p = 0;
  bool whole;
  for (size_t lines = 0; lines < MAX_CHAINS_LINES; lines++) {
    skipEmptyLines(text, p);
    if (p == text.size())
      return;
    std::string_view line = scanLine(text, p, MAX_TABLE_LINE, whole);
    if (!take(line, whole))
      return;
  }
}

// Whether the line's first word begins with prefix, without reading the
// whole word.
static bool firstWordStartsWith(std::string_view line, std::string_view prefix) {
  size_t p = 0;
  skipSpace(line, p);
  return startsWith(line.substr(p), prefix);
}

// The flags are only ever set, never cleared, so the caller must start them at false.
void findAccountingChains(std::string_view text, bool *haveIn, bool *haveOut) {
  eachChainsLine(text, [&](std::string_view line, bool) {
    if (firstWordStartsWith(line, "iacct"))
      *haveIn = true;
    if (firstWordStartsWith(line, "oacct"))
      *haveOut = true;
    return true;
  });
}

NetSource chooseNetSource(const char *release, const std::string_view *chains) {
  if (isOldStyleRelease(release))
    return {NETACCTFILE, false, false};
  bool haveIn = false, haveOut = false;
  if (chains)
    findAccountingChains(*chains, &haveIn, &haveOut);
  // Both chains are needed: with one alone a direction would have no count, so the interface table
  // is used instead.
  if (haveIn && haveOut)
    return {NETCHAINSFILE, true, true};
  return {NETDEVFILE, false, true};
}

// n counts after p, all of them.
static bool counts(std::string_view line, size_t &p, uint64_t *values, int n) {
  for (int i = 0; i < n; i++)
    if (!scanCountAfterSpace(line, p, values[i]))
      return false;
  return true;
}

NetTotals netTotals(const NetDevReadings &interfaces) {
  NetTotals totals;
  // Today's kernels count in 64 bits; the sums wrap as 32-bit counters.
  for (const NetInterfaceCounters &i : interfaces.interfaces) {
    // The cast keeps the low 32 bits: 4294967301 bytes received add 5.
    totals.in += (uint32_t)i.received;
    totals.out += (uint32_t)i.sent;
  }
  return totals;
}

NetTotals parseNetDev(std::string_view text) { return netTotals(parseNetDevInterfaces(text)); }

NetTotals parseChains(std::string_view text) {
  NetTotals totals;
  eachChainsLine(text, [&](std::string_view line, bool) {
    bool isIn = firstWordStartsWith(line, "iacct");
    if (!isIn && !firstWordStartsWith(line, "oacct"))
      return true;
    size_t p = 0;
    scanWord(line, p); // the chain
    uint64_t n[7];
    // The two words passed over are the addresses and the interface. The order matters, as each
    // call moves p on for the next. An accounting line that fails here ends the walk, and totals
    // found earlier stay.
    if (scanWord(line, p).empty() || scanWord(line, p).empty() || !counts(line, p, n, 7))
      return false;
    (isIn ? totals.in : totals.out) = (uint32_t)n[6]; // the byte count
    return true;
  });
  return totals;
}

namespace {

struct AcctRule {
  uint64_t src = 0, srcMask = 0, dst = 0, dstMask = 0, bytes = 0;
};

// Hexadecimal digits at p, then the separator sep (if any).
bool hexThen(std::string_view word, size_t &p, uint64_t &value, std::string_view sep) {
  const char *begin = word.data() + p, *end = word.data() + word.size();
  auto [next, error] = std::from_chars(begin, end, value, 16);
  if (error != std::errc() || next == begin)
    return false;
  p = (size_t)(next - word.data());
  if (word.compare(p, sep.size(), sep) != 0)
    return false;
  p += sep.size();
  return true;
}

bool readAcctRule(std::string_view line, AcctRule &rule) {
  size_t p = 0, q = 0;
  std::string_view addresses = scanWord(line, p);
  // The four numbers must use up the whole word: the last takes no separator, and q has to end at
  // its size.
  if (!hexThen(addresses, q, rule.src, "/") || !hexThen(addresses, q, rule.srcMask, "->") ||
      !hexThen(addresses, q, rule.dst, "/") || !hexThen(addresses, q, rule.dstMask, "") ||
      q != addresses.size())
    return false;
  for (int i = 0; i < 6; i++)
    if (scanWord(line, p).empty())
      return false;
  return scanCountAfterSpace(line, p, rule.bytes);
}

// A zero source mask means any source, so a rule "0/0->A000001/FFFFFFFF" counts as incoming when
// A000001 is one of the interfaces. The mirrored form counts as outgoing. Returning at the first
// match keeps a rule from being counted twice, and a rule that matches no address adds nothing.
void countRule(const AcctRule &rule, const std::vector<uint32_t> &interfaces,
               NetTotals &totals) {
  for (uint32_t address : interfaces) {
    if (rule.srcMask == 0 && rule.dst == address) {
      totals.in += (uint32_t)rule.bytes;
      return;
    }
    if (rule.dstMask == 0 && rule.src == address) {
      totals.out += (uint32_t)rule.bytes;
      return;
    }
  }
}

} // namespace

NetTotals parseIpAcct(std::string_view text, const std::vector<uint32_t> &interfaces) {
  NetTotals totals;
  totals.resets = true;
  bool header = true;
  eachLine(text, [&](std::string_view line, bool whole) {
    if (header) {
      header = false;
      return true;
    }
    AcctRule rule;
    // A line not reported whole ends the table just as one that is no rule does; the rules counted
    // before it stay in the totals.
    if (!whole || !readAcctRule(line, rule))
      return false;
    countRule(rule, interfaces, totals);
    return true;
  });
  return totals;
}

bool interfaceAddresses(int socket, std::vector<uint32_t> *addresses) {
  struct ifreq requests[32];
  struct ifconf conf;
  memset(requests, 0, sizeof(requests));
  // Goes in as the room available and comes back as the bytes filled, so at most 32 entries are
  // returned.
  conf.ifc_len = sizeof(requests);
  conf.ifc_req = requests;
  if (ioctl(socket, SIOCGIFCONF, &conf) < 0)
    return false;
  // The kernel's entry size, not a fixed 32 bytes: 40 on 64-bit machines.
  size_t count = (size_t)conf.ifc_len / sizeof(struct ifreq);
  // Cleared only after the call has succeeded, so a refusal leaves the caller's old list in place.
  addresses->clear();
  for (size_t i = 0; i < count && i < 32; i++) {
    struct sockaddr_in sin;
    memcpy(&sin, &requests[i].ifr_addr, sizeof(sin));
    // Host byte order, because countRule compares these with numbers read from the table's
    // hexadecimal text.
    addresses->push_back(ntohl(sin.sin_addr.s_addr));
  }
  return true;
}
