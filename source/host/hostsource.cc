#include "source/host/hostsource.h"

#include "source/host/exportermetrics.h"
#include "util/naturalorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

using vk::Exposition;
using vk::ExpositionSample;

namespace {

// The exporter counts processor time in seconds; the kernel and the meters
// in clock ticks of a hundredth of a second.
const double TICKS_PER_SECOND = 100;

bool usable(double v) { return std::isfinite(v) && v >= 0 && v <= 1e300; }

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
  return (float)major + (float)minor / (minor >= 10 ? 100.0f : 10.0f);
}

} // namespace

HostSource::HostSource(const vk::HostAddress &address, const vk::FetchOptions &options,
                       double fetchesPerSec)
    : poller_(address, options, fetchesPerSec) {}

bool HostSource::start(std::string &message) {
  if (!poller_.first(message))
    return false;
  take();
  return true;
}

const char *HostSource::metricOf(Reading kind) {
  switch (kind) {
#define VORKELL_METRIC(kind, accessor, Struct, origin, metric) \
  case Reading::kind: return metric;
#define VORKELL_KIND_METRIC(kind, origin, metric) \
  case Reading::kind: return metric;
    VORKELL_READINGS(VORKELL_METRIC, VORKELL_KIND_METRIC, VORKELL_READING_NONE)
#undef VORKELL_METRIC
#undef VORKELL_KIND_METRIC
  }
  return "";
}

bool HostSource::offers(Reading kind) const {
  size_t i = (size_t)kind;
  return i < sizeof offered_ && offered_[i];
}

std::string HostSource::origin(Reading kind) const {
  return poller_.address().url + " " + metricOf(kind);
}

std::string HostSource::lacks(Reading kind) const {
  if (offers(kind))
    return "";
  return hostName() + " has no " + metricOf(kind);
}

void HostSource::begin() {
  if (poller_.generation() != taken_)
    take();
}

double HostSource::now() { return clock_; }

unsigned long HostSource::readingsSerial() {
  begin();
  return serial_;
}

// ---- one fetch into the readings ---------------------------------------------

namespace {

struct Raw {
  ProcessorReadings processors;
  bool haveProcessors = false;
  double swapIn = 0, swapOut = 0, diskRead = 0, diskWrite = 0, netIn = 0, netOut = 0;
  bool haveSwapIn = false, haveSwapOut = false, haveRead = false, haveWrite = false;
  bool haveNet = false;
  vk::ExporterInterrupts interrupts;
  std::vector<double> interruptCounts; // row by row, column by column
  // Each network device's bytes in and out, lo among them.
  struct Device {
    std::string name;
    double in = 0, out = 0;
  };
  std::vector<Device> devices;
  // Each package's energy in joules, by its zone ("intel-rapl:0").
  std::vector<std::pair<std::string, double>> packages;

