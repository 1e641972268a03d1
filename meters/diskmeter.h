#ifndef VORKELL_DISKMETER_H
#define VORKELL_DISKMETER_H

#include "draw/fieldmetergraph.h"
#include "source/counterrates.h"

#include <string>

#include <cstdint>

class Source;
struct PagingReadings;

// System-wide disk read and write rates in bytes per second against a
// configured bandwidth, measured over the source's time between samples.
class DiskMeter : public FieldMeterGraph<float> {
public:
  DiskMeter(XWin *parent, Source &source, float maxBandwidth);
  // One disk of /proc/diskstats, titled so.
  DiskMeter(XWin *parent, Source &source, float maxBandwidth, const std::string &device,
            const char *title);
  ~DiskMeter() override;

  const char *name() const override { return "DiskMeter"; }
  void checkevent() override;
  void checkResources() override;

  void getdiskinfo();
  // The fields from one reading of the counters (pgpgin and pgpgout, in
  // KiB) taken microsecs after the previous one.  A counter the reading
  // lacks keeps its previous value.
  void record(const PagingReadings &counters, double microsecs);
  // The rates from a reading in bytes, which keeps the fraction of a
  // kilobyte a steady rate would otherwise lose to rounding.
  void recordBytes(const PagingReadings &counters, double microsecs);
  void showRates(float read, float written);


private:
  Source &source_;
  double lastTime_; // the source's time of the previous sample, in seconds
  uint32_t lastRead_, lastWrite_; // doubled counters of the previous sample
  // The byte counters of the previous sample, from a source that has them.
  double lastReadBytes_ = -1, lastWrittenBytes_ = -1;
  float maxBandwidth_;
  std::string device_; // "" for all disks together
  CounterRates rates_;
  void deviceInfo();
};

// The colour keys it reads; its descriptor gives their defaults.
// The rows: single (all disks together), all (one per disk), both, auto.
inline constexpr char DISK_FORMAT[] = "diskFormat";
// The full scale, bytes per second.
inline constexpr char DISK_BANDWIDTH[] = "diskBandwidth";
inline constexpr char DISK_READ_COLOR[] = "diskReadColor";
inline constexpr char DISK_WRITE_COLOR[] = "diskWriteColor";
inline constexpr char DISK_IDLE_COLOR[] = "diskIdleColor";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor DISK_METER;

#endif
