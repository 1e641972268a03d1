#ifndef VORKELL_EXPORTERMETRICS_H
#define VORKELL_EXPORTERMETRICS_H

// The node exporter's metrics gathered into the figures the meters draw:
// sums over devices, processor times by processor, interrupt counts by
// line.  A value that is not a finite number at least 0 (a host may send
// anything) counts as absent, so a figure is never NaN, infinite or
// negative.

#include "source/host/exposition.h"

#include <cstdint>
#include <string>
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

} // namespace vk

#endif
