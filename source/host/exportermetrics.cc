/*
 * Turns one parsed fetch of node exporter metrics into the structs the meters draw. Figures that
 * rates are taken of are first gathered by hostCounters into one HostCounters, where a caller can
 * adjust them through eachCounter before functions such as takeProcessors, takeNetwork and
 * takePower convert them; the other take functions read the Exposition directly. Labels and values
 * are checked on the way in, so that a malformed sample is dropped or marked unreadable and does
 * not spoil its neighbours. The state kept between fetches is the caller's: the PressureHistory,
 * and the reading structs that hold their old content when a metric is missing.
 */
#include "source/host/exportermetrics.h"

#include "util/naturalorder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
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
  // Six digits at most keep n within 999999, so the sum below cannot overflow an int. Leading
  // zeros are accepted, "07" giving 7. n may be written even when the answer is false, so callers
  // read it only after true.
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

// The column in ProcessorSeconds::seconds: the eight names of CPU_MODES take 0 to 7 by their
// position, and the guest metric's two modes follow as 8 and 9. Reordering CPU_MODES would
// therefore move figures between columns. A missing or unknown mode gives -1.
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

// On false, value is left as it was, which callers use to let a default stand. A first sample that
// cannot be used ends the matter; later samples of the same name are not tried.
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

// The ordinary times are read before the guest times, because a guest sample is taken only for a
// processor already in the map. The map also puts the result in numeric order however the samples
// arrive, and of two samples for the same processor and mode the later one stands.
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
      // Column 3 is "idle". Once set the flag stays set; countProcessors passes over a processor
      // without it.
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
  // The binary search relies on the samples being sorted by name. Names sharing the prefix then
  // lie side by side, so the loop can stop at the first one without it.
  auto it = std::lower_bound(
      all.begin(), all.end(), std::string_view(PREFIX),
      [](const ExpositionSample &s, std::string_view p) { return s.name < p; });
  for (; it != all.end() && it->name.compare(0, pre, PREFIX) == 0; ++it) {
    std::string_view n = it->name;
    // The length test also refuses an empty key. "node_memory_MemTotal_bytes" has 26 characters,
    // of which the prefix takes 12 and the suffix 6, leaving the 8 of "MemTotal";
    // "node_memory__bytes" has just 18 and is passed over.
    if (n.size() <= pre + suf || n.compare(n.size() - suf, suf, SUFFIX) != 0 ||
        !usable(it->value))
      continue;
    std::string key(n.substr(pre, n.size() - pre - suf));
    // Comparing with the last key is enough, since equal names are adjacent. An unusable sample
    // was skipped above, so the first usable one is kept.
    if (!out.empty() && out.back().key == key)
      continue; // a repeated sample: the first counts
    out.push_back({key, it->value});
  }
  return out;
}

// sum is set to 0 even when the answer is false. The answer is what tells a real total of 0 from a
// metric with no usable device.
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

// With "sda" and "sda1" the rest after the disk is "1", all digits, so it is a partition.
// "nvme0n1" ends in a digit and needs a "p" next: "nvme0n1p1" passes, while "nvme0n12" is another
// disk. A name is not a partition of itself.
bool isPartitionOf(const std::string &disk, const std::string &part) {
  if (disk.empty() || part.size() <= disk.size() || part.compare(0, disk.size(), disk) != 0)
    return false;
  size_t at = disk.size();
  if (std::isdigit((unsigned char)disk.back())) {
    if (part[at] != 'p')
      return false;
    at++;
  }
  // Refuses a name that stops at the "p", such as "nvme0n1p", which the digit loop below would
  // otherwise let through with nothing to check.
  if (at >= part.size())
    return false;
  for (size_t i = at; i < part.size(); i++)
    if (!std::isdigit((unsigned char)part[i]))
      return false;
  return true;
}

// The names are collected in a pass of their own, since a partition may be listed before its disk.
// Devices with unusable values are collected too, so a partition stays out of the sum even when
// its disk's own figure could not be used.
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
    // "sda1" is cut to "sda" and is a partition if that is listed. "nvme0n1p2" is cut to
    // "nvme0n1p", which is normally not listed, and then to "nvme0n1", which is. "nvme0n1" itself
    // gives "nvme0n" and then "nvme0", and fails the second test because an "n" and not a "p"
    // follows.
    size_t end = d.size();
    while (end > 0 && std::isdigit((unsigned char)d[end - 1]))
      end--;
    // A name without a trailing number is a whole disk, and one of digits alone has no disk name
    // in front. Past this point the cut name has at least one character, which pop_back needs.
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

