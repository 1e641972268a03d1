#include "meters/freqmeter.h"

#include "source/source.h"

#include <algorithm>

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
  checkCommonResources("freq", ALLKEYS);
}

void FreqMeter::checkevent() {
  if (const FrequencyReadings *readings = source_.frequencies())
    takeReading(*readings);
  drawfields(0);
}

void FreqMeter::takeReading(const FrequencyReadings &readings) {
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
    return;
  current /= counted;
  max /= counted;
  total_ = (float)max;
  fields_[0] = (float)std::min(current, max);
  fields_[1] = total_ - fields_[0];
  setUsed((float)(current / 1e6), 1);
}
