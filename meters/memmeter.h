#ifndef VORKELL_MEMMETER_H
#define VORKELL_MEMMETER_H

#include "draw/fieldmetergraph.h"

class Source;

// How physical memory divides into programs, buffers, page cache and free
// memory, in bytes; where the source has the old memstat reading, also
// shared memory as a field of its own.
class MemMeter : public FieldMeterGraph<double> {
public:
  MemMeter(XWin *parent, Source &source);
  ~MemMeter() override;

  const char *name() const override { return "MemMeter"; }
  void checkevent() override;
  void checkResources() override;

  // One sample from the source.  A value the reading lacks keeps its last
  // reading.
  void getmeminfo();

  int sharedShift() const { return sharedShift_; }

private:
  // The field count is settled before the base is built: the decaying bar
  // sizes its arrays once, at construction.
  MemMeter(XWin *parent, Source &source, bool shared);

  Source &source_;
  // Latest values read, in bytes; the fields are computed from them, so a
  // value that could not be read keeps its last reading.
  enum { MEMTOTAL, MEMFREE, BUFFERS, CACHED, SHARED, VALUES };
  double values_[VALUES];
  int sharedShift_;

  void computeFields();
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char MEM_USED_COLOR[] = "memUsedColor";
inline constexpr char MEM_SHARED_COLOR[] = "memSharedColor";
inline constexpr char MEM_BUFFER_COLOR[] = "memBufferColor";
inline constexpr char MEM_CACHE_COLOR[] = "memCacheColor";
inline constexpr char MEM_FREE_COLOR[] = "memFreeColor";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor MEM_METER;

#endif