// The samples go into a flat list first, because the width of every row, the highest processor
// number plus one, is known only after the last of them. Sorting by line number then lets the rows
// be built in one pass, a new row starting where the number changes.
ExporterInterrupts interruptCounts(const Exposition &e) {
  struct Count {
    int irq, cpu;
    uint64_t n;
  };
  std::vector<Count> counts;
  ExporterInterrupts out;
  for (const ExpositionSample &s : e.find("node_interrupts_total")) {
    int irq, cpu;
    // The bound lies just under 2 to the 64th, about 1.845e19. Converting a double beyond the
    // range of uint64_t is undefined, so larger counts are dropped before the cast.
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
      // The test is made before the row is allocated. With 8192 processors 128 rows fill the limit
      // exactly and the 129th ends the loop; as the counts are sorted, what is left out are the
      // highest line numbers.
      if ((out.rows.size() + 1) * (size_t)out.processors > MAX_CELLS)
        break;
      out.rows.push_back({c.irq, std::vector<uint64_t>(out.processors)});
    }
    // The index is within the row, as processors is above every cpu kept in counts. Processors
    // without a sample for this line keep the 0 the row was made with.
    out.rows.back().counts[c.cpu] = c.n;
  }
  return out;
}

// Each resource gives two metric names, for example "node_pressure_cpu_waiting_seconds_total" and
// its "_stalled_" twin. The table points into out, so the values land there directly, and a
// missing metric leaves its total at 0 with its flag false.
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

// ---- the readings ------------------------------------------------------------

namespace {

// The exporter counts processor time in seconds; the kernel and the meters
// in clock ticks of a hundredth of a second.
const double TICKS_PER_SECOND = 100;

// A missing label and an empty one look the same to callers, which suits comparisons such as type
// against "Battery": both simply do not match.
std::string labelOf(const ExpositionSample &s, const char *name) {
  const std::string_view *v = s.label(name);
  return v ? std::string(*v) : std::string();
}

// A counter as the meters keep it, from a figure that may be anything.
uint64_t count(double v) { return usable(v) && v < 1.8e19 ? (uint64_t)v : 0; }

// The major and minor of a release, "6.1.0-13-amd64" giving 6.1.
float releaseNumber(const std::string &release) {
  int major = 0, minor = 0;
  if (std::sscanf(release.c_str(), "%3d.%3d", &major, &minor) < 1)
    return 0;
  // A one-digit minor counts as tenths and a longer one as hundredths, so "6.1" gives 6.1 and
  // "5.15" gives 5.15. A release with a major alone has a minor of 0, and one that does not start
  // with a number has already returned 0.
  return (float)major + (float)minor / (minor >= 10 ? 100.0f : 10.0f);
}

// The number at the end of a name ("fan2" gives 2), 0 when there is none.
unsigned trailingNumber(const std::string &name) {
  // For a name of digits alone find_last_not_of gives npos, and adding 1 wraps it to 0, so the
  // whole name is the number. Allowing at most eight digits keeps the value within an unsigned and
  // stoul from throwing.
  size_t at = name.find_last_not_of("0123456789") + 1;
  return at < name.size() && name.size() - at < 9 ? (unsigned)std::stoul(name.substr(at)) : 0;
}

// The processors, one line each in ticks, and their sum as the "cpu" line
// first, as /proc/stat has it.
void countProcessors(const Exposition &e, HostCounters &c) {
  ProcessorReadings &r = c.processors;
  ProcessorTimes sum;
  sum.name = "cpu";
  for (const ProcessorSeconds &p : processorSeconds(e)) {
    if (!p.haveIdle)
      continue;
    ProcessorTimes line;
    line.name = "cpu" + std::to_string(p.cpu);
    for (int i = 0; i < ProcessorTimes::MAX_COUNTERS; i++) {
      // Rounding is needed because a product such as 12.34 * 100 can fall a hair beside 1234. The
      // sum adds the rounded figures, so it agrees exactly with the lines below it. Both arrays
      // share the index, so MAX_COUNTERS must not exceed ProcessorSeconds::MODES.
      line.counters[i] = std::round(p.seconds[i] * TICKS_PER_SECOND);
      sum.counters[i] += line.counters[i];
    }
    r.lines.push_back(line);
    r.processorNames.push_back(line.name);
  }
  // Decided before the summed line goes in, which would otherwise make the list look filled on a
  // host without processor figures.
  c.haveProcessors = !r.lines.empty();
  if (!c.haveProcessors)
    return;
  // Inserting the sum moves each processor down by one, so the indexes are given out afterwards:
  // the sum gets 0 and the first processor 1. processorNames does not contain the sum. The copy in
  // first is taken last, so that it has its index and columns set.
  r.lines.insert(r.lines.begin(), sum);
  for (size_t i = 0; i < r.lines.size(); i++) {
    r.lines[i].index = (int)i;
    r.lines[i].whole = true;
    r.lines[i].columns = ProcessorTimes::MAX_COUNTERS;
  }
  r.first = r.lines.front();
}

// The devices of two counters, in and out, by their device label.
void countByDevice(const Exposition &e, const char *inMetric, const char *outMetric,
                   std::vector<HostCounters::Device> &devices) {
  // Maps a name to its position in devices; positions are used because push_back may move the
  // elements. It knows just the names of this call, so devices is expected to arrive empty.
  std::map<std::string, size_t> at;
  for (bool in : {true, false})
    for (const ExpositionSample &s : e.find(in ? inMetric : outMetric)) {
      std::string name = labelOf(s, "device");
      if (name.empty() || !usable(s.value))
        continue;
      // emplace changes nothing for a name already seen. A new name gets the present size as its
      // position, which no earlier entry can have, and that equality is how the next line knows to
      // append. A device found in one metric alone keeps 0 for the other direction.
      auto it = at.emplace(name, devices.size()).first;
      if (it->second == devices.size())
        devices.push_back({name, 0, 0});
      (in ? devices[it->second].in : devices[it->second].out) = s.value;
    }
}

void countDevices(const Exposition &e, HostCounters &c) {
  countByDevice(e, "node_network_receive_bytes_total", "node_network_transmit_bytes_total",
                c.devices);
  countByDevice(e, "node_disk_read_bytes_total", "node_disk_written_bytes_total", c.disks);
}

void countPackages(const Exposition &e, HostCounters &c) {
  for (const ExpositionSample &s : e.find("node_rapl_package_joules_total")) {
    // The zone from the end of its path: a package zone is "intel-rapl:N",
    // not the memory-mapped "intel-rapl-mmio:N" that counts the same
    // package again.
    std::string path = labelOf(s, "path");
    // With a path, the part after the last slash is the zone; a path without a slash is taken
    // whole, as npos plus 1 is 0. Without a path the zone is rebuilt from the index label, "0"
    // giving "intel-rapl:0".
    std::string zone = path.empty() ? "intel-rapl:" + labelOf(s, "index")
                                    : path.substr(path.find_last_of('/') + 1);
    // "intel-rapl:" is 11 characters long, so a further colon from there on marks a zone inside a
    // package, such as "intel-rapl:0:0", whose energy the package already includes.
    if (zone.rfind("intel-rapl:", 0) != 0 || zone.find(':', 11) != std::string::npos ||
        !usable(s.value))
      continue;
    c.packages.push_back({zone, s.value});
  }
}

} // namespace

