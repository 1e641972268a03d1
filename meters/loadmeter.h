#ifndef VORKELL_LOADMETER_H
#define VORKELL_LOADMETER_H

#include "draw/fieldmetergraph.h"

class Source;
struct LoadReadings;

// The kernel's one-minute load average against a scale that follows it,
// coloured normal, warning or critical by two thresholds.
class LoadMeter : public FieldMeterGraph<float> {
public:
  LoadMeter(XWin *parent, Source &source);
  ~LoadMeter() override;

  const char *name() const override { return "LoadMeter"; }
  void checkevent() override;
  void checkResources() override;


  void getloadinfo();
  // One sample of the load; null when the source has none, which ends the
  // program gently.
  void takeSample(const LoadReadings *load);

  int loadState() const { return loadState_; }
  int warnLevel() const { return warnLevel_; }
  int critLevel() const { return critLevel_; }
  unsigned long procColor() const { return colors_[0]; }
  unsigned long normalPixel() const { return statePixels_[0]; }
  unsigned long warnPixel() const { return statePixels_[1]; }
  unsigned long critPixel() const { return statePixels_[2]; }
  int dodecay() const { return dodecay_; }

private:
  Source &source_;
  unsigned long statePixels_[3]; // normal, warning, critical
  int warnLevel_, critLevel_;
  int loadState_;
  int shownState_;

  int stateOf(float load) const;
  void showState();
  void rescale(float load);
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char LOAD_PROC_COLOR[] = "loadProcColor";
inline constexpr char LOAD_WARN_COLOR[] = "loadWarnColor";
inline constexpr char LOAD_CRIT_COLOR[] = "loadCritColor";
inline constexpr char LOAD_IDLE_COLOR[] = "loadIdleColor";
// The loads from which the bar takes the warning and the critical colour.
inline constexpr char LOAD_WARN_THRESHOLD[] = "loadWarnThreshold";
inline constexpr char LOAD_CRIT_THRESHOLD[] = "loadCritThreshold";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor LOAD_METER;

#endif
