#ifndef VORKELL_SOURCE_READINGS_H
#define VORKELL_SOURCE_READINGS_H

// What a source hands the meters: plain values, one struct per kind of
// reading, with no trace of where they came from.  A source over /proc
// fills them from the kernel's files, another from a remote machine's
// metrics; the meters draw them and compute their rates over the source's
// clock.  Counters are cumulative as the kernel keeps them; a meter takes
// differences between two ticks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// ---- processors ------------------------------------------------------------

// One processor line ("cpu", "cpu0", ...) in clock ticks: user, nice,
// system, idle, iowait, irq, softirq, steal, guest, guest_nice.
struct ProcessorTimes {
  static const int MAX_COUNTERS = 10;
  std::string name;              // "" for a line without a blank
  double counters[MAX_COUNTERS] = {}; // those past columns are 0
  int columns = 0;               // counters read, 0 when the first four are not
  int index = 0;                 // the line's number in the text, from 0
  bool whole = false;            // it ended with a newline
  bool readable() const { return columns >= 4; }
};

struct ProcessorReadings {
  // The processor lines in their order, the summed "cpu" line first when
  // there is one.  A processor that is offline has no line.
  std::vector<ProcessorTimes> lines;
  // Other processor lines found later in the text, away from the top.
  std::vector<ProcessorTimes> elsewhere;
  // The first line of the text whatever its name (unreadable when empty).
  ProcessorTimes first;

  // The names of the per-processor lines (the summed one left out), one
  // meter each, in their order.
  std::vector<std::string> processorNames;

  // The line called name: the top one, else a whole one elsewhere; null
  // when none.  hint is its index in lines last time, tried first and
  // updated.
  const ProcessorTimes *find(std::string_view name, int &hint) const;
  // The number of the first whole line called name, or -1.
  int lineNumber(std::string_view name) const;
};

// ---- memory, paging, disk -------------------------------------------------

// One value of meminfo (or the old memstat) by its key, in bytes.
struct MemoryValue {
  std::string key; // "MemTotal", "Cached", "SwapFree", ...
  double bytes = 0;
};

struct MemoryReadings {
  std::vector<MemoryValue> values; // in the order the source gave them
  // The value of key, or null.
  const double *find(std::string_view key) const;
};

// Block I/O in kilobytes (pgpgin, pgpgout) and swapping in pages (pswpin,
// pswpout), as counters.
struct PagingReadings {
  bool havePageIn = false, havePageOut = false;
  bool haveSwapIn = false, haveSwapOut = false;
  uint64_t pageIn = 0, pageOut = 0;
  uint64_t swapIn = 0, swapOut = 0;
  // The block I/O in bytes, where the source counts it so (a remote host):
  // a rate over them keeps the fraction of a kilobyte.
  bool haveBytes = false;
  double readBytes = 0, writtenBytes = 0;
};

// ---- load, kernel ----------------------------------------------------------

struct LoadReadings {
  float load1 = 0, load5 = 0, load15 = 0;
  bool readable = false; // the one-minute figure was there
};

struct KernelVersion {
  std::string release; // "6.1.0-13-amd64", "" when unknown
  float number = 0;    // the major and minor as a number: 2.4, 6.1; 0 unknown
};

// ---- interrupts -------------------------------------------------------------

// Interrupt counts by IRQ number and processor column.
struct InterruptReadings {
  static const int MAX_IRQ = 65535; // larger numbers are taken for garbage

  // One numbered line: its IRQ number and the counts that stood at the
  // start of its columns, up to the first one that is not a number.
  struct Row {
    int irq;
    int columns;  // counts read, at most width
    size_t first; // index of the first of them in counts
  };
  std::vector<Row> rows; // in the order of the text
  std::vector<uint64_t> counts; // width slots per row
  int width = 0;                // processor columns kept
  int highest = -1;             // the highest IRQ listed, -1 when none

