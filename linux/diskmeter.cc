#include "linux/diskmeter.h"

#include "app/vorkell.h"
#include "source/kernelpaths.h"
#include "source/snapshot.h"
#include "util/keyread.h"
#include "util/textread.h"

#include <cstdio>
#include <cstdlib>
#include <istream>
#include <string>

DiskCounters readVmstatPages(std::istream &in) {
  DiskCounters c;
  if (skipToKey(in, "pgpgin", 1024))
    c.haveRead = readCount(in, c.read);
  if (skipToKey(in, "pgpgout", 1024))
    c.haveWrite = readCount(in, c.write);
  return c;
}

DiskCounters readStatPages(std::istream &in) {
  DiskCounters c;
  if (skipToKey(in, "page", 4096)) {
    c.haveRead = readCount(in, c.read);
    if (c.haveRead)
      c.haveWrite = readCount(in, c.write);
  }
  return c;
}

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {"diskReadColor", "diskWriteColor",
                                         "diskIdleColor"};

DiskMeter::DiskMeter(Vorkell *parent, float maxBandwidth)
    : FieldMeterGraph<float>(parent, 3, "DISK", "READ/WRITE/IDLE", 0, 0, 0),
      lastRead_(0), lastWrite_(0), maxBandwidth_(maxBandwidth) {
  // The first interval must have a defined start; its rates are 0 anyway.
  IntervalTimerStart();
  getdiskinfo();
}

DiskMeter::~DiskMeter() {}

void DiskMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  setfieldcolors(COLOR_KEYS);
  checkCommonResources("disk", ALLKEYS);
}

void DiskMeter::checkevent() {
  getdiskinfo();
  drawfields(0);
}

void DiskMeter::getdiskinfo() {
  IntervalTimerStop();
  total_ = maxBandwidth_;
  // /proc/stat is only read on kernels without /proc/vmstat.
  Snapshot &snapshot = Snapshot::shared();
  TextStream in;
  DiskCounters counters;
  if (snapshot.open(VMSTATFILE, in)) {
    counters = readVmstatPages(in);
  } else if (snapshot.open(STATFILE, in)) {
    counters = readStatPages(in);
  } else {
    exitCannotOpen(STATFILE);
  }
  record(counters, IntervalTimeInMicrosecs());
  IntervalTimerStart();
}

// A counted unit is 512 bytes once the counter is doubled.  No time passed
// (or the clock went back) gives no rate rather than a division by zero.
static float bytesPerSecond(uint32_t units, float microsecs) {
  if (!(microsecs > 0))
    return 0;
  return (float)((double)units * 1000000.0 * 512.0 / microsecs);
}

void DiskMeter::record(const DiskCounters &counters, double microsecs) {
  total_ = maxBandwidth_;
  uint32_t r = counters.haveRead ? (uint32_t)counters.read * 2u : lastRead_;
  uint32_t w = counters.haveWrite ? (uint32_t)counters.write * 2u : lastWrite_;
  float t = (float)microsecs;
  if (lastRead_ == 0)
    lastRead_ = r;
  if (lastWrite_ == 0)
    lastWrite_ = w;
  fields_[0] = bytesPerSecond(r - lastRead_, t);
  fields_[1] = bytesPerSecond(w - lastWrite_, t);
  float traffic = fields_[0] + fields_[1];
  if (traffic > total_)
    total_ = traffic;
  fields_[2] = total_ - traffic;
  lastWrite_ = w;
  lastRead_ = r;
  setUsed(traffic, total_);
}
