#include "source/kernel/procsource.h"

#include "source/kernel/diskstats.h"

#include "source/kernel/batterydraw.h"
#include "source/kernel/cpufreq.h"
#include "source/kernel/drm.h"
#include "source/kernel/hwmon.h"
#include "source/kernel/kernelpaths.h"
#include "source/kernel/loadavg.h"
#include "source/kernel/mdstat.h"
#include "source/kernel/meminfo.h"
#include "source/kernel/netdev.h"
#include "source/kernel/network.h"
#include "source/kernel/rapl.h"
#include "source/kernel/powersupply.h"
#include "source/kernel/pressure.h"
#include "source/kernel/procstat.h"
#include "source/kernel/sensorname.h"
#include "source/kernel/sysfstree.h"
#include "source/kernel/version.h"
#include "source/kernel/vmstat.h"
#include "source/kernel/wireless.h"
#include "util/privilege.h"

#include <chrono>
#include <cstring>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/sysinfo.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <unistd.h>

ProcSource::ProcSource() : ProcSource(Paths(), std::make_unique<Snapshot>(), nullptr) {}

ProcSource::ProcSource(const Paths &paths)
    : ProcSource(paths, std::make_unique<Snapshot>(), nullptr) {}

ProcSource::ProcSource(Snapshot &snapshot) : ProcSource(Paths(), nullptr, &snapshot) {}

ProcSource::ProcSource(const Paths &paths, Snapshot &snapshot)
    : ProcSource(paths, nullptr, &snapshot) {}

ProcSource::ProcSource(const Paths &paths, std::unique_ptr<Snapshot> own, Snapshot *handed)
    : files_(std::move(own)), paths_(paths), snapshot_(handed ? *handed : *files_),
      sys_(paths_.sys, snapshot_), cgroupTree_(snapshot_) {}

ProcSource::~ProcSource() {
  if (netSocket_ >= 0)
    close(netSocket_);
}

double ProcSource::now() {
  return *cached(now_, [](double &value) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    value = (double)tv.tv_sec + (double)tv.tv_usec / 1e6;
    return true;
  });
}

bool ProcSource::offers(Reading) const { return true; }

std::string ProcSource::origin(Reading kind) const {
  switch (kind) {
  case Reading::Pressure: return paths_.pressure;
  case Reading::Raid: return paths_.raid;
  case Reading::Network: return netFile_ ? netFile_ : NETDEVFILE;
  case Reading::Frequency: {
    // The first processor's file, as a machine without cpufreq reports it.
    unsigned first = processorList_.items.empty() ? 0 : processorList_.items.front();
    return paths_.sys + frequencyPath(first);
  }
  case Reading::Graphics: return paths_.sys + "/class/drm/card0/device/gpu_busy_percent";
  case Reading::Power: return paths_.sys + "/class/powercap";
  case Reading::Fans: return paths_.sys + "/class/hwmon";
  default: return procOrigin(kind);
  }
}

std::string ProcSource::itemOrigin(Reading kind, const std::string &item) const {
  switch (kind) {
  case Reading::Frequency:
    return paths_.sys + "/devices/system/cpu" + (item.empty() ? "" : "/cpu" + item + "/cpufreq");
  case Reading::Graphics: return paths_.sys + "/class/drm/" + item;
  default: return origin(kind);
  }
}

std::string ProcSource::reason(const std::string &origin) const {
  int error = snapshot_.lastError(origin.c_str());
  return error ? strerror(error) : "";
}

// The readings a meter cannot be made without, as the meters took them at
// start: a battery (else the entry that may be one, else the APM report),
// all three pressure files, the kernel version beside the interrupts.
std::string ProcSource::absent(Reading kind) {
  switch (kind) {
  case Reading::Processors: return processors() ? "" : origin(kind);
  case Reading::Memory: return memory() ? "" : origin(kind);
  case Reading::Paging:
  case Reading::Disk: return paging() ? "" : origin(Reading::Paging);
  case Reading::Load: return load() ? "" : origin(kind);
  case Reading::Version: return version() ? "" : origin(kind);
  case Reading::Interrupts:
    if (!version())
      return origin(Reading::Version);
    return interrupts() ? "" : origin(kind);
  case Reading::Network: return network() ? "" : origin(kind);
  case Reading::Raid: return raid() ? "" : origin(kind);
  case Reading::Battery: {
    const BatteryReadings *r = battery();
    if (r->haveApm || combineBatteries(r->supplies).batteries > 0)
      return "";
    std::string broken = brokenSupply(r->supplies);
    return broken.empty() ? origin(kind) : broken;
  }
  case Reading::Pressure: {
    const PressureReadings *r = pressure();
    const PressureReadings::Resource *each[] = {&r->cpu, &r->memory, &r->io};
    const char *const names[] = {"/cpu", "/memory", "/io"};
    for (int i = 0; i < 3; i++)
      if (!each[i]->readable)
        return paths_.pressure + names[i];
    return "";
  }
  default: return "";
  }
}

