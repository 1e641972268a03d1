#ifndef VORKELL_FREQMETER_H
#define VORKELL_FREQMETER_H

#include "draw/fieldmetergraph.h"

#include <string>

class Source;
struct FrequencyReadings;

// A processor's clock (CUR) against its own highest clock, the number in
// GHz; or, for the summed row, the mean clock of the processors against
// their mean highest.  A clock above the highest (boost on drivers that
// report a lower maximum) fills the bar; the number still says the clock.
class FreqMeter : public FieldMeterGraph<float> {
public:
  static const int SUMMED = -1; // the row of every processor together

  FreqMeter(XWin *parent, Source &source, int processor);
  ~FreqMeter() override;

  const char *name() const override { return "FreqMeter"; }
  void checkevent() override;
  void checkResources() override;

  // The fields from one reading.  A processor the reading lacks, or whose
  // files did not read, keeps its last picture, and the result is false.
  bool takeReading(const FrequencyReadings &readings);
  // "FRQ0" for processor 0, "FRQ" for the summed row.
  static std::string titleFor(int processor);

private:
  Source &source_;
  int processor_;
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char FREQ_CUR_COLOR[] = "freqCurColor";
inline constexpr char FREQ_IDLE_COLOR[] = "freqIdleColor";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor FREQ_METER;

#endif
