#include "source/kernel/procsource.h"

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

#include <dirent.h>
#include <sys/socket.h>
#include <sys/sysinfo.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <unistd.h>

ProcSource::ProcSource(Snapshot &snapshot)
    : snapshot_(snapshot), sys_(paths_.sys, &snapshot) {}

ProcSource::ProcSource(const Paths &paths, Snapshot &snapshot)
    : paths_(paths), snapshot_(snapshot), sys_(paths_.sys, &snapshot) {}

ProcSource::~ProcSource() {
  if (netSocket_ >= 0)
    close(netSocket_);
}

double ProcSource::now() {
  if (!fresh(now_)) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    now_.value = (double)tv.tv_sec + (double)tv.tv_usec / 1e6;
    now_.generation = snapshot_.generation();
  }
  return now_.value;
}

bool ProcSource::offers(Reading) const { return true; }

std::string ProcSource::origin(Reading kind) const {
  switch (kind) {
  case Reading::Pressure: return paths_.pressure;
  case Reading::Raid: return paths_.raid;
  case Reading::Network: return netFile_ ? netFile_ : NETDEVFILE;
  case Reading::Frequency: {
    // The first processor's file, as a machine without cpufreq reports it.
    unsigned first = processorList_.empty() ? 0 : processorList_.front();
    return paths_.sys + frequencyPath(first);
  }
  case Reading::Graphics: return paths_.sys + "/class/drm/card0/device/gpu_busy_percent";
  case Reading::Power: return paths_.sys + "/class/powercap";
  case Reading::Fans: return paths_.sys + "/class/hwmon";
  default: return procOrigin(kind);
  }
}

const char *procOrigin(Reading kind) {
  switch (kind) {
  case Reading::Processors: return STATFILE;
  case Reading::Memory: return MEMINFOFILE;
  case Reading::MemoryStat: return MEMSTATFILE;
  // Without /proc/vmstat the counters come from /proc/stat, and a message
  // names the last file tried.
  case Reading::Paging: return STATFILE;
  case Reading::Load: return LOADFILE;
  case Reading::Version: return VERSIONFILE;
  case Reading::Interrupts: return INTFILE;
  case Reading::Network: return NETDEVFILE;
  case Reading::Battery: return APMFILE;
  case Reading::Temperature: return SYSCLASSDIR;
  case Reading::Raid: return RAIDFILE;
  case Reading::Wireless: return WIRELESSFILE;
  case Reading::Pressure: return PRESSUREDIR;
  case Reading::Frequency: return "/sys/devices/system/cpu";
  case Reading::Graphics: return "/sys/class/drm";
  case Reading::Power: return "/sys/class/powercap";
  case Reading::Fans: return "/sys/class/hwmon";
  case Reading::Swap: return "sysinfo";
  case Reading::Disk: return STATFILE;
  case Reading::SerialPorts: return "/dev/ttyS0";
  }
  return "";
}

template <class T> bool ProcSource::fresh(Memo<T> &memo) {
  if (snapshot_.inTick() && memo.generation == snapshot_.generation())
    return true;
  return false;
}

