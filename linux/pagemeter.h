#ifndef VORKELL_PAGEMETER_H
#define VORKELL_PAGEMETER_H

#include "meter/fieldmetergraph.h"

#include <iosfwd>
#include <string_view>

// Swap traffic: pages swapped in and out since the previous sample, against
// a configured full scale in pages per sample.
class PageMeter : public FieldMeterGraph<float> {
public:
  PageMeter(Vorkell *parent, float bandwidth);
  ~PageMeter() override;

  const char *name() const override { return "PageMeter"; }
  void checkevent() override;
  void checkResources() override;

  // The counters "pswpin" and "pswpout" of a copy of /proc/vmstat, in any
  // order.  found[i] tells whether counts[i] was read; the others are
  // left as they were.
  static void readVmstat(std::istream &in, double counts[2], bool found[2]);
  // The same from the text itself, as the stream reads it: plain numbers
  // are read in place, any other form through the stream.
  static void readVmstat(std::string_view text, double counts[2],
                         bool found[2]);
  // The two numbers after the word "swap" of a copy of /proc/stat.
  static void readStatSwap(std::istream &in, double counts[2], bool found[2]);

  void getpageinfo();
  // One sample from open copies of the two files; null for one that could
  // not be opened.  With neither the program ends.
  void takeSample(std::istream *vmstat, std::istream *stat);

  float maxPages() const { return maxPages_; }

private:
  // Raw cumulative counters of the last two readings, in double: a float
  // stops counting single pages once the totals pass 2^24.
  double pageCounts_[2][2];
  int slot_;
  float maxPages_;

  void updateFields();
  void sampleFrom(const std::string_view *vmstat, std::istream *stat);
};

// The colour keys it reads; the meter table gives their defaults.
inline constexpr char PAGE_IN_COLOR[] = "pageInColor";
inline constexpr char PAGE_OUT_COLOR[] = "pageOutColor";
inline constexpr char PAGE_IDLE_COLOR[] = "pageIdleColor";

#endif
