#include "meters/powermeter.h"

#include "meters/descriptor.h"
#include "source/absence.h"
#include "source/packagepower.h"
#include "source/source.h"
#include "util/die.h"

#include <algorithm>

// The start of its keys: "power" gives powerPriority.
static constexpr char PREFIX[] = "power";
// The keys besides the colours it reads.
static constexpr char POWER_SCALE[] = "powerScale";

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
  checkCommonResources(PREFIX, ALLKEYS);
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

// ---- the descriptor ---------------------------------------------------------

// The package zones that cannot be read (root's only since 5.10) are left
// out, each with the usual message; with neither a battery that gives its
// power nor a zone to count, the meter is left out.
static void makePower(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Power))
    return;
  const PowerReadings *readings = c.source.power();
  std::vector<std::string> zones;
  bool battery = false;
  if (readings) {
    for (const RaplZone &z : readings->packages)
      if (z.readable)
        zones.push_back(z.zone);
      else
        reportCannotOpen(c.source, c.source.origin(Reading::Power) + "/" + z.zone + "/energy_uj");
    for (const BatteryDraw &b : readings->batteries)
      battery = battery || b.havePower;
  }
  if (zones.empty() && !battery) {
    warn("Warning:  no battery gives its power and no processor package its energy: "
         "no power meter\n");
    return;
  }
  c.add(new PowerMeter(c.window, c.source, c.number(POWER_SCALE), zones));
}

constexpr MeterDescriptor POWER_METER = {
    "power", PREFIX, "*", "power", "power drawn from the batteries and by the processor",
    {},
    {switchKey("False"), otherKey(POWER_SCALE, "50        ! watts"),
     colourKey(POWER_BATTERY_COLOR, "DarkOrange"), colourKey(POWER_PACKAGE_COLOR, "red"),
     colourKey(POWER_IDLE_COLOR, "green2"), priorityKey("10"), decayKey("True"), graphKey("False"),
     usedFormatKey("float")},
    makePower};
