#ifndef VORKELL_DISKMETER_H
#define VORKELL_DISKMETER_H

#include "meter/fieldmetergraph.h"

#include <cstdint>
#include <iosfwd>

// The two cumulative paging counters, each present only when the file held
// it.  The kernel keeps them in 1 KiB units; they are read whole (64 bits) so
// that a large value does not fail the read.
struct DiskCounters {
  bool haveRead = false;
  bool haveWrite = false;
  uint64_t read = 0;
  uint64_t write = 0;
};

// "pgpgin" and "pgpgout" of /proc/vmstat, in that order.
DiskCounters readVmstatPages(std::istream &in);
// The "page" line of /proc/stat, on kernels without /proc/vmstat.
DiskCounters readStatPages(std::istream &in);

// System-wide disk read and write rates in bytes per second against a
// configured bandwidth, measured over the real time between samples.
class DiskMeter : public FieldMeterGraph<float> {
public:
  DiskMeter(Vorkell *parent, float maxBandwidth);
  ~DiskMeter() override;

  const char *name() const override { return "DiskMeter"; }
  void checkevent() override;
  void checkResources() override;

  void getdiskinfo();
  // The fields from one reading of the counters taken microsecs after the
  // previous one.  A counter the reading lacks keeps its previous value.
  void record(const DiskCounters &counters, double microsecs);


private:
  uint32_t lastRead_, lastWrite_; // doubled counters of the previous sample
  float maxBandwidth_;
};

// The colour keys it reads; the meter table gives their defaults.
inline constexpr char DISK_READ_COLOR[] = "diskReadColor";
inline constexpr char DISK_WRITE_COLOR[] = "diskWriteColor";
inline constexpr char DISK_IDLE_COLOR[] = "diskIdleColor";

#endif