// The visitor gets a reference and may change the counter in place. Names are built from device,
// zone and processor names and not from positions, so they hold when the order changes between
// fetches. It has to run before takeProcessors, which moves the processor lines away.
void HostCounters::eachCounter(const std::function<void(const std::string &, double &)> &visit) {
  for (ProcessorTimes &line : processors.lines)
    for (int i = 0; i < ProcessorTimes::MAX_COUNTERS; i++)
      visit(line.name + "#" + std::to_string(i), line.counters[i]);
  visit("swapIn", swapIn);
  visit("swapOut", swapOut);
  visit("diskRead", diskRead);
  visit("diskWrite", diskWrite);
  visit("netIn", netIn);
  visit("netOut", netOut);
  for (Device &d : devices) {
    visit("net " + d.name + " in", d.in);
    visit("net " + d.name + " out", d.out);
  }
  for (Device &d : disks) {
    visit("disk " + d.name + " read", d.in);
    visit("disk " + d.name + " written", d.out);
  }
  for (auto &p : packages)
    visit("rapl " + p.first, p.second);
  // Interrupt counts take no rate: a line whose count went back only
  // lights once, and a large host's table is left out of the carrying.
}

// The summed figures and the lists by device are read separately from the same metrics, because
// they differ: the sums leave out lo and the partitions, while devices and disks keep them.
HostCounters hostCounters(const Exposition &e) {
  HostCounters c;
  countProcessors(e, c);
  c.haveSwapIn = exporterValue(e, "node_vmstat_pswpin", c.swapIn);
  c.haveSwapOut = exporterValue(e, "node_vmstat_pswpout", c.swapOut);
  c.haveRead = sumOverDisks(e, "node_disk_read_bytes_total", c.diskRead);
  c.haveWrite = sumOverDisks(e, "node_disk_written_bytes_total", c.diskWrite);
  bool in = sumOverNetworkDevices(e, "node_network_receive_bytes_total", c.netIn);
  bool out = sumOverNetworkDevices(e, "node_network_transmit_bytes_total", c.netOut);
  // One direction is enough. The other is then 0, as sumOverNetworkDevices clears its sum before
  // adding.
  c.haveNet = in || out;
  countDevices(e, c);
  countPackages(e, c);
  return c;
}

