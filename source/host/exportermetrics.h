#ifndef VORKELL_EXPORTERMETRICS_H
#define VORKELL_EXPORTERMETRICS_H

// The node exporter's metrics turned into the readings the meters draw:
// every translation from a metric to a struct is here.  First the figures
// gathered from the metrics (sums over devices, processor times by
// processor, interrupt counts by line), then the readings made of them.
// A value that is not a finite number at least 0 (a host may send
// anything) counts as absent, so a figure is never NaN, infinite or
// negative.

#include "source/host/exposition.h"
#include "source/readings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vk {

// node_time_seconds: the host's own clock, for rates.
bool hostClock(const Exposition &e, double &seconds);

// The first sample of name, when its value can be used.
bool exporterValue(const Exposition &e, const char *name, double &value);

// node_cpu_seconds_total by processor, in seconds, in the columns of
// /proc/stat: user, nice, system, idle, iowait, irq, softirq, steal,
// guest, guest_nice (the last two from node_cpu_guest_seconds_total).
struct ProcessorSeconds {
  static const int MODES = 10;
  int cpu = 0; // the "cpu" label
  double seconds[MODES] = {};
  bool haveIdle = false;
};
// In the order of the processor numbers; at most MAX_PROCESSORS of them.
std::vector<ProcessorSeconds> processorSeconds(const Exposition &e);
const int MAX_PROCESSORS = 8192;

// node_memory_KEY_bytes as (KEY, bytes), in the order of the names.
struct ExporterMemoryValue {
  std::string key;
  double bytes = 0;
};
std::vector<ExporterMemoryValue> memoryValues(const Exposition &e);

// A counter summed over its "device" label.  Network: every device but lo.
// Disks: whole disks only, a partition listed beside its disk (sda1 beside
// sda, nvme0n1p1 beside nvme0n1) being counted in it already.  False when
// no device had a usable value.
bool sumOverNetworkDevices(const Exposition &e, const char *name, double &sum);
bool sumOverDisks(const Exposition &e, const char *name, double &sum);
// Whether part names a partition of disk: disk followed by a number, or
// by "p" and a number where disk ends in a digit.
bool isPartitionOf(const std::string &disk, const std::string &part);

// node_interrupts_total of the numbered lines (type "0", "1", ...) by
// processor; lines named CAL, NMI, ... are left out, as the meter shows
// numbered ones only.
struct ExporterInterruptRow {
  int irq = 0;
  std::vector<uint64_t> counts; // by processor number
};
struct ExporterInterrupts {
  std::vector<ExporterInterruptRow> rows; // by IRQ number
  int processors = 0;                     // the highest cpu label + 1
};
ExporterInterrupts interruptCounts(const Exposition &e);
const int MAX_EXPORTER_IRQ = 65535;

// node_pressure_*: the totals of seconds some tasks waited ("some") and all
// stalled ("full"), for cpu, memory and io.  A rate between two fetches
// over the time between them is the share of time stalled.
struct PressureTotals {
  struct Resource {
    bool haveWaiting = false, haveStalled = false;
    double waiting = 0, stalled = 0;
  };
  Resource cpu, memory, io;
};
PressureTotals pressureTotals(const Exposition &e);

// ---- the readings ------------------------------------------------------------
// Each take function fills its reading from one fetch and says whether the
// fetch held it; one that did not leaves the reading as it was, so that a
// metric missing from one answer costs only that answer's figures.

// The counters a rate is taken of, as the host sent them: the source
// carries them on past a restart of the host before they become readings.
struct HostCounters {
  ProcessorReadings processors; // in clock ticks, the summed line first
  bool haveProcessors = false;
  double swapIn = 0, swapOut = 0, diskRead = 0, diskWrite = 0, netIn = 0, netOut = 0;
  bool haveSwapIn = false, haveSwapOut = false, haveRead = false, haveWrite = false;
  bool haveNet = false;
  // Each network device's bytes in and out, lo among them.
  struct Device {
    std::string name;
    double in = 0, out = 0;
  };
  std::vector<Device> devices;
  // Each disk's bytes read (in) and written (out), partitions among them
  // where the exporter lists them.
  std::vector<Device> disks;
  // Each package's energy in joules, by its zone ("intel-rapl:0").
  std::vector<std::pair<std::string, double>> packages;

  // Every counter, by a name that stays from fetch to fetch.
  void eachCounter(const std::function<void(const std::string &, double &)> &visit);
};
HostCounters hostCounters(const Exposition &e);

bool takeProcessors(HostCounters &counters, ProcessorReadings &out); // moves them
bool takeMemory(const Exposition &e, MemoryReadings &out);
bool takeSwap(const Exposition &e, SwapReadings &out);
// Swapping in pages, as /proc/vmstat counts it.
bool takeSwapping(const HostCounters &counters, PagingReadings &out);
// Block I/O in kilobytes as /proc/vmstat counts it, and in bytes.
bool takeDiskBytes(const HostCounters &counters, PagingReadings &out);
// Each disk's bytes, in the sectors of 512 bytes /proc/diskstats counts.
void takeDiskStats(const HostCounters &counters, DiskStatsReadings &out);
bool takeLoad(const Exposition &e, LoadReadings &out);
// Always there: without node_uname_info the kernel is taken for a new one.
bool takeVersion(const Exposition &e, KernelVersion &out);
bool takeInterrupts(const Exposition &e, InterruptReadings &out);
bool takeNetwork(const HostCounters &counters, NetworkReadings &sum, NetDevReadings &each);
bool takeBattery(const Exposition &e, BatteryReadings &out);
// Temperatures by the names the sensor resources use: a sensor missing
// from this fetch, or not a number in it, keeps its last reading.  taken,
// when given, becomes the names this fetch held.
bool takeTemperatures(const Exposition &e,
                      std::unordered_map<std::string, TemperatureReading> &out,
                      std::unordered_set<std::string> *taken = nullptr);
bool takeRaid(const Exposition &e, RaidReadings &out);
bool takeWireless(const Exposition &e, WirelessReadings &out);
// The share of the time since each total was last taken that tasks
// waited; a line missing from this fetch keeps its last figures.
struct PressureHistory {
  double total[3][2] = {}; // seconds, by resource and line
  double clock[3][2] = {}; // when it was taken; 0: never
};
bool takePressure(const Exposition &e, double clock, PressureHistory &history,
                  PressureReadings &out);
bool takeFrequencies(const Exposition &e, FrequencyReadings &out);
bool takeGpus(const Exposition &e, std::vector<GpuReading> &out);
bool takePower(const Exposition &e, const HostCounters &counters, PowerReadings &out);
bool takeFans(const Exposition &e, std::vector<FanReading> &out);

// The batteries' draw in watts; a mains adapter draws nothing from them.
std::vector<BatteryDraw> batteryDraw(const Exposition &e);

} // namespace vk

#endif