const char *procOrigin(Reading kind) {
  switch (kind) {
#define VORKELL_ORIGIN(kind, accessor, Struct, origin, metric) \
  case Reading::kind: return origin;
#define VORKELL_KIND_ORIGIN(kind, origin, metric) \
  case Reading::kind: return origin;
    VORKELL_READINGS(VORKELL_ORIGIN, VORKELL_KIND_ORIGIN, VORKELL_READING_NONE)
#undef VORKELL_ORIGIN
#undef VORKELL_KIND_ORIGIN
  }
  return "";
}

template <class T> bool ProcSource::fresh(Memo<T> &memo) {
  if (snapshot_.inTick() && memo.generation == snapshot_.generation())
    return true;
  return false;
}

template <class T, class Take> const T *ProcSource::cached(Memo<T> &memo, Take take) {
  if (!fresh(memo)) {
    memo.available = take(memo.value);
    memo.generation = snapshot_.generation();
  }
  return memo.available ? &memo.value : nullptr;
}

template <class T, class Parse>
const T *ProcSource::take(Memo<T> &memo, const char *path, Parse parse) {
  return cached(memo, [&](T &value) {
    std::string_view text;
    if (!snapshot_.read(path, text))
      return false;
    parse(text, value);
    return true;
  });
}

template <class List, class T, class Find, class Read>
const T *ProcSource::overFound(Found<List> &found, Find find, Memo<T> &memo, Read read) {
  if (!found.done) {
    found.items = find(sys_);
    found.done = true;
  }
  return cached(memo, [&](T &value) {
    read(found.items, value);
    return true;
  });
}

const ProcessorReadings *ProcSource::processors() {
  return take(processors_, STATFILE, [](std::string_view text, ProcessorReadings &r) {
    parseProcessorLines(text, r);
  });
}

const LoadReadings *ProcSource::load() {
  return take(load_, LOADFILE,
              [](std::string_view text, LoadReadings &r) { r = parseLoadAvg(text); });
}

const MemoryReadings *ProcSource::memory() {
  return take(memory_, MEMINFOFILE, [](std::string_view text, MemoryReadings &r) {
    parseMeminfo(text, r);
  });
}

const MemoryReadings *ProcSource::memoryStat() {
  return take(memoryStat_, MEMSTATFILE, [](std::string_view text, MemoryReadings &r) {
    parseMeminfo(text, r);
  });
}
// /proc/stat is only read on kernels without /proc/vmstat.
const PagingReadings *ProcSource::paging() {
  return cached(paging_, [this](PagingReadings &value) {
    std::string_view text;
    if (snapshot_.read(VMSTATFILE, text))
      value = parseVmstat(text);
    else if (snapshot_.read(STATFILE, text))
      value = parseStatPaging(text);
    else
      return false;
    return true;
  });
}
const KernelVersion *ProcSource::version() {
  return take(version_, VERSIONFILE,
              [](std::string_view text, KernelVersion &v) { v = parseVersion(text); });
}

// Kernels up to 2.0 print no processor header; those after print one, and
// a count for each processor it names.  The counts of old kernels are read
// up to OLD_COLUMNS.
static const int OLD_COLUMNS = 32;

// The kernel's release cannot change under a running program: its format is
// settled at the first reading.
bool ProcSource::oldInterrupts() {
  if (interruptFormat_ < 0) {
    const KernelVersion *kernel = version();
    interruptFormat_ = kernel && kernel->number > 2.0f ? 0 : 1;
  }
  return interruptFormat_ == 1;
}

int ProcSource::interruptColumns(std::string_view table) {
  std::string_view header = table.substr(0, table.find('\n'));
  if (header.size() > InterruptParser::MAX_INTERRUPT_HEADER || header != interruptHeader_) {
    interruptColumns_ = InterruptParser::headerColumns(table);
    interruptHeader_.assign(header.substr(0, InterruptParser::MAX_INTERRUPT_HEADER + 1));
  }
  return interruptColumns_;
}