bool takeProcessors(HostCounters &counters, ProcessorReadings &out) {
  if (!counters.haveProcessors)
    return false;
  // haveProcessors stays true after the move, so this is to be called once for each HostCounters;
  // a second call would hand out what the move left behind.
  out = std::move(counters.processors);
  return true;
}

bool takeMemory(const Exposition &e, MemoryReadings &out) {
  double total;
  // MemTotal serves as the sign that the fetch holds memory figures at all. It is tested before
  // the old values are cleared, so a fetch without it leaves them in place.
  if (!exporterValue(e, "node_memory_MemTotal_bytes", total))
    return false;
  out.values.clear();
  for (const ExporterMemoryValue &v : memoryValues(e))
    out.values.push_back({v.key, v.bytes});
  return true;
}

bool takeSwap(const Exposition &e, SwapReadings &out) {
  double total = 0, free = 0;
  if (!exporterValue(e, "node_memory_SwapTotal_bytes", total))
    return false;
  // The result is ignored on purpose: without SwapFree, free keeps the 0 it was given above.
  exporterValue(e, "node_memory_SwapFree_bytes", free);
  out.total = total;
  out.free = free;
  return true;
}

bool takeSwapping(const HostCounters &c, PagingReadings &out) {
  if (!c.haveSwapIn && !c.haveSwapOut)
    return false;
  out.haveSwapIn = c.haveSwapIn;
  out.haveSwapOut = c.haveSwapOut;
  out.swapIn = count(c.swapIn);
  out.swapOut = count(c.swapOut);
  return true;
}

bool takeDiskBytes(const HostCounters &c, PagingReadings &out) {
  if (!c.haveRead && !c.haveWrite)
    return false;
  out.havePageIn = c.haveRead;
  out.havePageOut = c.haveWrite;
  // The kilobytes are whole, fractions cut off, while the byte figures below keep full precision:
  // 3000 bytes read give a pageIn of 2 and a readBytes of 3000.
  out.pageIn = count(c.diskRead / 1024);
  out.pageOut = count(c.diskWrite / 1024);
  out.haveBytes = true;
  out.readBytes = c.haveRead ? c.diskRead : 0;
  out.writtenBytes = c.haveWrite ? c.diskWrite : 0;
  return true;
}

bool takeLoad(const Exposition &e, LoadReadings &out) {
  double v = 0;
  if (!exporterValue(e, "node_load1", v))
    return false;
  // Starting afresh keeps a five or fifteen minute load of an earlier fetch from standing beside a
  // new one minute load.
  out = LoadReadings();
  out.readable = true;
  out.load1 = (float)v;
  if (exporterValue(e, "node_load5", v))
    out.load5 = (float)v;
  if (exporterValue(e, "node_load15", v))
    out.load15 = (float)v;
  return true;
}

bool takeVersion(const Exposition &e, KernelVersion &out) {
  // Without this sample out is not touched here, so a number above 2.0 from an earlier fetch
  // survives the test below; the fallback applies to a number that is still unset or could not be
  // parsed.
  if (const ExpositionSample *uname = e.first("node_uname_info")) {
    out.release = labelOf(*uname, "release");
    out.number = releaseNumber(out.release);
  }
  // Without a release the interrupts are read as a kernel after 2.0 writes
  // them, which is how the exporter hands them.
  if (!(out.number > 2.0f))
    out.number = 6.0f;
  return true;
}

// The interrupt columns are the processors in their order.
bool takeInterrupts(const Exposition &e, InterruptReadings &out) {
  ExporterInterrupts table = interruptCounts(e);
  if (table.rows.empty())
    return false;
  out.rows.clear();
  out.counts.clear();
  // At least one column, whatever the table says, so that a row has cells to show.
  out.width = std::max(1, table.processors);
  out.highest = -1;
  for (const ExporterInterruptRow &row : table.rows) {
    // The size of counts is read before this row's cells are appended, which makes it the position
    // of its first cell. With four columns the third row starts at 8. The cells of all rows lie in
    // one list, each row taking width of them.
    InterruptReadings::Row r{row.irq, out.width, out.counts.size()};
    for (int c = 0; c < out.width; c++)
      out.counts.push_back(c < (int)row.counts.size() ? row.counts[(size_t)c] : 0);
    out.rows.push_back(r);
    out.highest = std::max(out.highest, row.irq);
  }
  return true;
}

void takeDiskStats(const HostCounters &c, DiskStatsReadings &out) {
  // Rebuilt in full each time: with no disks the list becomes empty, unlike the take functions
  // that return false and keep the old one. Sectors are whole, so 1536 bytes give 3 and 1000 give
  // 1.
  out.devices.clear();
  for (const HostCounters::Device &d : c.disks)
    out.devices.push_back({d.name, count(d.in) / 512, count(d.out) / 512});
}