template <class T, class Parse>
const T *ProcSource::take(Memo<T> &memo, const char *path, Parse parse) {
  if (!fresh(memo)) {
    std::string_view text;
    memo.available = snapshot_.read(path, text);
    if (memo.available)
      parse(text, memo.value);
    memo.generation = snapshot_.generation();
  }
  return memo.available ? &memo.value : nullptr;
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
  Memo<PagingReadings> &m = paging_;
  if (!fresh(m)) {
    std::string_view text;
    m.available = true;
    if (snapshot_.read(VMSTATFILE, text))
      m.value = parseVmstat(text);
    else if (snapshot_.read(STATFILE, text))
      m.value = parseStatPaging(text);
    else
      m.available = false;
    m.generation = snapshot_.generation();
  }
  return m.available ? &m.value : nullptr;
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
const InterruptReadings *ProcSource::interrupts() {
  if (interruptFormat_ < 0) {
    const KernelVersion *kernel = version();
    interruptFormat_ = kernel && kernel->number > 2.0f ? 0 : 1;
  }
  bool oldFormat = interruptFormat_ == 1;
  return take(interrupts_, INTFILE, [&](std::string_view text, InterruptReadings &r) {
    int columns = oldFormat ? OLD_COLUMNS : InterruptParser::headerColumns(text);
    interruptParser_.parse(text, oldFormat, columns > 0 ? columns : 1, r);
  });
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
  Memo<NetworkReadings> &m = network_;
  if (!fresh(m)) {
    std::string_view text;
    m.available = snapshot_.read(netFile_, text);
    if (m.available && netNewStyle_ && !netChains_) {
      const NetDevReadings *each = interfaces();
      m.available = each != nullptr;
      if (each)
        m.value = netTotals(*each);
    } else if (m.available && netNewStyle_) {
      m.value = parseChains(text);
    } else if (m.available) {
      std::vector<uint32_t> interfaces;
      if (netSocket_ < 0)
        netSocket_ = socket(AF_INET, SOCK_DGRAM, 0);
      m.available = interfaceAddresses(netSocket_, &interfaces);
      m.value = parseIpAcct(text, interfaces);
    }
    m.generation = snapshot_.generation();
  }
  return m.available ? &m.value : nullptr;
}
// The power supply class is only looked at on kernels without APM.
const BatteryReadings *ProcSource::battery() {
  Memo<BatteryReadings> &m = battery_;
  if (!fresh(m)) {
    std::string_view text;
    BatteryReadings &r = m.value;
    r.haveApm = snapshot_.read(APMFILE, text);
    r.apmReadable = r.haveApm && parseApmCharge(text, r.apmCharge);
    r.supplies.clear();
    if (!r.haveApm)
      r.supplies = readPowerSupplies(paths_.powerSupply);
    m.available = true;
    m.generation = snapshot_.generation();
  }
  return &m.value;
}
const WirelessReadings *ProcSource::wireless() {
  return take(wireless_, WIRELESSFILE, [](std::string_view text, WirelessReadings &r) {
    parseWireless(text, r);
  });
}
// A file that cannot be opened leaves its resource unreadable.
const PressureReadings *ProcSource::pressure() {
  Memo<PressureReadings> &m = pressure_;
  if (!fresh(m)) {
    PressureReadings::Resource *resources[] = {&m.value.cpu, &m.value.memory, &m.value.io};
    const char *const names[] = {"/cpu", "/memory", "/io"};
    std::string text;
    for (int i = 0; i < 3; i++)
      *resources[i] = readKernelFile(paths_.pressure + names[i], text)
                          ? parsePressure(text)
                          : PressureReadings::Resource();
    m.available = true;
    m.generation = snapshot_.generation();
  }
  return &m.value;
}

// ---- the newer readings, below /sys --------------------------------------------

const FrequencyReadings *ProcSource::frequencies() {
  if (!foundProcessors_) {
    processorList_ = listProcessors(sys_);
    foundProcessors_ = true;
  }
  Memo<FrequencyReadings> &m = frequencies_;
  if (!fresh(m)) {
    m.value = readFrequencies(sys_, processorList_);
    m.available = true;
    m.generation = snapshot_.generation();
  }
  return &m.value;
}

const std::vector<GpuReading> *ProcSource::gpus() {
  if (!foundGpus_) {
    gpuCards_ = listGpus(sys_);
    foundGpus_ = true;
  }
  Memo<std::vector<GpuReading>> &m = gpus_;
  if (!fresh(m)) {
    m.value.clear();
    for (const std::string &card : gpuCards_)
      m.value.push_back(readGpu(sys_, card));
    m.available = true;
    m.generation = snapshot_.generation();
  }
  return &m.value;
}

const PowerReadings *ProcSource::power() {
  if (!foundZones_) {
    raplZones_ = listRaplPackages(sys_);
    foundZones_ = true;
  }
  Memo<PowerReadings> &m = power_;
  if (!fresh(m)) {
    m.value.batteries = readBatteryDraw(sys_);
    m.value.packages.clear();
    for (const std::string &zone : raplZones_)
      m.value.packages.push_back(readRaplZone(sys_, zone));
    m.available = true;
    m.generation = snapshot_.generation();
  }
  return &m.value;
}

const std::vector<FanReading> *ProcSource::fans() {
  if (!foundFans_) {
    fanSensors_ = listFans(sys_);
    foundFans_ = true;
  }
  Memo<std::vector<FanReading>> &m = fans_;
  if (!fresh(m)) {
    m.value.clear();
    for (const FanSensor &fan : fanSensors_) {
      m.value.push_back(readFan(sys_, fan));
      m.value.back().label = fan.label;
    }
    m.available = true;
    m.generation = snapshot_.generation();
  }
  return &m.value;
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
  Memo<SwapReadings> &m = swap_;
  if (!fresh(m)) {
    struct sysinfo info = {};
    m.available = sysinfo(&info) == 0;
    if (m.available)
      m.value = swapFromSysinfo(info.totalswap, info.freeswap, info.mem_unit);
    m.generation = snapshot_.generation();
  }
  return m.available ? &m.value : nullptr;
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
  SysfsTree tree(sysRoot(), &snapshot_);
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
  std::string path;
  HwmonTemperature hwmon;
  SysfsSensor sysfs;
  SysfsTree tree(sysRoot(), &snapshot_);
  if (findSensorTreeFile(paths_.sensors, name, path)) {
    f.found = f.sensorTree = true;
    f.input = path;
  } else if (name.compare(0, 5, "zone/") != 0 && findHwmonTemperature(tree, name, hwmon)) {
    f.found = true;
    f.input = tree.root() + hwmon.input;
    f.max = hwmon.max.empty() ? "" : tree.root() + hwmon.max;
    f.crit = hwmon.crit.empty() ? "" : tree.root() + hwmon.crit;
    f.label = hwmon.label;
  } else if (findSysfsSensor(paths_.sysClass, name, sysfs)) {
    f.found = true;
    f.input = sysfs.input;
    f.max = sysfs.max;
    f.crit = sysfs.crit;
    f.label = sysfs.label;
  }
  f.origin = f.found ? f.input : missingTemperature(name);
  return f;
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
  Memo<TemperatureReading> &m = f.reading;
  if (!f.found)
    return nullptr;
  if (!fresh(m)) {
    std::string_view text;
    m.available = snapshot_.read(f.input.c_str(), text);
    m.generation = snapshot_.generation();
    if (!m.available)
      return nullptr;
    if (f.sensorTree) {
      m.value = parseSensorTree(text);
    } else {
      TemperatureReading &r = m.value;
      r = TemperatureReading();
      r.label = f.label;
      r.readable = readMillidegrees(std::string(text), r.degrees);
      r.haveMax = !f.max.empty() && snapshot_.read(f.max.c_str(), text) &&
                  readMillidegrees(std::string(text), r.max);
      r.haveCrit = !f.crit.empty() && snapshot_.read(f.crit.c_str(), text) &&
                   readMillidegrees(std::string(text), r.crit);
    }
  }
  return m.available ? &m.value : nullptr;
}
