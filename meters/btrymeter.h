#ifndef VORKELL_BTRYMETER_H
#define VORKELL_BTRYMETER_H

#include "draw/fieldmeter.h"
#include "source/readings.h"

#include <string>

class Source;

// The charge left in the battery as the kernel's APM interface reports it,
// or without it the power supply class: the available part and the used
// part, in percent.
class BtryMeter : public FieldMeter<float> {
public:
  BtryMeter(XWin *parent, Source &source);
  ~BtryMeter() override;

  const char *name() const override { return "BtryMeter"; }
  void checkevent() override;
  void checkResources() override;

  // Takes one APM report as the current sample; a report without a charge
  // keeps the last one.
  void takeReading(const BatteryReadings &apm);
  // Takes the batteries of the power supply class as the current sample.
  void takeBatteries(const BatteryState &state);

  unsigned long chargePixel() const { return chargePixel_; }

protected:
  void getpwrinfo();

private:
  Source &source_;
  unsigned long leftPixel_, chargePixel_;
  std::string from_; // where the last reading came from
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char BATTERY_LEFT_COLOR[] = "batteryLeftColor";
inline constexpr char BATTERY_CHARGE_COLOR[] = "batteryChargeColor";
inline constexpr char BATTERY_USED_COLOR[] = "batteryUsedColor";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor BATTERY_METER;

#endif