bool takeNetwork(const HostCounters &c, NetworkReadings &sum, NetDevReadings &each) {
  // A host listing nothing but lo has no sum yet still has an interface, so either one is enough;
  // the sum is then 0.
  if (!c.haveNet && c.devices.empty())
    return false;
  // Kept as the kernel's 32-bit counters wrap.
  sum.in = (uint32_t)std::fmod(c.netIn, 4294967296.0);
  // Taking the remainder first also keeps the cast defined, since a double beyond 32 bits may not
  // be converted. 5000000000 bytes become 705032704.
  sum.out = (uint32_t)std::fmod(c.netOut, 4294967296.0);
  sum.resets = false;
  each.interfaces.clear();
  for (const HostCounters::Device &d : c.devices)
    each.interfaces.push_back({d.name, count(d.in), count(d.out)});
  return true;
}

// node_power_supply_info names each supply and its type and status; the
// figures are in watt-hours and ampere-hours where sysfs has micro units.
namespace {

// Looks up the figures of one supply by its name label. It holds a reference to the Exposition, so
// it must not outlive it. When take finds no usable sample it leaves have and value alone, so the
// caller's defaults remain.
struct SupplyFigures {
  const Exposition &e;
  std::string name;
  void take(const char *metric, double scale, bool &have, double &value) const {
    for (const ExpositionSample &m : e.find(metric)) {
      const std::string_view *supply = m.label("power_supply");
      if (supply && *supply == name && usable(m.value)) {
        have = true;
        value = m.value * scale;
        return;
      }
    }
  }
  // The full figures come without their unit in the name (1.5.0), or
  // with it.
  void full(const char *base, const char *unit, bool &have, double &value) const {
    // The bare name is tried first, and the name with its unit only if that gave nothing, so a
    // host sending both is read once.
    for (const char *suffix : {"", unit})
      if (!have)
        take((std::string(base) + suffix).c_str(), 1e6, have, value);
  }
};

SupplyReading supplyOf(const Exposition &e, const ExpositionSample &info) {
  SupplyFigures f{e, labelOf(info, "power_supply")};
  SupplyReading s;
  s.battery = labelOf(info, "type") == "Battery";
  s.charging = labelOf(info, "status") == "Charging";
  s.deviceScope = labelOf(info, "scope") == "Device";
  // A supply counts as present unless the metric says 0: without a sample, present keeps its 1.
  // The flag is there because take requires one and is not looked at.
  bool havePresent = false;
  double present = 1;
  f.take("node_power_supply_present", 1, havePresent, present);
  s.present = present != 0;
  f.take("node_power_supply_energy_watthour", 1e6, s.haveEnergyNow, s.energyNow);
  f.take("node_power_supply_charge_ampere", 1e6, s.haveChargeNow, s.chargeNow);
  f.full("node_power_supply_energy_full", "_watthour", s.haveEnergyFull, s.energyFull);
  f.full("node_power_supply_charge_full", "_ampere", s.haveChargeFull, s.chargeFull);
  f.take("node_power_supply_capacity", 1, s.haveCapacity, s.capacity);
  return s;
}

} // namespace

bool takeBattery(const Exposition &e, BatteryReadings &out) {
  Exposition::Range infos = e.find("node_power_supply_info");
  if (infos.empty())
    return false;
  out = BatteryReadings();
  for (const ExpositionSample &info : infos)
    out.supplies.push_back(supplyOf(e, info));
  return true;
}

bool takeTemperatures(const Exposition &e,
                      std::unordered_map<std::string, TemperatureReading> &out,
                      std::unordered_set<std::string> *taken) {
  // Everything is gathered in now and merged into out at the end. Limits and labels are looked up
  // with find and not created, so those of a sensor without a temperature in this fetch are
  // dropped; the temperatures must therefore be read first.
  std::map<std::string, std::string> chipNames;
  for (const ExpositionSample &s : e.find("node_hwmon_chip_names"))
    chipNames[labelOf(s, "chip")] = labelOf(s, "chip_name");
  auto key = [&](const ExpositionSample &s) {
    std::string chip = labelOf(s, "chip");
    auto it = chipNames.find(chip);
    return (it != chipNames.end() && !it->second.empty() ? it->second : chip) + "/" +
           labelOf(s, "sensor");
  };
  std::unordered_map<std::string, TemperatureReading> now;
  // Tested for being finite and not with usable, because a temperature below zero is a valid
  // reading.
  for (const ExpositionSample &s : e.find("node_hwmon_temp_celsius"))
    if (std::isfinite(s.value)) {
      TemperatureReading &t = now[key(s)];
      t.readable = true;
      t.degrees = (float)s.value;
    }
  for (bool crit : {false, true})
    for (const ExpositionSample &s :
         e.find(crit ? "node_hwmon_temp_crit_celsius" : "node_hwmon_temp_max_celsius")) {
      auto it = now.find(key(s));
      if (it == now.end() || !std::isfinite(s.value))
        continue;
      (crit ? it->second.haveCrit : it->second.haveMax) = true;
      (crit ? it->second.crit : it->second.max) = (float)s.value;
    }
  for (const ExpositionSample &s : e.find("node_hwmon_sensor_label")) {
    auto it = now.find(key(s));
    if (it != now.end())
      it->second.label = labelOf(s, "label");
  }
  for (const ExpositionSample &s : e.find("node_thermal_zone_temp"))
    if (std::isfinite(s.value)) {
      // Added after the limits and labels were handed out, so a zone carries a temperature alone.
      // Zones sharing a type share a key, and the last one read stands.
      TemperatureReading &t = now["zone/" + labelOf(s, "type")];
      t.readable = true;
      t.degrees = (float)s.value;
    }
  if (taken)
    taken->clear();
  // Each entry is replaced whole, so a limit or label the host no longer sends disappears with it.
  // Names not in now keep their old entry in out.
  for (auto &entry : now) {
    out[entry.first] = entry.second;
    if (taken)
      taken->insert(entry.first);
  }
  return !now.empty();
}

