#ifndef VORKELL_PRESSUREMETER_H
#define VORKELL_PRESSUREMETER_H

#include "source/kernelpaths.h"
#include "meter/fieldmetergraph.h"

#include <string>

// Pressure stall information: the share of the last ten seconds in which
// some task waited for the processor, for memory and for I/O, side by side
// on a scale of 300 percent.
class PressureMeter : public FieldMeterGraph<float> {
public:
  explicit PressureMeter(Vorkell *parent, const char *dir = PRESSUREDIR);
  ~PressureMeter() override;

  const char *name() const override { return "PressureMeter"; }
  void checkevent() override;
  void checkResources() override;

  // The avg10 percentage of the "some" line of one pressure file.  False,
  // avg10 untouched, when there is no such line or no number in it.
  static bool readSomeAvg10(const std::string &text, float &avg10);

  void getpressure();
  // One sample from the texts of the cpu, memory and io files.
  void takeSample(const std::string texts[3]);

private:
  std::string dir_;
};

#endif