const InterruptReadings *ProcSource::interrupts() {
  bool oldFormat = oldInterrupts();
  return take(interrupts_, INTFILE, [&](std::string_view text, InterruptReadings &r) {
    int columns = oldFormat ? OLD_COLUMNS : interruptColumns(text);
    interruptParser_.parse(text, oldFormat, columns > 0 ? columns : 1, r);
  });
}

const InterruptTotals *ProcSource::interruptTotals() {
  return cached(interruptTotals_, [this](InterruptTotals &r) { return takeTotals(r); });
}

// Old kernels' tables are left as they are read.
bool ProcSource::takeTotals(InterruptTotals &totals) {
  using namespace std::chrono;
  long long now = duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
  bool checking = summed_.checkDue(now);
  if ((!summed_.trusted() && !checking) || oldInterrupts())
    return false;
  std::string_view stat, table;
  if (!snapshot_.read(STATFILE, stat) || !summed_.takeStat(stat)) {
    if (!summed_.known())
      summed_.refuse();
    return false;
  }
  if (checking || summed_.wantsTable(now)) {
    if (checking) {
      const InterruptReadings *whole = interrupts();
      if (!whole)
        return false;
      // The line again, read afresh after the table (the snapshot would
      // give the tick's text).
      ReadBuffer again;
      size_t length = 0;
      if (Snapshot::readFile(STATFILE, again, length))
        summed_.takeStatAfter(std::string_view(again.data(), length));
      summed_.check(*whole, now);
      if (!summed_.trusted())
        return false;
    } else if (snapshot_.read(INTFILE, table)) {
      summed_.relist(table, false, now);
    } else {
      return false;
    }
  }
  summed_.fill(totals);
  return true;
}

// The kernel release names the table; a file of chains that cannot be
// opened holds none.
void ProcSource::chooseNetwork() {
  struct utsname host;
  if (uname(&host) != 0)
    host.release[0] = '\0';
  std::string_view chains;
  bool haveChains = !isOldStyleRelease(host.release) && snapshot_.read(NETCHAINSFILE, chains);
  NetSource choice = chooseNetSource(host.release, haveChains ? &chains : nullptr);
  netFile_ = choice.path;
  netChains_ = choice.useChains;
  netNewStyle_ = choice.newStyle;
}

// The old table counts bytes by address: the host's interfaces are asked
// for at every reading, and without them there is no reading.
const NetworkReadings *ProcSource::network() {
  if (!netFile_)
    chooseNetwork();
  return cached(network_, [this](NetworkReadings &value) {
    std::string_view text;
    if (!snapshot_.read(netFile_, text))
      return false;
    if (netNewStyle_ && !netChains_) {
      const NetDevReadings *each = interfaces();
      if (each)
        value = netTotals(*each);
      return each != nullptr;
    }
    if (netNewStyle_) {
      value = parseChains(text);
      return true;
    }
    std::vector<uint32_t> addresses;
    if (netSocket_ < 0)
      netSocket_ = socket(AF_INET, SOCK_DGRAM, 0);
    bool available = interfaceAddresses(netSocket_, &addresses);
    value = parseIpAcct(text, addresses);
    return available;
  });
}
// The power supply class is only looked at on kernels without APM.
const BatteryReadings *ProcSource::battery() {
  return cached(battery_, [this](BatteryReadings &r) {
    std::string_view text;
    r.haveApm = snapshot_.read(APMFILE, text);
    r.apmReadable = r.haveApm && parseApmCharge(text, r.apmCharge);
    r.supplies.clear();
    if (!r.haveApm) {
      r.supplies = readPowerSupplies(sys_);
    }
    return true;
  });
}
const WirelessReadings *ProcSource::wireless() {
  return take(wireless_, WIRELESSFILE, [](std::string_view text, WirelessReadings &r) {
    parseWireless(text, r);
  });
}
// A file that cannot be opened leaves its resource unreadable.
const PressureReadings *ProcSource::pressure() {
  return cached(pressure_, [this](PressureReadings &r) {
    PressureReadings::Resource *resources[] = {&r.cpu, &r.memory, &r.io};
    const char *const names[] = {"/cpu", "/memory", "/io"};
    std::string text;
    for (int i = 0; i < 3; i++)
      *resources[i] = readKernelFile(snapshot_, paths_.pressure + names[i], text)
                          ? parsePressure(text)
                          : PressureReadings::Resource();
    return true;
  });
}

// ---- the newer readings, below /sys --------------------------------------------