// The exporter gives each array's counts of disks by state and its
// progress in blocks, not the members' slots: the working ones are drawn
// first.
bool takeRaid(const Exposition &e, RaidReadings &out) {
  Exposition::Range disks = e.find("node_md_disks");
  if (disks.empty())
    return false;
  std::map<std::string, RaidArray> arrays;
  // Counts are cut to 4096 before the cast, which keeps the conversion in range and bounds the
  // length of the map string built from them.
  std::map<std::string, int> active, required;
  for (const ExpositionSample &s : disks) {
    std::string device = labelOf(s, "device");
    RaidArray &a = arrays[device];
    a.name = device;
    if (labelOf(s, "state") == "active" && usable(s.value))
      active[device] = (int)std::min(s.value, 4096.0);
  }
  for (const ExpositionSample &s : e.find("node_md_disks_required"))
    if (usable(s.value))
      required[labelOf(s, "device")] = (int)std::min(s.value, 4096.0);
  std::map<std::string, double> blocks, synced;
  for (const ExpositionSample &s : e.find("node_md_blocks"))
    blocks[labelOf(s, "device")] = s.value;
  for (const ExpositionSample &s : e.find("node_md_blocks_synced"))
    synced[labelOf(s, "device")] = s.value;
  out = RaidReadings();
  for (auto &entry : arrays) {
    RaidArray &a = entry.second;
    // The host lists it, as the mainline driver's mdstat would.
    a.listed = true;
    int working = active[a.name];
    // Taking the larger of the two keeps the number of missing disks from going negative. Two
    // working of three required give "++-"; three working of two give "+++". Without a required
    // count the working disks are all that is shown.
    a.disks = std::max(working, required.count(a.name) ? required[a.name] : working);
    a.map = std::string((size_t)working, '+') + std::string((size_t)(a.disks - working), '-');
    double total = blocks[a.name], done = synced[a.name];
    // Progress is set only while an array is partly synced: 250 of 1000 blocks give 25. A complete
    // array, or one without block figures, keeps the default of RaidArray.
    if (usable(total) && usable(done) && total > 0 && done < total)
      a.done = (float)(100 * done / total);
    out.arrays.push_back(a);
  }
  return true;
}

// The signal in dBm as the wireless extensions scale it for a link quality
// out of 70.
bool takeWireless(const Exposition &e, WirelessReadings &out) {
  Exposition::Range signals = e.find("node_wifi_station_signal_dbm");
  if (signals.empty())
    return false;
  out.interfaces.clear();
  for (const ExpositionSample &s : signals) {
    if (!std::isfinite(s.value))
      continue;
    // A signal of -40 dBm or better gives 70, -75 gives 35, and -110 or worse gives 0. The
    // clamping comes before the cast, so an extreme value cannot leave the range of int.
    int quality = (int)std::min(70.0, std::max(0.0, s.value + 110));
    // The colon follows the name as it does in /proc/net/wireless.
    out.interfaces.push_back({labelOf(s, "device") + ":", quality});
  }
  return true;
}

