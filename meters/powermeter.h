#ifndef VORKELL_POWERMETER_H
#define VORKELL_POWERMETER_H

#include "draw/fieldmetergraph.h"

#include "source/counterrates.h"

#include <string>
#include <vector>

class Source;
struct PowerReadings;

// Watts drawn from the batteries (BAT) and by the processor packages (PKG)
// against a scale that stretches to their sum above it.  The packages'
// power is the rate of their energy counters, so the first sample shows
// none.
class PowerMeter : public FieldMeterGraph<float> {
public:
  // zones: the package zones to count, those readable at start.
  PowerMeter(XWin *parent, Source &source, float scale, std::vector<std::string> zones);
  ~PowerMeter() override;

  const char *name() const override { return "PowerMeter"; }
  void checkevent() override;
  void checkResources() override;

  // One sample taken at time (seconds, on the source's clock).
  void takeReading(const PowerReadings &readings, double time);

private:
  Source &source_;
  float scale_;
  std::vector<std::string> zones_;
  CounterRates rates_;
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char POWER_BATTERY_COLOR[] = "powerBatteryColor";
inline constexpr char POWER_PACKAGE_COLOR[] = "powerPackageColor";
inline constexpr char POWER_IDLE_COLOR[] = "powerIdleColor";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor POWER_METER;

#endif
