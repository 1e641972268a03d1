#ifndef VORKELL_BTRYMETER_H
#define VORKELL_BTRYMETER_H

#include "source/kernelpaths.h"
#include "linux/powersupply.h"
#include "meter/fieldmeter.h"

#include <iosfwd>
#include <string>

// The charge left in the battery as the kernel's APM interface reports it,
// or without it the power supply class: the available part and the used
// part, in percent.
class BtryMeter : public FieldMeter<float> {
public:
  explicit BtryMeter(Vorkell *parent, const char *supplies = POWERSUPPLYDIR);
  ~BtryMeter() override;

  const char *name() const override { return "BtryMeter"; }
  void checkevent() override;
  void checkResources() override;

  // Reads the charge from one APM report (the seventh word, e.g. "87%").
  // False, with charge untouched, when that word is missing or no number.
  static bool readCharge(std::istream &in, float &charge);
  // Takes one report as the current sample.
  void takeReading(std::istream &in);
  // Takes the batteries of the power supply class as the current sample.
  void takeBatteries(const BatteryState &state);

  unsigned long leftPixel() const { return leftPixel_; }
  unsigned long chargePixel() const { return chargePixel_; }

protected:
  void getpwrinfo();

private:
  std::string supplies_;
  unsigned long leftPixel_, chargePixel_;
};

#endif