bool takePressure(const Exposition &e, double clock, PressureHistory &history,
                  PressureReadings &out) {
  PressureTotals totals = pressureTotals(e);
  const PressureTotals::Resource *res[] = {&totals.cpu, &totals.memory, &totals.io};
  PressureReadings::Resource *to[] = {&out.cpu, &out.memory, &out.io};
  bool any = false;
  for (int i = 0; i < 3; i++) {
    PressureLine *lines[] = {&to[i]->some, &to[i]->full};
    const bool have[] = {res[i]->haveWaiting, res[i]->haveStalled};
    const double seconds[] = {res[i]->waiting, res[i]->stalled};
    for (int j = 0; j < 2; j++) {
      if (!have[j])
        continue; // the last figures stay
      PressureLine &line = *lines[j];
      // Each line has its own last total and clock, so one that was missing for a while is
      // averaged over the whole gap when it returns. A total that went from 12 to 13.5 seconds
      // while the clock moved on 10 gives 15 percent.
      double stalled = seconds[j] - history.total[i][j];
      double elapsed = clock - history.clock[i][j];
      line.have = true;
      // The first fetch has nothing to compare with and gives 0, as do a clock that did not
      // advance and a total that went back after a restart. The share is capped at 100.
      line.avg10 = history.clock[i][j] > 0 && elapsed > 0 && stalled >= 0
                       ? (float)std::min(100.0, 100 * stalled / elapsed)
                       : 0;
      line.total = seconds[j] * 1e6;
      // Stored after the share was worked out from the old values; moved further up, these lines
      // would make every difference 0.
      history.total[i][j] = seconds[j];
      history.clock[i][j] = clock;
      any = true;
    }
    // Depends on the waiting total, and once true it stays true through fetches that lack it.
    to[i]->readable = to[i]->readable || have[0];
  }
  return any;
}

// The processors' clocks in kHz against their highest: the hardware's
// (cpuinfo_max_freq), as the local meter has it, else the governor's.
bool takeFrequencies(const Exposition &e, FrequencyReadings &out) {
  std::map<unsigned, ProcessorFrequency> cpus;
  for (const ExpositionSample &s : e.find("node_cpu_scaling_frequency_hertz")) {
    std::string cpu = labelOf(s, "cpu");
    // Five digits at most, and digits alone, so stoul below can neither throw nor overflow.
    if (cpu.empty() || cpu.size() > 5 || cpu.find_first_not_of("0123456789") != std::string::npos)
      continue;
    ProcessorFrequency &p = cpus[(unsigned)std::stoul(cpu)];
    p.processor = (unsigned)std::stoul(cpu);
    p.haveFrequency = usable(s.value);
    p.currentKHz = p.haveFrequency ? s.value / 1000 : 0;
  }
  if (cpus.empty())
    return false;
  // The order sets the preference: the second metric fills in only processors whose maximum is
  // still 0 after the first.
  for (const char *metric :
       {"node_cpu_frequency_max_hertz", "node_cpu_scaling_frequency_max_hertz"})
    for (const ExpositionSample &s : e.find(metric)) {
      std::string cpu = labelOf(s, "cpu");
      for (auto &entry : cpus)
        if (std::to_string(entry.first) == cpu && entry.second.maxKHz == 0 && usable(s.value))
          entry.second.maxKHz = s.value / 1000;
    }
  out.processors.clear();
  for (auto &entry : cpus) {
    // Without a maximum there is nothing to set the clock against, so the frequency is marked as
    // not available, but the processor stays in the list and keeps its place.
    if (!(entry.second.maxKHz > 0))
      entry.second.haveFrequency = false;
    out.processors.push_back(entry.second);
  }
  return true;
}

// The cards by their card label, in natural order.
bool takeGpus(const Exposition &e, std::vector<GpuReading> &out) {
  // A card enters the map through any of the three metrics, so one with memory figures alone is
  // listed without a busy share, and the other way round.
  std::map<std::string, GpuReading> cards;
  std::map<std::string, bool> haveUsed, haveTotal;
  for (const ExpositionSample &s : e.find("node_drm_gpu_busy_percent")) {
    GpuReading &g = cards[labelOf(s, "card")];
    g.haveBusy = usable(s.value);
    g.busyPercent = g.haveBusy ? std::min(100.0, s.value) : 0;
  }
  for (bool used : {true, false})
    for (const ExpositionSample &s :
         e.find(used ? "node_drm_memory_vram_used_bytes" : "node_drm_memory_vram_size_bytes")) {
      std::string card = labelOf(s, "card");
      if (!usable(s.value))
        continue;
      GpuReading &g = cards[card];
      (used ? g.vramUsed : g.vramTotal) = s.value;
      (used ? haveUsed : haveTotal)[card] = true;
    }
  if (cards.empty())
    return false;
  out.clear();
  for (auto &entry : cards) {
    GpuReading g = entry.second;
    g.card = entry.first;
    // Both figures are needed, and a total above 0, for a share of the memory to have a meaning.
    // Indexing the two maps yields false for a card that had no sample.
    g.haveVram = haveUsed[entry.first] && haveTotal[entry.first] && g.vramTotal > 0;
    out.push_back(g);
  }
  // The map is sorted by character and has "card10" before "card2"; this puts "card2" first.
  std::sort(out.begin(), out.end(),
            [](const GpuReading &a, const GpuReading &b) { return naturalLess(a.card, b.card); });
  return true;
}