  // A number for each column that changes whenever that column's counts or
  // the rows themselves change, and one for the reading as a whole: while a
  // column's number stays, so does everything the reading holds for it.  A
  // source that cannot tell what changed gives new numbers every time.
  std::vector<unsigned long> columnSerials;
  unsigned long serial = 0;

  // The count of column in row, when the line held one there.
  bool count(const Row &row, int column, uint64_t &value) const {
    if (column < 0 || column >= row.columns)
      return false;
    value = counts[row.first + (size_t)column];
    return true;
  }
  unsigned long columnSerial(int column) const {
    // A column the reading does not hold is never known to stand still.
    if (column < 0 || (size_t)column >= columnSerials.size())
      return serial;
    return columnSerials[(size_t)column];
  }
};

// Each IRQ's count over all processors together, for the lines the
// interrupt table lists, in its order: what a row of every processor needs,
// without the table's columns.  The counts are the 32 bits the kernel
// prints; only their changes matter.
struct InterruptTotals {
  struct Row {
    int irq;
    uint64_t total;
  };
  std::vector<Row> rows;
  int highest = -1; // the highest IRQ listed, -1 when none
  // Changes whenever a total or the rows change, and only then.
  unsigned long serial = 0;
};

// ---- network -----------------------------------------------------------------

struct NetworkReadings {
  // Bytes received and sent over every interface, kept as 32-bit counters
  // wrap (the old accounting tables are 32-bit).
  uint32_t in = 0, out = 0;
  // The old IP accounting table is reset rather than wrapped: a drop there
  // counts as no traffic.
  bool resets = false;
};

// ---- batteries and temperatures -------------------------------------------

// One entry of the power supply class.  Every attribute is optional.
struct SupplyReading {
  std::string name;         // "BAT0"
  std::string origin;       // where it is read from, as a message names it
  bool battery = false;     // type is Battery
  bool present = true;      // no present attribute counts as present
  bool deviceScope = false; // a peripheral's own battery (a mouse's)
  bool charging = false;
  bool haveEnergyNow = false, haveEnergyFull = false;
  bool haveChargeNow = false, haveChargeFull = false;
  bool haveCapacity = false;
  double energyNow = 0, energyFull = 0; // µWh
  double chargeNow = 0, chargeFull = 0; // µAh
  double capacity = 0;                  // percent
  bool havePower = false;               // power_now, else current and voltage
  double watts = 0;
  // A file of the entry that could not be read for a reason other than its
  // absence (permission, a loop of links, an I/O error), "" when none.
  std::string unreadable;
  bool haveEnergy() const { return haveEnergyNow && haveEnergyFull; }
  bool haveCharge() const { return haveChargeNow && haveChargeFull; }
};

struct BatteryReadings {
  // The APM report, where there is one.
  bool haveApm = false;
  bool apmReadable = false;
  float apmCharge = 0; // percent
  // The power supply class, where there is no APM report.
  std::vector<SupplyReading> supplies;
};

// Whether an entry is one of the machine's batteries: of type Battery,
// present, and not a peripheral's own (scope Device).
bool countsAsBattery(const SupplyReading &s);

// The charge of all batteries together.
struct BatteryState {
  int batteries = 0;     // entries that count as the machine's batteries
  bool known = false;    // percent could be worked out
  float percent = 0;     // 0 to 100
  bool charging = false; // any of them is charging
  std::string first;     // the first one's origin, "" with none
};

// The sum over the batteries among supplies: energy now over energy full
// when every battery gives both, else the same with charge, else the mean of
// each battery's own percentage (its pair, else its capacity); never energy
// against charge.
BatteryState combineBatteries(const std::vector<SupplyReading> &supplies);
// The first entry that could not be read and so may be a battery: its
// file, "" when none.
std::string brokenSupply(const std::vector<SupplyReading> &supplies);

// One temperature in degrees Celsius, with its limits where it has them.
struct TemperatureReading {
  bool readable = false; // a sensor switched off reads as nothing
  float degrees = 0;
  bool haveMax = false, haveCrit = false;
  float max = 0, crit = 0;
  std::string label; // the driver's own name for it, "" when none
  // Read from the old sensor tree, whose file holds the high limit, a
  // second limit and the temperature: max is that high limit (haveMax when
  // it could be read), and readable means all three could.
  bool sensorTree = false;
};

