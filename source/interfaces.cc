/*
 * Turns a source's interface counters into one pair of traffic rates: a parsed list of names
 * decides which interfaces count, and the rates of those are summed. The earlier samples live in
 * the caller's CounterRates, so one meter must pass the same object each time.
 */
#include "source/interfaces.h"

#include "source/counterrates.h"

// Blanks between the names of a resource value, as a line of resource
// text may hold them.
static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// "eth0 wlan0 ! default" gives eth0 and wlan0. Only a '!' that starts a word ends the list; "a!b"
// is a name.
std::vector<std::string> parseInterfaceList(std::string_view list) {
  std::vector<std::string> names;
  size_t p = 0;
  while (p < list.size()) {
    while (p < list.size() && (isBlank(list[p]) || list[p] == '\n'))
      p++;
    size_t start = p;
    if (p < list.size() && list[p] == '!')
      break; // a remark, as after the default
    while (p < list.size() && !isBlank(list[p]) && list[p] != '\n')
      p++;
    if (p > start)
      names.emplace_back(list.substr(start, p - start));
  }
  return names;
}

bool countsInterface(std::string_view name, const std::vector<std::string> &names) {
  if (names.empty())
    return name != "lo";
  for (const std::string &n : names)
    if (n == name)
      return true;
  return false;
}

// The pointers lead into readings.interfaces and hold only while that vector is unchanged.
std::vector<const NetInterfaceCounters *>
selectInterfaces(const NetDevReadings &readings, const std::vector<std::string> &names) {
  std::vector<const NetInterfaceCounters *> chosen;
  for (const NetInterfaceCounters &i : readings.interfaces)
    if (countsInterface(i.name, names))
      chosen.push_back(&i);
  return chosen;
}

NetRate netRate(CounterRates &rates, double time, const NetDevReadings &readings,
                const std::vector<std::string> &names) {
  NetRate r;
  rates.begin(time);
  for (const NetInterfaceCounters *i : selectInterfaces(readings, names)) {
    CounterRate in = rates.take(i->name + " in", i->received);
    CounterRate out = rates.take(i->name + " out", i->sent);
    // An interface adds to the sums only when both directions have a rate.
    if (in.known && out.known) {
      r.known = true;
      r.in += in.perSecond;
      r.out += out.perSecond;
    }
  }
  rates.end();
  return r;
}
