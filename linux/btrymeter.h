#ifndef VORKELL_BTRYMETER_H
#define VORKELL_BTRYMETER_H

#include "meter/fieldmeter.h"

#include <iosfwd>

#include "linux/kernelpaths.h"

// The charge left in the battery as the kernel's APM interface reports it:
// the available part and the used part, in percent.
class BtryMeter : public FieldMeter<float> {
public:
  explicit BtryMeter(Vorkell *parent);
  ~BtryMeter() override;

  const char *name() const override { return "BtryMeter"; }
  void checkevent() override;
  void checkResources() override;

  // Reads the charge from one APM report (the seventh word, e.g. "87%").
  // False, with charge untouched, when that word is missing or no number.
  static bool readCharge(std::istream &in, float &charge);
  // Takes one report as the current sample.
  void takeReading(std::istream &in);

protected:
  void getpwrinfo();
};

#endif
