#ifndef VORKELL_CPUMETER_H
#define VORKELL_CPUMETER_H

#include "draw/fieldmetergraph.h"

#include <string>
#include <vector>

class Source;
struct ProcessorReadings;

// How one processor (or all of them summed) spent the time between two
// samples: user, niced user, kernel and idle ticks, or with allTimes also
// interrupt, I/O wait and stolen ticks.
class CPUMeter : public FieldMeterGraph<float> {
public:
  // name is the name of a processor line ("cpu", "cpu0", ...).
  CPUMeter(XWin *parent, Source &source, const char *name,
           bool allTimes = false);
  ~CPUMeter() override;

  const char *name() const override { return "CPUMeter"; }
  void checkevent() override;
  void checkResources() override;

  // The names of the per-processor lines of the source, in their order:
  // one meter each.  Ends the program when the source has none to give.
  static std::vector<std::string> processorNames(Source &source);
  // "cpu" for 0, otherwise "cpu" and num - 1; in a static buffer.
  static const char *cpuStr(int num);
  // text in upper case, in a static buffer of 4096 bytes.
  static const char *toUpper(const char *text);

  // One sample from the source.
  void getcputime();
  // One sample from the processor lines of a reading.
  void takeSample(const ProcessorReadings &lines);

  int statLine() const { return statLine_; }

  // USR, NICE, SYS, INT, WAIT, STEAL and FREE.
  static const int ALL_TIMES_FIELDS = 7;

private:
  Source &source_;
  std::string line_; // the name of the meter's line
  int statLine_;     // its index when the meter was made, -1 when absent
  int hint_;         // where in the processor lines it was found last
  bool allTimes_;
  // Raw counters in double: the kernel's cumulative ticks soon exceed what
  // a float holds exactly, and the differences would be rounded away.
  double cpuTimes_[2][ALL_TIMES_FIELDS];
  int slot_;
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char CPU_USER_COLOR[] = "cpuUserColor";
inline constexpr char CPU_NICE_COLOR[] = "cpuNiceColor";
inline constexpr char CPU_SYSTEM_COLOR[] = "cpuSystemColor";
inline constexpr char CPU_INTERRUPT_COLOR[] = "cpuInterruptColor";
inline constexpr char CPU_WAIT_COLOR[] = "cpuWaitColor";
inline constexpr char CPU_STEAL_COLOR[] = "cpuStealColor";
inline constexpr char CPU_FREE_COLOR[] = "cpuFreeColor";
// The key its make function reads to choose the rows: one per processor, or
// one for the summed line.  Other meters of one row per processor follow it.
inline constexpr char CPU_FORMAT[] = "cpuFormat";
// Whether the bar shows every kind of time the kernel counts.
inline constexpr char CPU_ALL_TIMES[] = "cpuAllTimes";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor CPU_METER;

#endif