const FrequencyReadings *ProcSource::frequencies() {
  return overFound(processorList_, listProcessors, frequencies_,
                   [this](const std::vector<unsigned> &processors, FrequencyReadings &r) {
                     r = readFrequencies(sys_, processors);
                   });
}

const std::vector<GpuReading> *ProcSource::gpus() {
  return overFound(gpuCards_, listGpus, gpus_,
                   [this](const std::vector<std::string> &cards, std::vector<GpuReading> &r) {
                     r.clear();
                     for (const std::string &card : cards)
                       r.push_back(readGpu(sys_, card));
                   });
}

const PowerReadings *ProcSource::power() {
  return overFound(raplZones_, listRaplPackages, power_,
                   [this](const std::vector<std::string> &zones, PowerReadings &r) {
                     r.batteries = readBatteryDraw(sys_);
                     r.packages.clear();
                     for (const std::string &zone : zones)
                       r.packages.push_back(readRaplZone(sys_, zone));
                   });
}

const std::vector<FanReading> *ProcSource::fans() {
  return overFound(fanSensors_, listFans, fans_,
                   [this](const std::vector<FanSensor> &sensors, std::vector<FanReading> &r) {
                     r.clear();
                     for (const FanSensor &fan : sensors) {
                       r.push_back(readFan(sys_, fan));
                       r.back().label = fan.label;
                     }
                   });
}

const DiskStatsReadings *ProcSource::diskStats() {
  return take(diskStats_, DISKSTATSFILE, [](std::string_view text, DiskStatsReadings &r) {
    parseDiskStats(text, r);
  });
}

// Only /proc/net/dev names its interfaces; the older tables give none.
const NetDevReadings *ProcSource::interfaces() {
  if (!netFile_)
    chooseNetwork();
  if (!netNewStyle_ || netChains_)
    return nullptr;
  return take(interfaces_, netFile_, [](std::string_view text, NetDevReadings &r) {
    parseNetDevInterfaces(text, r);
  });
}

// When the call fails there is no reading.
const SwapReadings *ProcSource::swap() {
  return cached(swap_, [](SwapReadings &r) {
    struct sysinfo info = {};
    if (sysinfo(&info) != 0)
      return false;
    r = swapFromSysinfo(info.totalswap, info.freeswap, info.mem_unit);
    return true;
  });
}

const RaidReadings *ProcSource::raid() {
  return take(raid_, paths_.raid.c_str(),
              [](std::string_view text, RaidReadings &r) { r = parseMdstat(text); });
}

// ---- temperatures ---------------------------------------------------------

std::string ProcSource::sysRoot() const {
  static const std::string CLASS = "/class";
  const std::string &c = paths_.sysClass;
  if (c.size() >= CLASS.size() && c.compare(c.size() - CLASS.size(), CLASS.size(), CLASS) == 0)
    return c.substr(0, c.size() - CLASS.size());
  return c;
}

// Where the old sensor tree is, its message stays as it always was; on a
// kernel without it, the message names the sysfs file the sensor would be
// read from, or the class it was looked for in.
std::string ProcSource::missingTemperature(const std::string &name) {
  if (DIR *old = opendir(paths_.sensors.c_str())) {
    closedir(old);
    return paths_.sensors + "/*/" + name;
  }
  std::string::size_type slash = name.find('/');
  if (slash == std::string::npos)
    return paths_.sysClass + "/hwmon/*/" + name + "_input";
  std::string chip = name.substr(0, slash), sensor = name.substr(slash + 1);
  if (chip == "zone")
    return paths_.sysClass + "/thermal/*/" + name;
  SysfsTree tree(sysRoot(), snapshot_);
  for (const HwmonChip &c : listHwmonChips(tree))
    if (c.fullName == chip || c.prefix == chip)
      return tree.root() + c.dir + "/" + sensor + "_input";
  return paths_.sysClass + "/hwmon/*/" + name;
}

// The old sensor tree first, then the hwmon chips by the names the sensors
// command gives them, then the short names of hwmon and the thermal zones.
ProcSource::TemperatureFiles &ProcSource::temperatureFiles(const std::string &name) {
  auto at = temperatures_.find(name);
  if (at != temperatures_.end())
    return at->second;
  TemperatureFiles &f = temperatures_[name];
  findTemperature(name, f);
  f.origin = f.found ? f.input : missingTemperature(name);
  return f;
}

