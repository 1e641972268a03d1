#include "meters/cpumeter.h"

#include "meters/descriptor.h"
#include "meters/processorrows.h"
#include "x11/xwin.h"
#include "source/source.h"

#include <cctype>
#include <cstdio>
#include <string>

// The start of its keys: "cpu" gives cpuPriority.
static constexpr char PREFIX[] = "cpu";

static const char *const LEGEND = "USR/NICE/SYS/FREE";
static const char *const ALL_TIMES_LEGEND = "USR/NICE/SYS/INT/WAIT/STEAL/FREE";

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {CPU_USER_COLOR, CPU_NICE_COLOR,
                                         CPU_SYSTEM_COLOR, CPU_FREE_COLOR};
static const char *const ALL_TIMES_COLOR_KEYS[] = {
    CPU_USER_COLOR, CPU_NICE_COLOR,  CPU_SYSTEM_COLOR, CPU_INTERRUPT_COLOR,
    CPU_WAIT_COLOR, CPU_STEAL_COLOR, CPU_FREE_COLOR};

// The processor lines of the source, or none when they cannot be read (the
// meter table has made sure they could at start).
static const ProcessorReadings &readingsOf(Source &source) {
  static const ProcessorReadings none;
  const ProcessorReadings *lines = source.processors();
  return lines ? *lines : none;
}

CPUMeter::CPUMeter(XWin *parent, Source &source, const char *name,
                   bool allTimes)
    : FieldMeterGraph<float>(parent, allTimes ? ALL_TIMES_FIELDS : 4,
                             toUpper(name),
                             allTimes ? ALL_TIMES_LEGEND : LEGEND, 0, 0, 0),
      source_(source), line_(name), allTimes_(allTimes) {
  statLine_ = readingsOf(source).lineNumber(line_);
  hint_ = statLine_;
  for (auto &slot : cpuTimes_)
    for (double &t : slot)
      t = 0;
  slot_ = 0;
}

CPUMeter::~CPUMeter() {}

void CPUMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  if (allTimes_)
    setfieldcolors(ALL_TIMES_COLOR_KEYS);
  else
    setfieldcolors(COLOR_KEYS);
  checkCommonResources(PREFIX, ALLKEYS);
}

void CPUMeter::checkevent() {
  getcputime();
  drawfields(0);
}

std::vector<std::string> CPUMeter::processorNames(Source &source) {
  return readingsOf(source).processorNames;
}

const char *CPUMeter::cpuStr(int num) {
  static char buffer[32];
  if (num == 0)
    std::snprintf(buffer, sizeof buffer, "cpu");
  else
    std::snprintf(buffer, sizeof buffer, "cpu%d", num - 1);
  return buffer;
}

const char *CPUMeter::toUpper(const char *text) {
  static char buffer[4096];
  size_t i = 0;
  for (; text[i] != '\0' && i < sizeof buffer - 1; i++)
    buffer[i] = (char)std::toupper((unsigned char)text[i]);
  buffer[i] = '\0';
  return buffer;
}

// The file gone, or the processor offline (its line gone): the row stays,
// stale, until the line is back.
void CPUMeter::getcputime() {
  const ProcessorReadings *lines = source_.processors();
  if (!lines) {
    readingsGone(source_.origin(Reading::Processors));
    return;
  }
  if (statLine_ >= 0 && !lines->find(line_, hint_)) {
    readingsGone(line_, "offline");
    return;
  }
  readingsBack();
  takeSample(*lines);
}

// The meter's counters in field order, from its line.
static void countersOf(const ProcessorTimes &line, bool allTimes,
                       double times[]) {
  const double *c = line.counters;
  if (!allTimes) {
    for (int i = 0; i < 4; i++)
      times[i] = c[i];
    return;
  }
  // Guest time is already counted in user and nice: it takes no field.
  const double all[CPUMeter::ALL_TIMES_FIELDS] = {c[0], c[1], c[2], c[5] + c[6],
                                                  c[4], c[7], c[3]};
  for (int i = 0; i < CPUMeter::ALL_TIMES_FIELDS; i++)
    times[i] = all[i];
}

// The meter looks for its line by name at every sample: a processor going
// offline takes its line away and shifts the lines after it.  A missing or
// unreadable line leaves everything as it was, so the bar keeps the last
// split and the next good reading is compared with the last one.  A meter
// whose line was absent from the start reads the first line.
void CPUMeter::takeSample(const ProcessorReadings &lines) {
  const ProcessorTimes *line =
      statLine_ < 0 ? &lines.first : lines.find(line_, hint_);
  if (!line || !line->readable())
    return;
  countersOf(*line, allTimes_, cpuTimes_[slot_]);
  int other = (slot_ + 1) % 2;
  total_ = 0;
  for (int i = 0; i < numfields_; i++) {
    double d = cpuTimes_[slot_][i] - cpuTimes_[other][i];
    fields_[i] = d >= 0 ? (float)d : 0;
    total_ += fields_[i];
  }
  if (total_ != 0) {
    // Idle and, with all times, I/O wait are the time not busy.
    float idle = fields_[numfields_ - 1] + (allTimes_ ? fields_[4] : 0);
    setUsed(total_ - idle, total_);
    slot_ = other;
  }
}

// ---- the descriptor ---------------------------------------------------------

static void makeCpu(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Processors))
    return;
  // The processors are named after their lines (an offline processor has
  // none); the summed line is "cpu".
  bool allTimes = c.window->isTrue(CPU_ALL_TIMES);
  std::vector<std::string> names = CPUMeter::processorNames(c.source);
  ProcessorRows rows = processorRows(c, CPU_FORMAT, (int)names.size());
  if (rows.summed)
    c.add(new CPUMeter(c.window, c.source, CPUMeter::cpuStr(0), allTimes));
  if (rows.each)
    for (const std::string &name : names)
      c.add(new CPUMeter(c.window, c.source, name.c_str(), allTimes));
}

constexpr MeterDescriptor CPU_METER = {
    "cpu", PREFIX, "*", "cpu", "processor time, one row per processor", {},
    {switchKey("True"), colourKey(CPU_USER_COLOR, "blue"), colourKey(CPU_NICE_COLOR, "yellow"),
     colourKey(CPU_SYSTEM_COLOR, "red"), colourKey(CPU_INTERRUPT_COLOR, "red"),
     colourKey(CPU_WAIT_COLOR, "lightblue"), colourKey(CPU_STEAL_COLOR, "orange"),
     colourKey(CPU_FREE_COLOR, "green2"), priorityKey("1"), decayKey("True"), graphKey("False"),
     usedFormatKey("percent"), otherKey(CPU_ALL_TIMES, "False"),
     otherKey(CPU_FORMAT, "auto   ! single, all, auto or both")},
    makeCpu};
