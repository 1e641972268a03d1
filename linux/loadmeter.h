#ifndef VORKELL_LOADMETER_H
#define VORKELL_LOADMETER_H

#include "meter/fieldmetergraph.h"

#include <iosfwd>

// The kernel's one-minute load average against a scale that follows it,
// coloured normal, warning or critical by two thresholds.
class LoadMeter : public FieldMeterGraph<float> {
public:
  explicit LoadMeter(Vorkell *parent);
  ~LoadMeter() override;

  const char *name() const override { return "LoadMeter"; }
  void checkevent() override;
  void checkResources() override;

  // The first number of a copy of /proc/loadavg.  False, with load
  // untouched, when the text does not begin with a number.
  static bool readLoad(std::istream &in, float &load);

  void getloadinfo();
  // One sample from an open copy of /proc/loadavg; null when it could not be
  // opened, which ends the program gently.
  void takeSample(std::istream *loadavg);

  int loadState() const { return loadState_; }
  int warnLevel() const { return warnLevel_; }
  int critLevel() const { return critLevel_; }
  unsigned long procColor() const { return colors_[0]; }
  unsigned long normalPixel() const { return statePixels_[0]; }
  unsigned long warnPixel() const { return statePixels_[1]; }
  unsigned long critPixel() const { return statePixels_[2]; }
  int dodecay() const { return dodecay_; }

private:
  unsigned long statePixels_[3]; // normal, warning, critical
  int warnLevel_, critLevel_;
  int loadState_;
  int shownState_;

  int stateOf(float load) const;
  void showState();
  void rescale(float load);
};

// The colour keys it reads; the meter table gives their defaults.
inline constexpr char LOAD_PROC_COLOR[] = "loadProcColor";
inline constexpr char LOAD_WARN_COLOR[] = "loadWarnColor";
inline constexpr char LOAD_CRIT_COLOR[] = "loadCritColor";
inline constexpr char LOAD_IDLE_COLOR[] = "loadIdleColor";

#endif
