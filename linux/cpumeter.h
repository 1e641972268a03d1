#ifndef VORKELL_CPUMETER_H
#define VORKELL_CPUMETER_H

#include "meter/fieldmetergraph.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class ProcessorLines;
class TextStream;

// How one processor (or all of them summed) spent the time between two
// samples of /proc/stat: user, niced user, kernel and idle ticks, or with
// allTimes also interrupt, I/O wait and stolen ticks.
class CPUMeter : public FieldMeterGraph<float> {
public:
  // name is a line name of /proc/stat ("cpu", "cpu0", ...).
  CPUMeter(Vorkell *parent, const char *name, bool allTimes = false);
  // The same, finding the meter's line in the given copy of /proc/stat.
  CPUMeter(Vorkell *parent, const char *name, std::istream &stat,
           bool allTimes = false);
  ~CPUMeter() override;

  const char *name() const override { return "CPUMeter"; }
  void checkevent() override;
  void checkResources() override;

  // Number of per-processor lines (the summed line does not count).
  static int countCPUs();
  static int countCPUs(std::istream &stat);
  // The names of the lines countCPUs counts, in their order: one meter each.
  static std::vector<std::string> processorNames();
  static std::vector<std::string> processorNames(std::istream &stat);
  // "cpu" for 0, otherwise "cpu" and num - 1; in a static buffer.
  static const char *cpuStr(int num);
  // text in upper case, in a static buffer of 4096 bytes.
  static const char *toUpper(const char *text);
  // 0-based index of the line that begins with name and a space, or -1.
  static int findLine(const char *name);
  static int findLine(std::istream &stat, const char *name);
  // The first four counters of the line statLine (the first line when it is
  // -1).  False, with times untouched, when the line cannot be read whole.
  static bool readCounters(std::istream &stat, int statLine, double times[4]);
  // The counters of one line after its name, at most most of them, read
  // through words (reset to the line) when the line is not plain: how many
  // were read up to the first that is not a counter, or 0, with times
  // untouched, when the first four are not all there.
  static int parseCounters(std::string_view line, TextStream &words,
                           int most, double times[]);

  // A line is kept up to this many characters; the rest of it is skipped.
  // The name and the first counters of a processor line are far shorter.
  static const size_t MAX_LINE = 4095;

  void getcputime();
  void getcputime(std::istream &stat);
  // One sample from the processor lines of a copy of /proc/stat.
  void takeSample(const ProcessorLines &lines);

  int statLine() const { return statLine_; }

  // USR, NICE, SYS, INT, WAIT, STEAL and FREE.
  static const int ALL_TIMES_FIELDS = 7;

private:
  std::string line_; // the name of the meter's line
  int statLine_;     // its index when the meter was made, -1 when absent
  int hint_;         // where in the processor lines it was found last
  bool allTimes_;
  // Raw counters in double: the kernel's cumulative ticks soon exceed what
  // a float holds exactly, and the differences would be rounded away.
  double cpuTimes_[2][ALL_TIMES_FIELDS];
  int slot_;

  void startReadings();
};

// The colour keys it reads; the meter table gives their defaults.
inline constexpr char CPU_USER_COLOR[] = "cpuUserColor";
inline constexpr char CPU_NICE_COLOR[] = "cpuNiceColor";
inline constexpr char CPU_SYSTEM_COLOR[] = "cpuSystemColor";
inline constexpr char CPU_INTERRUPT_COLOR[] = "cpuInterruptColor";
inline constexpr char CPU_WAIT_COLOR[] = "cpuWaitColor";
inline constexpr char CPU_STEAL_COLOR[] = "cpuStealColor";
inline constexpr char CPU_FREE_COLOR[] = "cpuFreeColor";

#endif