void ProcSource::findTemperature(const std::string &name, TemperatureFiles &f) {
  std::string path;
  HwmonTemperature hwmon;
  SysfsSensor sysfs;
  SysfsTree tree(sysRoot(), snapshot_);
  if (findSensorTreeFile(paths_.sensors, name, path)) {
    f.found = f.sensorTree = true;
    f.input = path;
  } else if (name.compare(0, 5, "zone/") != 0 && findHwmonTemperature(tree, name, hwmon)) {
    f.found = true;
    f.input = tree.root() + hwmon.input;
    f.max = hwmon.max.empty() ? "" : tree.root() + hwmon.max;
    f.crit = hwmon.crit.empty() ? "" : tree.root() + hwmon.crit;
    f.label = hwmon.label;
  } else if (findSysfsSensor(paths_.sysClass, name, sysfs, snapshot_)) {
    f.found = true;
    f.input = sysfs.input;
    f.max = sysfs.max;
    f.crit = sysfs.crit;
    f.label = sysfs.label;
  }
}

bool ProcSource::hasTemperature(const std::string &name) {
  return temperatureFiles(name).found;
}

std::string ProcSource::temperatureOrigin(const std::string &name) {
  return temperatureFiles(name).origin;
}

// A limit that cannot be read is no limit.
const TemperatureReading *ProcSource::temperature(const std::string &name) {
  TemperatureFiles &f = temperatureFiles(name);
  if (!f.found)
    return nullptr;
  return cached(f.reading, [&](TemperatureReading &r) {
    std::string_view text;
    // Gone: a chip that comes back may do so under a new number, and is
    // looked for by its name again.  Until it is found the files stay
    // those it was last read from.
    if (!snapshot_.read(f.input.c_str(), text)) {
      TemperatureFiles again;
      findTemperature(name, again);
      if (!again.found || again.input == f.input)
        return false;
      f.sensorTree = again.sensorTree;
      f.input = again.input;
      f.max = again.max;
      f.crit = again.crit;
      f.label = again.label;
      f.origin = f.input;
      if (!snapshot_.read(f.input.c_str(), text))
        return false;
    }
    if (f.sensorTree) {
      r = parseSensorTree(text);
      return true;
    }
    r = TemperatureReading();
    r.label = f.label;
    r.readable = readMillidegrees(std::string(text), r.degrees);
    r.haveMax = !f.max.empty() && snapshot_.read(f.max.c_str(), text) &&
                readMillidegrees(std::string(text), r.max);
    r.haveCrit = !f.crit.empty() && snapshot_.read(f.crit.c_str(), text) &&
                 readMillidegrees(std::string(text), r.crit);
    return true;
  });
}

// Several rows of groups ask in one tick: the tree is read once.
const CgroupReadings *ProcSource::cgroups(const CgroupRequest &request) {
  if (!(request == cgroupRequest_))
    cgroups_.generation = 0;
  cgroupRequest_ = request;
  return cached(cgroups_, [&](CgroupReadings &value) {
    cgroupTree_.read(request, value);
    return true;
  });
}

bool ProcSource::cgroupMemory(const CgroupRequest &request, const std::string &path,
                              CgroupMemory &memory) {
  return cgroupTree_.memory(request, path, memory);
}

// ---- serial ports -----------------------------------------------------------

// The UART's registers above its base: line status, modem status.
static const unsigned short LSR_OFFSET = 5;
static const unsigned short MSR_OFFSET = 6;

// The driver and the ports need root, which the program holds only while
// it makes its meters.
SerialPortBase ProcSource::serialPortBase(const char *deviceFile) {
  SerialPortBase found;
  regainPrivileges();
  PortAccess::BaseResult result = ports().portBase(deviceFile, &found.base);
  dropPrivileges();
  found.result = result == PortAccess::BASE_OK          ? SerialPortBase::FOUND
                 : result == PortAccess::BASE_NO_DEVICE ? SerialPortBase::NO_DEVICE
                                                        : SerialPortBase::NOT_SERIAL;
  return found;
}

bool ProcSource::openSerialPort(unsigned short base, int *refusal) {
  regainPrivileges();
  bool granted = ports().request(base + LSR_OFFSET) && ports().request(base + MSR_OFFSET);
  dropPrivileges();
  *refusal = granted ? 0 : ports().refusal();
  if (granted)
    openedPorts_.insert(base);
  return granted;
}

// Reading a port without access would kill the process: a port not opened
// gives nothing.
const SerialPortReading *ProcSource::serialPort(unsigned short base) {
  if (!openedPorts_.count(base))
    return nullptr;
  serialReading_.lineStatus = ports().read(base + LSR_OFFSET);
  serialReading_.modemStatus = ports().read(base + MSR_OFFSET);
  return &serialReading_;
}