  // Every counter that a rate is taken of, by a name that stays from fetch
  // to fetch.
  void eachCounter(const std::function<void(const std::string &, double &)> &visit) {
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
    for (auto &p : packages)
      visit("rapl " + p.first, p.second);
    // Interrupt counts take no rate: a line whose count went back only
    // lights once, and a large host's table is left out of the carrying.
  }
};

// The processors, one line each in ticks, and their sum as the "cpu" line
// first, as /proc/stat has it.
void takeProcessors(const Exposition &e, Raw &raw) {
  std::vector<vk::ProcessorSeconds> cpus = vk::processorSeconds(e);
  ProcessorReadings &r = raw.processors;
  ProcessorTimes sum;
  sum.name = "cpu";
  for (const vk::ProcessorSeconds &p : cpus) {
    if (!p.haveIdle)
      continue;
    ProcessorTimes line;
    line.name = "cpu" + std::to_string(p.cpu);
    for (int i = 0; i < ProcessorTimes::MAX_COUNTERS; i++) {
      line.counters[i] = std::round(p.seconds[i] * TICKS_PER_SECOND);
      sum.counters[i] += line.counters[i];
    }
    r.lines.push_back(line);
    r.processorNames.push_back(line.name);
  }
  raw.haveProcessors = !r.lines.empty();
  if (!raw.haveProcessors)
    return;
  r.lines.insert(r.lines.begin(), sum);
  for (size_t i = 0; i < r.lines.size(); i++) {
    r.lines[i].index = (int)i;
    r.lines[i].whole = true;
    r.lines[i].columns = ProcessorTimes::MAX_COUNTERS;
  }
  r.first = r.lines.front();
}

void takeCounters(const Exposition &e, Raw &raw) {
  raw.haveSwapIn = vk::exporterValue(e, "node_vmstat_pswpin", raw.swapIn);
  raw.haveSwapOut = vk::exporterValue(e, "node_vmstat_pswpout", raw.swapOut);
  raw.haveRead = vk::sumOverDisks(e, "node_disk_read_bytes_total", raw.diskRead);
  raw.haveWrite = vk::sumOverDisks(e, "node_disk_written_bytes_total", raw.diskWrite);
  bool in = vk::sumOverNetworkDevices(e, "node_network_receive_bytes_total", raw.netIn);
  bool out = vk::sumOverNetworkDevices(e, "node_network_transmit_bytes_total", raw.netOut);
  raw.haveNet = in || out;
  raw.interrupts = vk::interruptCounts(e);
  std::map<std::string, size_t> at;
  for (bool in : {true, false})
    for (const ExpositionSample &s :
         e.find(in ? "node_network_receive_bytes_total" : "node_network_transmit_bytes_total")) {
      std::string name = labelOf(s, "device");
      if (name.empty() || !usable(s.value))
        continue;
      auto it = at.emplace(name, raw.devices.size()).first;
      if (it->second == raw.devices.size())
        raw.devices.push_back({name, 0, 0});
      (in ? raw.devices[it->second].in : raw.devices[it->second].out) = s.value;
    }
  for (const ExpositionSample &s : e.find("node_rapl_package_joules_total")) {
    // The zone from the end of its path: a package zone is "intel-rapl:N",
    // not the memory-mapped "intel-rapl-mmio:N" that counts the same
    // package again.
    std::string path = labelOf(s, "path");
    std::string zone = path.empty() ? "intel-rapl:" + labelOf(s, "index")
                                    : path.substr(path.find_last_of('/') + 1);
    if (zone.rfind("intel-rapl:", 0) != 0 || zone.find(':', 11) != std::string::npos ||
        !usable(s.value))
      continue;
    raw.packages.push_back({zone, s.value});
  }
  for (const vk::ExporterInterruptRow &row : raw.interrupts.rows)
    for (uint64_t n : row.counts)
      raw.interruptCounts.push_back((double)n);
}

// node_power_supply_info names each supply and its type and status; the
// figures are in watt-hours and ampere-hours where sysfs has micro units.
BatteryReadings takeBattery(const Exposition &e) {
  BatteryReadings out;
  for (const ExpositionSample &info : e.find("node_power_supply_info")) {
    std::string name = labelOf(info, "power_supply");
    SupplyReading s;
    s.battery = labelOf(info, "type") == "Battery";
    s.charging = labelOf(info, "status") == "Charging";
    s.deviceScope = labelOf(info, "scope") == "Device";
    auto figure = [&](const char *metric, double scale, bool &have, double &value) {
      for (const ExpositionSample &m : e.find(metric)) {
        const std::string_view *supply = m.label("power_supply");
        if (supply && *supply == name && usable(m.value)) {
          have = true;
          value = m.value * scale;
          return;
        }
      }
    };
    bool havePresent = false;
    double present = 1;
    figure("node_power_supply_present", 1, havePresent, present);
    s.present = present != 0;
    figure("node_power_supply_energy_watthour", 1e6, s.haveEnergyNow, s.energyNow);
    figure("node_power_supply_charge_ampere", 1e6, s.haveChargeNow, s.chargeNow);
    // The full figures come without their unit in the name (1.5.0), or
    // with it.
    for (const char *unit : {"", "_watthour"})
      if (!s.haveEnergyFull)
        figure((std::string("node_power_supply_energy_full") + unit).c_str(), 1e6,
               s.haveEnergyFull, s.energyFull);
    for (const char *unit : {"", "_ampere"})
      if (!s.haveChargeFull)
        figure((std::string("node_power_supply_charge_full") + unit).c_str(), 1e6,
               s.haveChargeFull, s.chargeFull);
    figure("node_power_supply_capacity", 1, s.haveCapacity, s.capacity);
    out.supplies.push_back(s);
  }
  return out;
}

// Temperatures by the names the sensor resources use: the chip's driver
// name and the sensor ("coretemp/temp1"), and "zone/" and a thermal zone's
// type.
std::unordered_map<std::string, TemperatureReading> takeTemperatures(const Exposition &e) {
  std::map<std::string, std::string> chipNames;
  for (const ExpositionSample &s : e.find("node_hwmon_chip_names"))
    chipNames[labelOf(s, "chip")] = labelOf(s, "chip_name");
  auto key = [&](const ExpositionSample &s) {
    std::string chip = labelOf(s, "chip");
    auto it = chipNames.find(chip);
    return (it != chipNames.end() && !it->second.empty() ? it->second : chip) + "/" +
           labelOf(s, "sensor");
  };
  std::unordered_map<std::string, TemperatureReading> out;
  for (const ExpositionSample &s : e.find("node_hwmon_temp_celsius")) {
    if (!std::isfinite(s.value))
      continue;
    TemperatureReading &t = out[key(s)];
    t.readable = true;
    t.degrees = (float)s.value;
  }
  for (bool crit : {false, true})
    for (const ExpositionSample &s :
         e.find(crit ? "node_hwmon_temp_crit_celsius" : "node_hwmon_temp_max_celsius")) {
      auto it = out.find(key(s));
      if (it == out.end() || !std::isfinite(s.value))
        continue;
      (crit ? it->second.haveCrit : it->second.haveMax) = true;
      (crit ? it->second.crit : it->second.max) = (float)s.value;
    }
  for (const ExpositionSample &s : e.find("node_hwmon_sensor_label")) {
    auto it = out.find(key(s));
    if (it != out.end())
      it->second.label = labelOf(s, "label");
  }
  for (const ExpositionSample &s : e.find("node_thermal_zone_temp"))
    if (std::isfinite(s.value)) {
      TemperatureReading &t = out["zone/" + labelOf(s, "type")];
      t.readable = true;
      t.degrees = (float)s.value;
    }
  return out;
}

// The exporter gives each array's counts of disks by state and its
// progress in blocks, not the members' slots: the working ones are drawn
// first.
RaidReadings takeRaid(const Exposition &e) {
  RaidReadings out;
  std::map<std::string, RaidArray> arrays;
  std::map<std::string, int> active, required;
  for (const ExpositionSample &s : e.find("node_md_disks")) {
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
  for (auto &entry : arrays) {
    RaidArray &a = entry.second;
    int working = active[a.name];
    a.disks = std::max(working, required.count(a.name) ? required[a.name] : working);
    a.map = std::string((size_t)working, '+') + std::string((size_t)(a.disks - working), '-');
    double total = blocks[a.name], done = synced[a.name];
    if (usable(total) && usable(done) && total > 0 && done < total)
      a.done = (float)(100 * done / total);
    out.arrays.push_back(a);
  }
  return out;
}

// The signal in dBm as the wireless extensions scale it for a link quality
// out of 70.
WirelessReadings takeWireless(const Exposition &e) {
  WirelessReadings out;
  for (const ExpositionSample &s : e.find("node_wifi_station_signal_dbm")) {
    if (!std::isfinite(s.value))
      continue;
    int quality = (int)std::min(70.0, std::max(0.0, s.value + 110));
    out.interfaces.push_back({labelOf(s, "device") + ":", quality});
  }
  return out;
}


// The number at the end of a name ("fan2" gives 2), 0 when there is none.
unsigned trailingNumber(const std::string &name) {
  size_t at = name.find_last_not_of("0123456789") + 1;
  return at < name.size() && name.size() - at < 9 ? (unsigned)std::stoul(name.substr(at)) : 0;
}

// The processors' clocks in kHz against their highest: the hardware's
// (cpuinfo_max_freq), as the local meter has it, else the governor's.
FrequencyReadings takeFrequencies(const Exposition &e) {
  std::map<unsigned, ProcessorFrequency> cpus;
  for (const ExpositionSample &s : e.find("node_cpu_scaling_frequency_hertz")) {
    std::string cpu = labelOf(s, "cpu");
    if (cpu.empty() || cpu.size() > 5 || cpu.find_first_not_of("0123456789") != std::string::npos)
      continue;
    ProcessorFrequency &p = cpus[(unsigned)std::stoul(cpu)];
    p.processor = (unsigned)std::stoul(cpu);
    p.haveFrequency = usable(s.value);
    p.currentKHz = p.haveFrequency ? s.value / 1000 : 0;
  }
  for (const char *metric :
       {"node_cpu_frequency_max_hertz", "node_cpu_scaling_frequency_max_hertz"})
    for (const ExpositionSample &s : e.find(metric)) {
      std::string cpu = labelOf(s, "cpu");
      for (auto &entry : cpus)
        if (std::to_string(entry.first) == cpu && entry.second.maxKHz == 0 && usable(s.value))
          entry.second.maxKHz = s.value / 1000;
    }
  FrequencyReadings out;
  for (auto &entry : cpus) {
    if (!(entry.second.maxKHz > 0))
      entry.second.haveFrequency = false;
    out.processors.push_back(entry.second);
  }
  return out;
}

// The cards by their card label, in natural order.
std::vector<GpuReading> takeGpus(const Exposition &e) {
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
  std::vector<GpuReading> out;
  for (auto &entry : cards) {
    GpuReading g = entry.second;
    g.card = entry.first;
    g.haveVram = haveUsed[entry.first] && haveTotal[entry.first] && g.vramTotal > 0;
    out.push_back(g);
  }
  std::sort(out.begin(), out.end(),
            [](const GpuReading &a, const GpuReading &b) { return naturalLess(a.card, b.card); });
  return out;
}

// The batteries' draw in watts; a mains adapter draws nothing from them.
std::vector<BatteryDraw> takeBatteryDraw(const Exposition &e) {
  std::map<std::string, std::string> type, status;
  for (const ExpositionSample &info : e.find("node_power_supply_info")) {
    type[labelOf(info, "power_supply")] = labelOf(info, "type");
    status[labelOf(info, "power_supply")] = labelOf(info, "status");
  }
  std::vector<BatteryDraw> out;
  for (const ExpositionSample &s : e.find("node_power_supply_power_watt")) {
    std::string name = labelOf(s, "power_supply");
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

// The fans chip by chip in natural order, each chip's by number, titled by
// the chip's label for them.
std::vector<FanReading> takeFans(const Exposition &e) {
  struct Fan {
    std::string chip;
    unsigned number;
    FanReading reading;
  };
  std::vector<Fan> fans;
  auto find = [&](const ExpositionSample &s) -> FanReading * {
    std::string chip = labelOf(s, "chip"), sensor = labelOf(s, "sensor");
    for (Fan &f : fans)
      if (f.chip == chip && "fan" + std::to_string(f.number) == sensor)
        return &f.reading;
    return nullptr;
  };
  for (const ExpositionSample &s : e.find("node_hwmon_fan_rpm")) {
    std::string sensor = labelOf(s, "sensor");
    if (sensor.rfind("fan", 0) != 0 || trailingNumber(sensor) == 0 ||
        sensor != "fan" + std::to_string(trailingNumber(sensor)))
      continue;
    Fan f{labelOf(s, "chip"), trailingNumber(sensor), FanReading()};
    f.reading.readable = usable(s.value);
    f.reading.rpm = f.reading.readable ? s.value : 0;
    fans.push_back(f);
  }
  for (const ExpositionSample &s : e.find("node_hwmon_fan_max_rpm"))
    if (FanReading *r = find(s)) {
      r->haveMax = usable(s.value) && s.value > 0;
      r->maxRpm = r->haveMax ? s.value : 0;
    }
  for (const ExpositionSample &s : e.find("node_hwmon_sensor_label"))
    if (FanReading *r = find(s))
      r->label = labelOf(s, "label");
  std::stable_sort(fans.begin(), fans.end(), [](const Fan &a, const Fan &b) {
    return a.chip != b.chip ? naturalLess(a.chip, b.chip) : a.number < b.number;
  });
  std::vector<FanReading> out;
  for (Fan &f : fans)
    out.push_back(f.reading);
  return out;
}

} // namespace

void HostSource::take() {
  taken_ = poller_.generation();
  takeReading(poller_.latest());
}

void HostSource::takeReading(const vk::HostReading &reading) {
  const Exposition &e = reading.metrics;

  Raw raw;
  takeProcessors(e, raw);
  takeCounters(e, raw);

  // A counter that went back, or a clock that did not go on, makes the
  // fetch a new start: the counters are carried on from where they stood
  // and the meters keep their picture until the next one.
  bool restarted = haveClock_ && !(reading.clock > lastRawClock_);
  raw.eachCounter([&](const std::string &key, double &value) {
    auto it = carried_.find(key);
    if (it != carried_.end() && value < it->second.last)
      restarted = true;
  });
  raw.eachCounter([&](const std::string &key, double &value) {
    Carried &c = carried_[key];
    if (restarted)
      c.offset += c.last - value;
    c.last = value;
    value += c.offset;
  });
  if (restarted)
    clockOffset_ += lastRawClock_ - reading.clock;
  lastRawClock_ = reading.clock;
  haveClock_ = true;

  if (!haveReadings_) {
    bool *o = offered_;
    o[(int)Reading::Processors] = raw.haveProcessors;
    o[(int)Reading::Memory] = e.first("node_memory_MemTotal_bytes") != nullptr;
    o[(int)Reading::Swap] = e.first("node_memory_SwapTotal_bytes") != nullptr;
    o[(int)Reading::Paging] = raw.haveSwapIn || raw.haveSwapOut;
    o[(int)Reading::Disk] = raw.haveRead || raw.haveWrite;
    o[(int)Reading::Load] = e.first("node_load1") != nullptr;
    o[(int)Reading::Version] = true;
    o[(int)Reading::Interrupts] = !raw.interrupts.rows.empty();
    o[(int)Reading::Network] = raw.haveNet;
    // Mains adapters alone are no battery to show.
    for (const ExpositionSample &info : e.find("node_power_supply_info"))
      o[(int)Reading::Battery] = o[(int)Reading::Battery] || labelOf(info, "type") == "Battery";
    o[(int)Reading::Temperature] = e.first("node_hwmon_temp_celsius") != nullptr ||
                                   e.first("node_thermal_zone_temp") != nullptr;
    o[(int)Reading::Raid] = e.first("node_md_disks") != nullptr;
    o[(int)Reading::Wireless] = e.first("node_wifi_station_signal_dbm") != nullptr;
    o[(int)Reading::Pressure] = e.first("node_pressure_cpu_waiting_seconds_total") != nullptr;
    o[(int)Reading::Fans] = e.first("node_hwmon_fan_rpm") != nullptr;
    o[(int)Reading::Frequency] = e.first("node_cpu_scaling_frequency_hertz") != nullptr;
    o[(int)Reading::Graphics] = e.first("node_drm_gpu_busy_percent") != nullptr ||
                                e.first("node_drm_memory_vram_size_bytes") != nullptr;
    // A mains adapter's power alone is none to show, as with the battery.
    o[(int)Reading::Power] = !raw.packages.empty() || !takeBatteryDraw(e).empty();
  }
  if (restarted && haveReadings_)
    return;

  double elapsed = reading.clock + clockOffset_ - clock_;
  clock_ = reading.clock + clockOffset_;

  if (raw.haveProcessors)
    processors_ = std::move(raw.processors);

  memory_.values.clear();
  for (const vk::ExporterMemoryValue &v : vk::memoryValues(e))
    memory_.values.push_back({v.key, v.bytes});

  double total = 0, free = 0;
  if (vk::exporterValue(e, "node_memory_SwapTotal_bytes", total)) {
    vk::exporterValue(e, "node_memory_SwapFree_bytes", free);
    swap_.total = total;
    swap_.free = free;
  }

  // Block I/O in kilobytes, as /proc/vmstat counts it.
  paging_ = PagingReadings();
  paging_.haveSwapIn = raw.haveSwapIn;
  paging_.haveSwapOut = raw.haveSwapOut;
  paging_.swapIn = count(raw.swapIn);
  paging_.swapOut = count(raw.swapOut);
  paging_.havePageIn = raw.haveRead;
  paging_.havePageOut = raw.haveWrite;
  paging_.pageIn = count(raw.diskRead / 1024);
  paging_.pageOut = count(raw.diskWrite / 1024);

  double v = 0;
  load_ = LoadReadings();
  load_.readable = vk::exporterValue(e, "node_load1", v);
  load_.load1 = (float)v;
  if (vk::exporterValue(e, "node_load5", v))
    load_.load5 = (float)v;
  if (vk::exporterValue(e, "node_load15", v))
    load_.load15 = (float)v;

  if (const ExpositionSample *uname = e.first("node_uname_info")) {
    version_.release = labelOf(*uname, "release");
    version_.number = releaseNumber(version_.release);
  }
  // Without a release the interrupts are read as a kernel after 2.0 writes
  // them, which is how the exporter hands them.
  if (!(version_.number > 2.0f))
    version_.number = 6.0f;

  // The interrupt columns are the processors in their order.
  InterruptReadings &ir = interrupts_;
  ir.rows.clear();
  ir.counts.clear();
  ir.width = std::max(1, raw.interrupts.processors);
  ir.highest = -1;
  size_t k = 0;
  for (const vk::ExporterInterruptRow &row : raw.interrupts.rows) {
    InterruptReadings::Row r{row.irq, ir.width, ir.counts.size()};
    for (int c = 0; c < ir.width; c++)
      ir.counts.push_back(c < (int)row.counts.size() ? count(raw.interruptCounts[k + c]) : 0);
    k += row.counts.size();
    ir.rows.push_back(r);
    ir.highest = std::max(ir.highest, row.irq);
  }
  ir.serial = serial_ + 1;
  ir.columnSerials.assign((size_t)ir.width, ir.serial);

  // Kept as the kernel's 32-bit counters wrap.
  network_.in = (uint32_t)std::fmod(raw.netIn, 4294967296.0);
  network_.out = (uint32_t)std::fmod(raw.netOut, 4294967296.0);
  network_.resets = false;
  interfaces_.interfaces.clear();
  for (const Raw::Device &d : raw.devices)
    interfaces_.interfaces.push_back({d.name, count(d.in), count(d.out)});

  frequencies_ = takeFrequencies(e);
  gpus_ = takeGpus(e);
  fans_ = takeFans(e);
  power_.batteries = takeBatteryDraw(e);
  // The energy counters carried on past a restart; they do not wrap here.
  power_.packages.clear();
  for (const auto &p : raw.packages) {
    RaplZone z;
    z.zone = p.first;
    z.name = "package-" + p.first.substr(11);
    z.readable = true;
    z.energyUj = count(p.second * 1e6);
    power_.packages.push_back(z);
  }

  battery_ = takeBattery(e);
  temperatures_ = takeTemperatures(e);
  raid_ = takeRaid(e);
  wireless_ = takeWireless(e);

  // The share of the time since the last fetch that tasks waited.
  vk::PressureTotals totals = vk::pressureTotals(e);
  const vk::PressureTotals::Resource *res[] = {&totals.cpu, &totals.memory, &totals.io};
  PressureReadings::Resource *out[] = {&pressure_.cpu, &pressure_.memory, &pressure_.io};
  for (int i = 0; i < 3; i++) {
    out[i]->readable = res[i]->haveWaiting;
    PressureLine *lines[] = {&out[i]->some, &out[i]->full};
    const bool have[] = {res[i]->haveWaiting, res[i]->haveStalled};
    const double seconds[] = {res[i]->waiting, res[i]->stalled};
    for (int j = 0; j < 2; j++) {
      PressureLine &line = *lines[j];
      line.have = have[j];
      if (!have[j])
        continue;
      double stalled = seconds[j] - lastStall_[i][j];
      line.avg10 = haveReadings_ && elapsed > 0 && stalled >= 0
                       ? (float)std::min(100.0, 100 * stalled / elapsed)
                       : 0;
      line.total = seconds[j] * 1e6;
      lastStall_[i][j] = seconds[j];
    }
  }

  haveReadings_ = true;
  serial_++;
}

// ---- the readings ------------------------------------------------------------

const ProcessorReadings *HostSource::processors() {
  begin();
  return offers(Reading::Processors) ? &processors_ : nullptr;
}
const MemoryReadings *HostSource::memory() {
  begin();
  return offers(Reading::Memory) ? &memory_ : nullptr;
}
const PagingReadings *HostSource::paging() {
  begin();
  return &paging_;
}
const LoadReadings *HostSource::load() {
  begin();
  return &load_;
}
const KernelVersion *HostSource::version() {
  begin();
  return &version_;
}
const InterruptReadings *HostSource::interrupts() {
  begin();
  return &interrupts_;
}
const NetworkReadings *HostSource::network() {
  begin();
  return &network_;
}
const BatteryReadings *HostSource::battery() {
  begin();
  return &battery_;
}
const TemperatureReading *HostSource::temperature(const std::string &name) {
  begin();
  auto it = temperatures_.find(name);
  return it == temperatures_.end() ? nullptr : &it->second;
}
bool HostSource::hasTemperature(const std::string &name) {
  begin();
  return temperatures_.count(name) != 0;
}
std::string HostSource::temperatureOrigin(const std::string &name) {
  return poller_.address().url + " node_hwmon_temp_celsius " + name;
}
const RaidReadings *HostSource::raid() {
  begin();
  return &raid_;
}
const WirelessReadings *HostSource::wireless() {
  begin();
  return offers(Reading::Wireless) ? &wireless_ : nullptr;
}
const PressureReadings *HostSource::pressure() {
  begin();
  return &pressure_;
}
const SwapReadings *HostSource::swap() {
  begin();
  return &swap_;
}
const NetDevReadings *HostSource::interfaces() {
  begin();
  return offers(Reading::Network) ? &interfaces_ : nullptr;
}
const FrequencyReadings *HostSource::frequencies() {
  begin();
  return offers(Reading::Frequency) ? &frequencies_ : nullptr;
}
const std::vector<GpuReading> *HostSource::gpus() {
  begin();
  return offers(Reading::Graphics) ? &gpus_ : nullptr;
}
const PowerReadings *HostSource::power() {
  begin();
  return offers(Reading::Power) ? &power_ : nullptr;
}
const std::vector<FanReading> *HostSource::fans() {
  begin();
  return offers(Reading::Fans) ? &fans_ : nullptr;
}