// ---- RAID ---------------------------------------------------------------------

// One array: the mainline driver's view, or the old md driver's keys.
struct RaidArray {
  std::string name; // "md0"
  int disks = 0;    // slots, the first number of [n/m]
  std::string map;  // '+' for each working slot, '-' for a missing one
  float done = 100; // progress of a resync, recovery, check or reshape
  // The old driver's md_working_disk_map and md_resync_status, as written.
  std::string workingMap, resyncStatus;

  // Whether the mainline driver lists the array, and which of the old
  // driver's keys the reading held for it (the old md_disk_count in
  // diskCount): a key that is missing leaves the meter's last value.
  bool listed = false;
  bool haveDiskCount = false, haveWorkingMap = false, haveResyncStatus = false;
  int diskCount = 0;
};

struct RaidReadings {
  bool mainline = true; // false: the old driver's key/value form
  std::vector<RaidArray> arrays;
  // The array called name, or null.
  const RaidArray *find(std::string_view name) const;
};

// ---- swap ------------------------------------------------------------------

// The configured swap space and how much of it is free, in bytes.
struct SwapReadings {
  double total = 0, free = 0;
};

// The reading from sysinfo's counts, which come in units of memUnit bytes
// (0 from kernels that count in bytes).  Formed in double so that no width
// is lost.
SwapReadings swapFromSysinfo(unsigned long long totalswap, unsigned long long freeswap,
                             unsigned int memUnit);

// ---- wireless, pressure --------------------------------------------------------

struct WirelessReadings {
  struct Interface {
    std::string name; // as the source names it ("wlan0:" in /proc)
    int quality = 0;  // the link quality, as the driver scales it
  };
  std::vector<Interface> interfaces; // in the order the source gave them
};

// Pressure stall information for one resource: the share of time some
// (or all, "full") tasks waited, as ten-second averages in percent and as
// totals in microseconds.
struct PressureLine {
  bool have = false;
  float avg10 = 0;
  double total = 0;
};
struct PressureReadings {
  struct Resource {
    bool readable = false;
    PressureLine some, full;
  };
  Resource cpu, memory, io;
};

// ---- processor clocks, graphics cards, power, fans, interfaces ---------------
// Filled from cpufreq, the drm class, the power supply class with the
// powercap RAPL zones, hwmon and /proc/net/dev here; a remote source fills
// them from the exporter's node_cpu_scaling_frequency_hertz,
// node_drm_gpu_busy_percent and node_drm_memory_vram_*,
// node_power_supply_power_watt and node_rapl_package_joules_total,
// node_hwmon_fan_rpm and the device labels of the network counters.

struct ProcessorFrequency {
  unsigned processor = 0;     // N of cpuN
  bool haveFrequency = false; // both files read as numbers
  double currentKHz = 0;
  double maxKHz = 0;
};

struct FrequencyReadings {
  std::vector<ProcessorFrequency> processors; // in processor order
  // Whether any processor has a frequency: without, the meter is left out.
  bool any() const;
};

struct GpuReading {
  std::string card;  // "card0"
  bool present = true; // false: the card has gone (unplugged, its driver unloaded)
  bool awake = true; // false: asleep, shown idle, nothing read
  bool haveBusy = false;
  double busyPercent = 0;
  bool haveVram = false;              // both memory files read, total above 0
  double vramUsed = 0, vramTotal = 0; // bytes
};

struct BatteryDraw {
  std::string name; // "BAT0"
  bool charging = false;
  bool havePower = false;
  double watts = 0;
};

// A package's energy counter in µJ, starting again from 0 past
// maxEnergyRangeUj (0: a counter that does not wrap).
struct RaplZone {
  std::string zone;      // "intel-rapl:0"
  std::string name;      // its name file, "package-0"
  bool readable = false; // energy_uj and max_energy_range_uj read
  uint64_t energyUj = 0;
  uint64_t maxEnergyRangeUj = 0;
};

