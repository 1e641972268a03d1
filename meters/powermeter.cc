#include "meters/powermeter.h"

#include "source/kernel/rapl.h"
#include "source/source.h"

#include <algorithm>

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {POWER_BATTERY_COLOR, POWER_PACKAGE_COLOR,
                                         POWER_IDLE_COLOR};

PowerMeter::PowerMeter(XWin *parent, Source &source, float scale,
                       std::vector<std::string> zones)
    : FieldMeterGraph<float>(parent, 3, "PWR", "BAT/PKG/IDLE", 0, 0, 0), source_(source),
      scale_(scale > 0 ? scale : 50), zones_(std::move(zones)) {}

PowerMeter::~PowerMeter() {}

void PowerMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  setfieldcolors(COLOR_KEYS);
  checkCommonResources("power", ALLKEYS);
}

void PowerMeter::checkevent() {
  if (const PowerReadings *readings = source_.power())
    takeReading(*readings, source_.now());
  drawfields(0);
}

void PowerMeter::takeReading(const PowerReadings &readings, double time) {
  // A charging battery's power flows into it, not out of it.
  double battery = 0;
  for (const BatteryDraw &b : readings.batteries)
    if (b.havePower && !b.charging)
      battery += b.watts;
  std::vector<RaplZone> counted;
  for (const RaplZone &z : readings.packages)
    if (std::find(zones_.begin(), zones_.end(), z.zone) != zones_.end())
      counted.push_back(z);
  PackagePower package = packagePower(rates_, time, counted);
  fields_[0] = (float)battery;
  fields_[1] = package.known ? (float)package.watts : 0;
  float sum = fields_[0] + fields_[1];
  total_ = std::max(scale_, sum);
  fields_[2] = total_ - sum;
  setUsed(sum, total_);
}
