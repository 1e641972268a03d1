#ifndef VORKELL_PAGEMETER_H
#define VORKELL_PAGEMETER_H

#include "draw/fieldmetergraph.h"

class Source;
struct PagingReadings;

// Swap traffic: pages swapped in and out since the previous sample, against
// a configured full scale in pages per sample.
class PageMeter : public FieldMeterGraph<float> {
public:
  PageMeter(XWin *parent, Source &source, float bandwidth);
  ~PageMeter() override;

  const char *name() const override { return "PageMeter"; }
  void checkevent() override;
  void checkResources() override;

  void getpageinfo();
  // One sample of the swap counters; null when the source has none, which
  // ends the program.
  void takeSample(const PagingReadings *paging);

  float maxPages() const { return maxPages_; }

private:
  Source &source_;
  // Raw cumulative counters of the last two readings, in double: a float
  // stops counting single pages once the totals pass 2^24.
  double pageCounts_[2][2];
  int slot_;
  float maxPages_;
  double sampledAt_ = 0; // the source's clock at the last sample

  void updateFields();
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char PAGE_IN_COLOR[] = "pageInColor";
inline constexpr char PAGE_OUT_COLOR[] = "pageOutColor";
inline constexpr char PAGE_IDLE_COLOR[] = "pageIdleColor";
// The full scale, pages per second.
inline constexpr char PAGE_BANDWIDTH[] = "pageBandwidth";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor PAGE_METER;

#endif
