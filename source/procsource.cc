#include "source/procsource.h"

#include "source/kernelpaths.h"
#include "source/loadavg.h"
#include "source/meminfo.h"
#include "source/network.h"
#include "source/powersupply.h"
#include "source/pressure.h"
#include "source/procstat.h"
#include "source/version.h"
#include "source/vmstat.h"
#include "source/wireless.h"

#include <sys/socket.h>
#include <sys/sysinfo.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <unistd.h>

ProcSource::ProcSource(Snapshot &snapshot) : snapshot_(snapshot) {}

ProcSource::ProcSource(const Paths &paths, Snapshot &snapshot)
    : paths_(paths), snapshot_(snapshot) {}

ProcSource::~ProcSource() {
  // Only network() opens the socket, and only for the old accounting table; -1 means there is
  // nothing to close.
  if (netSocket_ >= 0)
    close(netSocket_);
}

double ProcSource::now() {
  if (!fresh(now_)) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    // Seconds with a fraction: tv_sec 100 and tv_usec 250000 give 100.25.
    now_.value = (double)tv.tv_sec + (double)tv.tv_usec / 1e6;
    now_.generation = snapshot_.generation();
  }
  return now_.value;
}

// The RAID and sensor meters still find and read their files themselves.
bool ProcSource::offers(Reading kind) const {
  return kind != Reading::Raid && kind != Reading::Temperature;
}

std::string ProcSource::origin(Reading kind) const {
  switch (kind) {
  case Reading::Pressure: return paths_.pressure;
  case Reading::Raid: return paths_.raid;
  case Reading::Network: return netFile_ ? netFile_ : NETDEVFILE;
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
  case Reading::Swap: return "sysinfo";
  case Reading::Disk: return STATFILE;
  case Reading::SerialPorts: return "/dev/ttyS0";
  }
  return "";
}

// Only compares: the memo is left as it was, so a caller that gets false must set generation
// itself after filling it, or each request in the tick would read again.
template <class T> bool ProcSource::fresh(Memo<T> &memo) {
  if (snapshot_.inTick() && memo.generation == snapshot_.generation())
    return true;
  return false;
}

template <class T, class Parse>
const T *ProcSource::take(Memo<T> &memo, const char *path, Parse parse) {
  if (!fresh(memo)) {
    std::string_view text;
    // On a failed read value keeps what an earlier tick left, hidden by available. On a good read
    // parse is handed that same old value, so it must overwrite or clear whatever should not carry
    // over.
    memo.available = snapshot_.read(path, text);
    if (memo.available)
      parse(text, memo.value);
    // Stamped after a failure too, so a file that cannot be opened is tried once per tick, not
    // once per caller.
    memo.generation = snapshot_.generation();
  }
  return memo.available ? &memo.value : nullptr;
}

const ProcessorReadings *ProcSource::processors() {
  // Filled in place, so the vectors and strings of the last tick are used again instead of being
  // allocated anew.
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
  // The parser is the one memory() uses, but the memo is separate, so the two files do not
  // overwrite each other within a tick.
  return take(memoryStat_, MEMSTATFILE, [](std::string_view text, MemoryReadings &r) {
    parseMeminfo(text, r);
  });
}
// /proc/stat is only read on kernels without /proc/vmstat.
const PagingReadings *ProcSource::paging() {
  Memo<PagingReadings> &m = paging_;
  if (!fresh(m)) {
    std::string_view text;
    // Holds until both files have failed. Either parser's result replaces the whole struct, so no
    // counter of an earlier tick is left in it.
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
    // A kernel numbered 2.4 gives the new format; 2.0 gives the old one, and so does a version
    // that cannot be read.
    interruptFormat_ = kernel && kernel->number > 2.0f ? 0 : 1;
  }
  bool oldFormat = interruptFormat_ == 1;
  return take(interrupts_, INTFILE, [&](std::string_view text, InterruptReadings &r) {
    // In the new format the width comes from the text's header; a result of 0 or less becomes 1,
    // so the parser is given at least one column.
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
  // The && keeps the chains file from being read for an old-style release. Skipped or not opened,
  // it reaches chooseNetSource as null.
  bool haveChains = !isOldStyleRelease(host.release) && snapshot_.read(NETCHAINSFILE, chains);
  NetSource choice = chooseNetSource(host.release, haveChains ? &chains : nullptr);
  // A path that is not null also marks the choice as made: network() and interfaces() test it
  // before calling here.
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
    if (m.available && netNewStyle_) {
      m.value = netChains_ ? parseChains(text) : parseNetDev(text);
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
const TemperatureReading *ProcSource::temperature(const std::string &) { return nullptr; }
const RaidReadings *ProcSource::raid() { return nullptr; }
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
