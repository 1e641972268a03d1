#include "meters/freqmeter.h"

#include "meters/descriptor.h"
#include "meters/cpumeter.h"
#include "meters/processorrows.h"
#include "source/absence.h"
#include "source/source.h"

#include <algorithm>

// The start of its keys: "freq" gives freqPriority.
static constexpr char PREFIX[] = "freq";

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {FREQ_CUR_COLOR, FREQ_IDLE_COLOR};

FreqMeter::FreqMeter(XWin *parent, Source &source, int processor)
    : FieldMeterGraph<float>(parent, 2, titleFor(processor).c_str(), "CUR/IDLE", 0, 0, 0),
      source_(source), processor_(processor) {}

FreqMeter::~FreqMeter() {}

std::string FreqMeter::titleFor(int processor) {
  return processor == SUMMED ? "FRQ" : "FRQ" + std::to_string(processor);
}

void FreqMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  setfieldcolors(COLOR_KEYS);
  checkCommonResources(PREFIX, ALLKEYS);
}

// A processor whose clock cannot be read now (offline, its cpufreq gone)
// leaves its row stale until it is back.
void FreqMeter::checkevent() {
  const FrequencyReadings *readings = source_.frequencies();
  if (readings && takeReading(*readings))
    readingsBack();
  else
    readingsGone(source_.itemOrigin(Reading::Frequency,
                                    processor_ == SUMMED ? "" : std::to_string(processor_)));
  drawfields(0);
}

bool FreqMeter::takeReading(const FrequencyReadings &readings) {
  double current = 0, max = 0;
  int counted = 0;
  for (const ProcessorFrequency &p : readings.processors) {
    if (!p.haveFrequency || (processor_ != SUMMED && (int)p.processor != processor_))
      continue;
    current += p.currentKHz;
    max += p.maxKHz;
    counted++;
  }
  if (counted == 0 || !(max > 0))
    return false;
  current /= counted;
  max /= counted;
  total_ = (float)max;
  fields_[0] = (float)std::min(current, max);
  fields_[1] = total_ - fields_[0];
  setUsed((float)(current / 1e6), 1);
  return true;
}

// ---- the descriptor ---------------------------------------------------------

// The processor clock rows follow cpuFormat as the CPU rows do, counted
// with them: one per processor with cpufreq, or one summed row.  A machine
// without cpufreq names the first processor's file once and shows none.
static void makeFreq(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Frequency))
    return;
  const FrequencyReadings *readings = c.source.frequencies();
  if (!readings || !readings->any()) {
    reportCannotOpen(c.source, c.source.origin(Reading::Frequency));
    return;
  }
  int processors = 0;
  for (const ProcessorFrequency &p : readings->processors)
    processors += p.haveFrequency ? 1 : 0;
  ProcessorRows rows = processorRows(c, CPU_FORMAT, processors);
  if (rows.summed)
    c.add(new FreqMeter(c.window, c.source, FreqMeter::SUMMED));
  if (rows.each)
    for (const ProcessorFrequency &p : readings->processors)
      if (p.haveFrequency)
        c.add(new FreqMeter(c.window, c.source, (int)p.processor));
}

constexpr MeterDescriptor FREQ_METER = {
    "freq", PREFIX, "*", "freq", "processor clocks, one row per processor", {},
    {switchKey("False"), colourKey(FREQ_CUR_COLOR, "blue"), colourKey(FREQ_IDLE_COLOR, "aquamarine"),
     priorityKey("10"), decayKey("False"), graphKey("False"), usedFormatKey("float")},
    makeFreq};
