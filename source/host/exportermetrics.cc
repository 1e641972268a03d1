#include "source/host/exportermetrics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

namespace vk {
namespace {

// Far beyond any real counter, and a sum of as many as the reader keeps
// stays finite.
const double MAX_USABLE = 1e300;

bool usable(double v) { return std::isfinite(v) && v >= 0 && v <= MAX_USABLE; }

// A label of plain decimal digits below limit.
bool smallNumber(const std::string_view *text, int limit, int &n) {
  if (!text || text->empty() || text->size() > 6)
    return false;
  n = 0;
  for (char c : *text) {
    if (c < '0' || c > '9')
      return false;
    n = n * 10 + (c - '0');
  }
  return n < limit;
}

const char *const CPU_MODES[] = {"user", "nice", "system", "idle", "iowait", "irq", "softirq",
                                 "steal"};

int modeColumn(const std::string_view *mode, bool guest) {
  if (!mode)
    return -1;
  if (guest)
    return *mode == "user" ? 8 : *mode == "nice" ? 9 : -1;
  for (int i = 0; i < 8; i++)
    if (*mode == CPU_MODES[i])
      return i;
  return -1;
}

} // namespace

bool exporterValue(const Exposition &e, const char *name, double &value) {
  const ExpositionSample *s = e.first(name);
  if (!s || !usable(s->value))
    return false;
  value = s->value;
  return true;
}

bool hostClock(const Exposition &e, double &seconds) {
  return exporterValue(e, "node_time_seconds", seconds);
}

std::vector<ProcessorSeconds> processorSeconds(const Exposition &e) {
  std::map<int, ProcessorSeconds> byCpu;
  for (bool guest : {false, true})
    for (const ExpositionSample &s :
         e.find(guest ? "node_cpu_guest_seconds_total" : "node_cpu_seconds_total")) {
      int cpu, column = modeColumn(s.label("mode"), guest);
      if (column < 0 || !usable(s.value) || !smallNumber(s.label("cpu"), MAX_PROCESSORS, cpu))
        continue;
      // Guest times alone make no processor.
      if (guest && !byCpu.count(cpu))
        continue;
      ProcessorSeconds &p = byCpu[cpu];
      p.cpu = cpu;
      p.seconds[column] = s.value;
      p.haveIdle = p.haveIdle || column == 3;
    }
  std::vector<ProcessorSeconds> out;
  for (auto &entry : byCpu)
    out.push_back(entry.second);
  return out;
}

std::vector<ExporterMemoryValue> memoryValues(const Exposition &e) {
  static const char PREFIX[] = "node_memory_", SUFFIX[] = "_bytes";
  const size_t pre = sizeof PREFIX - 1, suf = sizeof SUFFIX - 1;
  std::vector<ExporterMemoryValue> out;
  const auto &all = e.samples();
  auto it = std::lower_bound(
      all.begin(), all.end(), std::string_view(PREFIX),
      [](const ExpositionSample &s, std::string_view p) { return s.name < p; });
  for (; it != all.end() && it->name.compare(0, pre, PREFIX) == 0; ++it) {
    std::string_view n = it->name;
    if (n.size() <= pre + suf || n.compare(n.size() - suf, suf, SUFFIX) != 0 ||
        !usable(it->value))
      continue;
    std::string key(n.substr(pre, n.size() - pre - suf));
    if (!out.empty() && out.back().key == key)
      continue; // a repeated sample: the first counts
    out.push_back({key, it->value});
  }
  return out;
}

bool sumOverNetworkDevices(const Exposition &e, const char *name, double &sum) {
  bool any = false;
  sum = 0;
  for (const ExpositionSample &s : e.find(name)) {
    const std::string_view *device = s.label("device");
    if (!device || *device == "lo" || !usable(s.value))
      continue;
    sum += s.value;
    any = true;
  }
  return any;
}

bool isPartitionOf(const std::string &disk, const std::string &part) {
  if (disk.empty() || part.size() <= disk.size() || part.compare(0, disk.size(), disk) != 0)
    return false;
  size_t at = disk.size();
  if (std::isdigit((unsigned char)disk.back())) {
    if (part[at] != 'p')
      return false;
    at++;
  }
  if (at >= part.size())
    return false;
  for (size_t i = at; i < part.size(); i++)
    if (!std::isdigit((unsigned char)part[i]))
      return false;
  return true;
}

bool sumOverDisks(const Exposition &e, const char *name, double &sum) {
  Exposition::Range r = e.find(name);
  std::vector<std::string> devices;
  for (const ExpositionSample &s : r)
    if (const std::string_view *d = s.label("device"))
      devices.push_back(std::string(*d));
  std::sort(devices.begin(), devices.end());
  auto listed = [&](const std::string &d) {
    return std::binary_search(devices.begin(), devices.end(), d);
  };
  // The disk a partition's name comes from: its trailing number taken
  // off, and then a "p" after a digit.
  auto partition = [&](const std::string &d) {
    size_t end = d.size();
    while (end > 0 && std::isdigit((unsigned char)d[end - 1]))
      end--;
    if (end == d.size() || end == 0)
      return false;
    std::string disk = d.substr(0, end);
    if (isPartitionOf(disk, d) && listed(disk))
      return true;
    disk.pop_back();
    return disk.size() > 0 && isPartitionOf(disk, d) && listed(disk);
  };
  bool any = false;
  sum = 0;
  for (const ExpositionSample &s : r) {
    const std::string_view *device = s.label("device");
    if (!device || !usable(s.value) || partition(std::string(*device)))
      continue;
    sum += s.value;
    any = true;
  }
  return any;
}

ExporterInterrupts interruptCounts(const Exposition &e) {
  struct Count {
    int irq, cpu;
    uint64_t n;
  };
  std::vector<Count> counts;
  ExporterInterrupts out;
  for (const ExpositionSample &s : e.find("node_interrupts_total")) {
    int irq, cpu;
    if (!usable(s.value) || s.value >= 1.8e19 ||
        !smallNumber(s.label("type"), MAX_EXPORTER_IRQ + 1, irq) ||
        !smallNumber(s.label("cpu"), MAX_PROCESSORS, cpu))
      continue;
    counts.push_back({irq, cpu, (uint64_t)s.value});
    out.processors = std::max(out.processors, cpu + 1);
  }
  std::sort(counts.begin(), counts.end(),
            [](const Count &a, const Count &b) { return a.irq < b.irq; });
  // A host may name many lines and processors; the table is held to a
  // size a real machine stays far below, the highest lines left out.
  const size_t MAX_CELLS = 1 << 20;
  for (const Count &c : counts) {
    if (out.rows.empty() || out.rows.back().irq != c.irq) {
      if ((out.rows.size() + 1) * (size_t)out.processors > MAX_CELLS)
        break;
      out.rows.push_back({c.irq, std::vector<uint64_t>(out.processors)});
    }
    out.rows.back().counts[c.cpu] = c.n;
  }
  return out;
}

PressureTotals pressureTotals(const Exposition &e) {
  PressureTotals out;
  struct {
    const char *name;
    PressureTotals::Resource *r;
  } resources[] = {{"cpu", &out.cpu}, {"memory", &out.memory}, {"io", &out.io}};
  for (auto &res : resources) {
    std::string base = std::string("node_pressure_") + res.name;
    res.r->haveWaiting = exporterValue(e, (base + "_waiting_seconds_total").c_str(),
                                       res.r->waiting);
    res.r->haveStalled = exporterValue(e, (base + "_stalled_seconds_total").c_str(),
                                       res.r->stalled);
  }
  return out;
}

} // namespace vk
