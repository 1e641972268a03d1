#include "source/fleet/fleetqueries.h"

namespace vk {

const char FLEET_KEY_LABEL[] = "vk";

const std::vector<std::string> &fleetMeterNames() {
  static const std::vector<std::string> names = {"cpu",  "mem",  "net",  "disk",
                                                 "load", "swap", "page", "pressure"};
  return names;
}

bool isFleetMeter(const std::string &name) {
  for (const std::string &n : fleetMeterNames())
    if (n == name)
      return true;
  return false;
}

std::string selected(const std::string &metric, const std::string &selector,
                     const std::string &extra) {
  std::string inside = selector;
  if (!extra.empty())
    inside += (inside.empty() ? "" : ",") + extra;
  return inside.empty() ? metric : metric + "{" + inside + "}";
}

namespace {

// Whole disks only, as the disk meter counts them: a partition is already
// in its disk's figures.
const char WHOLE_DISKS[] = "device=~\"[a-z]+|nvme[0-9]+n[0-9]+|mmcblk[0-9]+\"";

std::string rateSum(const std::string &metric, const FleetSelection &s,
                    const std::string &extra = "") {
  return "sum by (instance) (rate(" + selected(metric, s.selector, extra) + "[" + s.range + "]))";
}

std::string latest(const std::string &metric, const FleetSelection &s) {
  return "max by (instance) (" + selected(metric, s.selector) + ")";
}

// Without a selector the machines are those that have processor times:
// the server's other targets (itself among them) are no machines.
std::string machinesOnly(const std::string &expr, const FleetSelection &s) {
  if (!s.selector.empty())
    return expr;
  return expr + " and on (instance) group by (instance) (node_cpu_seconds_total)";
}

} // namespace

std::vector<FleetQueryPart> fleetQueryParts(const std::string &meter, const FleetSelection &s) {
  if (meter == "up")
    return {{"up", machinesOnly(latest("up", s), s)},
            // The newest sample of the machine's own, for staleness.
            {"at", "max by (instance) (timestamp(" +
                       selected("node_cpu_seconds_total", s.selector, "mode=\"idle\"") + "))"},
            // Scrapes within the range: the scrape interval is range / samples.
            {"samples", "max by (instance) (count_over_time(" + selected("up", s.selector) +
                            "[" + s.range + "]))"}};
  if (meter == "cpu") {
    // The answer grows with every part: only the modes the bars show.
    std::vector<FleetQueryPart> parts;
    for (const char *mode : {"user", "nice", "system", "idle", "irq", "softirq", "iowait", "steal"})
      if (parts.size() < 4 || s.allTimes)
        parts.push_back({mode, rateSum("node_cpu_seconds_total", s,
                                       std::string("mode=\"") + mode + "\"")});
    return parts;
  }
  if (meter == "mem") {
    std::vector<FleetQueryPart> parts;
    for (const char *m : {"MemTotal", "MemFree", "Buffers", "Cached"})
      parts.push_back({m, latest(std::string("node_memory_") + m + "_bytes", s)});
    return parts;
  }
  if (meter == "swap")
    return {{"SwapTotal", latest("node_memory_SwapTotal_bytes", s)},
            {"SwapFree", latest("node_memory_SwapFree_bytes", s)}};
  if (meter == "net")
    return {{"in", rateSum("node_network_receive_bytes_total", s, "device!=\"lo\"")},
            {"out", rateSum("node_network_transmit_bytes_total", s, "device!=\"lo\"")}};
  if (meter == "disk")
    return {{"read", rateSum("node_disk_read_bytes_total", s, WHOLE_DISKS)},
            {"write", rateSum("node_disk_written_bytes_total", s, WHOLE_DISKS)}};
  if (meter == "load")
    return {{"load1", latest("node_load1", s)}};
  if (meter == "page")
    return {{"in", rateSum("node_vmstat_pswpin", s)}, {"out", rateSum("node_vmstat_pswpout", s)}};
  if (meter == "pressure")
    return {{"cpu", rateSum("node_pressure_cpu_waiting_seconds_total", s)},
            {"memory", rateSum("node_pressure_memory_waiting_seconds_total", s)},
            {"io", rateSum("node_pressure_io_waiting_seconds_total", s)}};
  return {};
}

std::string joinedQuery(const std::vector<FleetQueryPart> &parts) {
  std::string q;
  for (const FleetQueryPart &p : parts) {
    if (!q.empty())
      q += " or ";
    q += "label_replace(" + p.promql + ", \"" + FLEET_KEY_LABEL + "\", \"" + p.key +
         "\", \"\", \"\")";
  }
  return q;
}

std::string nameQuery(const std::string &label, const FleetSelection &s) {
  // A target's own label (job, or one the configuration gives), else the
  // machine's (nodename and the other node_uname_info labels).
  return "max by (instance, " + label + ") (" + selected("node_uname_info", s.selector) +
         ") or max by (instance, " + label + ") (" + selected("up", s.selector) + ")";
}

} // namespace vk