struct PowerReadings {
  std::vector<BatteryDraw> batteries;
  std::vector<RaplZone> packages; // the zones that could be read at start
};

struct FanReading {
  std::string label;     // the chip's label for it, "" when none
  bool readable = false; // a fan switched off reads as nothing
  double rpm = 0;
  bool haveMax = false; // fanN_max read, above 0
  double maxRpm = 0;
};

struct NetInterfaceCounters {
  std::string name;      // without its colon
  uint64_t received = 0; // bytes
  uint64_t sent = 0;     // bytes
};

// /proc/diskstats device by device: sectors of 512 bytes since boot.
struct DiskDeviceCounters {
  std::string name;
  uint64_t sectorsRead = 0;
  uint64_t sectorsWritten = 0;
};

struct DiskStatsReadings {
  std::vector<DiskDeviceCounters> devices; // in the file's order
};

struct NetDevReadings {
  std::vector<NetInterfaceCounters> interfaces; // in the file's order
};

// ---- control groups ------------------------------------------------------------

// What kind of work a group of the cgroup v2 tree holds, by its name: a
// desktop app's scope, a system or user service, a container, or anything
// else.
enum class CgroupKind { App, Service, Container, Other };

// The kinds a request takes, as bits.  AllLeaves takes every group without
// groups below it, whatever its kind.
enum CgroupKindBits : unsigned {
  CGROUP_APPS = 1,
  CGROUP_SERVICES = 2,
  CGROUP_CONTAINERS = 4,
  CGROUP_ALL_LEAVES = 8,
};

// A group's cpu.stat: times in microseconds, periods counted.  The
// throttling counters are there only where the cpu controller is enabled.
struct CgroupCpu {
  bool haveUsage = false, haveUser = false, haveSystem = false;
  bool haveThrottled = false; // nr_throttled
  uint64_t usageUsec = 0, userUsec = 0, systemUsec = 0;
  uint64_t nrPeriods = 0, nrThrottled = 0, throttledUsec = 0;
};

// A group's memory.current in bytes and the OOM kills of memory.events;
// either is missing where the memory controller is not enabled.
struct CgroupMemory {
  bool haveCurrent = false, haveOomKills = false;
  double current = 0;
  uint64_t oomKills = 0;
};

struct CgroupGroup {
  std::string path;  // the directory below the tree's root: "/system.slice/cron.service"
  std::string title; // the name a user knows it by: "cron"
  CgroupKind kind = CgroupKind::Other;
  CgroupCpu cpu;
  CgroupMemory memory; // read only when the request asks for every group's
};

// What a meter asks of a tree of groups.
struct CgroupRequest {
  std::string root = "/sys/fs/cgroup";
  unsigned kinds = CGROUP_APPS | CGROUP_SERVICES | CGROUP_CONTAINERS;
  bool memory = false; // every group's memory too, not only on request
  bool operator==(const CgroupRequest &o) const {
    return root == o.root && kinds == o.kinds && memory == o.memory;
  }
};

struct CgroupReadings {
  // Why the tree cannot be read at all, as a message names it ("" when it
  // can): no cgroup v2 there, or no permission.
  std::string unusable;
  // The groups of the kinds asked for whose cpu.stat could be read, in the
  // order of the walk (names in natural order, depth first).
  std::vector<CgroupGroup> groups;
  bool cut = false; // the tree holds more groups than are read
};

// ---- serial ports ------------------------------------------------------------

// Where the UART behind a serial device lies, as its driver says.
struct SerialPortBase {
  enum Result { FOUND, NO_DEVICE, NOT_SERIAL } result = NO_DEVICE;
  unsigned short base = 0; // its I/O base; 0 is no base a UART has
};

// The status registers of one UART.
struct SerialPortReading {
  unsigned char lineStatus = 0;  // LSR
  unsigned char modemStatus = 0; // MSR
};

#endif