std::vector<BatteryDraw> batteryDraw(const Exposition &e) {
  std::map<std::string, std::string> type, status;
  for (const ExpositionSample &info : e.find("node_power_supply_info")) {
    type[labelOf(info, "power_supply")] = labelOf(info, "type");
    status[labelOf(info, "power_supply")] = labelOf(info, "status");
  }
  std::vector<BatteryDraw> out;
  for (const ExpositionSample &s : e.find("node_power_supply_power_watt")) {
    std::string name = labelOf(s, "power_supply");
    // A supply is left out when its type is known to be something else. One without an info sample
    // is kept as a battery, and its empty status below makes it not charging.
    if (type.count(name) && type[name] != "Battery")
      continue;
    BatteryDraw b;
    b.name = name;
    b.charging = status[name] == "Charging";
    b.havePower = usable(s.value);
    b.watts = b.havePower ? s.value : 0;
    out.push_back(b);
  }
  std::sort(out.begin(), out.end(),
            [](const BatteryDraw &a, const BatteryDraw &b) { return naturalLess(a.name, b.name); });
  return out;
}

// The energy counters carried on past a restart; they do not wrap here.
bool takePower(const Exposition &e, const HostCounters &counters, PowerReadings &out) {
  // Battery draw comes from the fetch itself, package energy from the counters, which may have
  // been adjusted since they were read.
  std::vector<BatteryDraw> batteries = batteryDraw(e);
  if (batteries.empty() && counters.packages.empty())
    return false;
  out.batteries = std::move(batteries);
  out.packages.clear();
  for (const auto &p : counters.packages) {
    RaplZone z;
    z.zone = p.first;
    // Cuts off the 11 characters of "intel-rapl:", so "intel-rapl:0" becomes "package-0".
    // countPackages lets in no zone without that prefix, so substr stays within the string.
    z.name = "package-" + p.first.substr(11);
    z.readable = true;
    z.energyUj = count(p.second * 1e6);
    out.packages.push_back(z);
  }
  return true;
}

// The fans chip by chip in natural order, each chip's by number, titled by
// the chip's label for them.
namespace {

// The chip and number serve to match and sort the fans; takeFans passes on the reading alone.
struct Fan {
  std::string chip;
  unsigned number;
  FanReading reading;
};

std::vector<Fan> fansOf(const Exposition &e) {
  std::vector<Fan> fans;
  for (const ExpositionSample &s : e.find("node_hwmon_fan_rpm")) {
    std::string sensor = labelOf(s, "sensor");
    // The name must be exactly "fan" and a number from 1 up. Rebuilding it from the number refuses
    // spellings such as "fan02", which the lookup in takeFans could not match either.
    if (sensor.rfind("fan", 0) != 0 || trailingNumber(sensor) == 0 ||
        sensor != "fan" + std::to_string(trailingNumber(sensor)))
      continue;
    Fan f{labelOf(s, "chip"), trailingNumber(sensor), FanReading()};
    // A fan with an unusable speed is kept and marked unreadable, so the others do not change
    // places when one reading fails.
    f.reading.readable = usable(s.value);
    f.reading.rpm = f.reading.readable ? s.value : 0;
    fans.push_back(f);
  }
  return fans;
}

} // namespace

bool takeFans(const Exposition &e, std::vector<FanReading> &out) {
  std::vector<Fan> fans = fansOf(e);
  if (fans.empty())
    return false;
  // Returns a pointer into fans, which is used at once; the matching is finished before the sort
  // below moves the elements. Limits and labels of other sensors find no fan and are ignored.
  auto find = [&](const ExpositionSample &s) -> FanReading * {
    std::string chip = labelOf(s, "chip"), sensor = labelOf(s, "sensor");
    for (Fan &f : fans)
      if (f.chip == chip && "fan" + std::to_string(f.number) == sensor)
        return &f.reading;
    return nullptr;
  };
  for (const ExpositionSample &s : e.find("node_hwmon_fan_max_rpm"))
    if (FanReading *r = find(s)) {
      // A maximum of 0 is treated as none, as a speed cannot be set against it.
      r->haveMax = usable(s.value) && s.value > 0;
      r->maxRpm = r->haveMax ? s.value : 0;
    }
  for (const ExpositionSample &s : e.find("node_hwmon_sensor_label"))
    if (FanReading *r = find(s))
      r->label = labelOf(s, "label");
  std::stable_sort(fans.begin(), fans.end(), [](const Fan &a, const Fan &b) {
    return a.chip != b.chip ? naturalLess(a.chip, b.chip) : a.number < b.number;
  });
  out.clear();
  for (Fan &f : fans)
    out.push_back(f.reading);
  return true;
}

} // namespace vk
