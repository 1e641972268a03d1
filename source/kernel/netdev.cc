/*
 * Turns the interface table into name and byte counts, writing over the entries that out still
 * holds from the last call. An entry is kept by advancing kept, and the list is cut to that number
 * at the end.
 */
#include "source/kernel/netdev.h"

#include "util/scan.h"

#include <charconv>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A run of decimal digits within 64 bits after blanks; p is left after it.
bool nextCount(std::string_view line, size_t &p, uint64_t &value) {
  while (p < line.size() && isBlank(line[p]))
    p++;
  const char *begin = line.data() + p, *end = line.data() + line.size();
  if (begin == end || *begin < '0' || *begin > '9')
    return false;
  auto [next, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || (next != end && !isBlank(*next)))
    return false;
  p = (size_t)(next - line.data());
  return true;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back()))
    s.remove_suffix(1);
  return s;
}

bool readInterface(std::string_view line, NetInterfaceCounters &out) {
  // The last colon, so "eth0:1: 500" gives the name "eth0:1" and counts from 500.
  size_t colon = line.rfind(':');
  if (colon == std::string_view::npos)
    return false;
  std::string_view name = trimmed(line.substr(0, colon));
  if (name.empty() || name.size() > MAX_INTERFACE_NAME)
    return false;
  size_t p = colon + 1;
  uint64_t n[9];
  for (uint64_t &v : n)
    if (!nextCount(line, p, v))
      return false;
  // Nothing is written before all nine counts have been read, so a refused line leaves out as it
  // was.
  out.name.assign(name);
  out.received = n[0];
  // Eight receive columns come first, so the ninth count is the bytes sent.
  out.sent = n[8];
  return true;
}

} // namespace

void parseNetDevInterfaces(std::string_view text, NetDevReadings &out) {
  size_t kept = 0, p = 0;
  for (size_t line = 0; p < text.size() && line < 2 + MAX_NETDEV_LINES; line++) {
    if (line >= 2)
      skipEmptyLines(text, p); // the header lines count even when empty
    if (p == text.size())
      break;
    size_t newline = text.find('\n', p);
    size_t end = newline == std::string_view::npos ? text.size() : newline;
    std::string_view l = text.substr(p, end - p);
    // Without a final newline this is one past text.size(); the loop condition stops there before
    // p is used again.
    p = end + 1;
    if (line < 2)
      continue; // the two header lines
    if (kept == MAX_INTERFACES)
      break;
    if (kept == out.interfaces.size())
      out.interfaces.emplace_back();
    // After a refused line kept stands still and the next line tries the same entry.
    if (readInterface(l, out.interfaces[kept]))
      kept++;
  }
  out.interfaces.resize(kept);
}

NetDevReadings parseNetDevInterfaces(std::string_view text) {
  NetDevReadings out;
  parseNetDevInterfaces(text, out);
  return out;
}
