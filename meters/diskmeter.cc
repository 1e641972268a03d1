#include "meters/diskmeter.h"

#include "meters/descriptor.h"
#include "meters/processorrows.h"
#include "source/interfaces.h"
#include "source/disks.h"
#include "x11/xwin.h"
#include "source/source.h"

// The start of its keys: "disk" gives diskPriority.
static constexpr char PREFIX[] = "disk";
// The keys besides the colours it reads.
static constexpr char DISK_DEVICES[] = "diskDevices";

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {DISK_READ_COLOR, DISK_WRITE_COLOR,
                                         DISK_IDLE_COLOR};

DiskMeter::DiskMeter(XWin *parent, Source &source, float maxBandwidth)
    : FieldMeterGraph<float>(parent, 3, "DISK", "READ/WRITE/IDLE", 0, 0, 0),
      source_(source), lastTime_(source.now()), lastRead_(0), lastWrite_(0),
      maxBandwidth_(maxBandwidth) {
  // The first interval must have a defined start; its rates are 0 anyway.
  getdiskinfo();
}

DiskMeter::DiskMeter(XWin *parent, Source &source, float maxBandwidth,
                     const std::string &device, const char *title)
    : FieldMeterGraph<float>(parent, 3, title, "READ/WRITE/IDLE", 0, 0, 0),
      source_(source), lastTime_(source.now()), lastRead_(0), lastWrite_(0),
      maxBandwidth_(maxBandwidth), device_(device) {
  // The counters since boot are where the first rate starts from.
  getdiskinfo();
}

DiskMeter::~DiskMeter() {}

void DiskMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  setfieldcolors(COLOR_KEYS);
  checkCommonResources(PREFIX, ALLKEYS);
}

void DiskMeter::checkevent() {
  getdiskinfo();
  drawfields(0);
}

void DiskMeter::getdiskinfo() {
  total_ = maxBandwidth_;
  if (!device_.empty()) {
    deviceInfo();
    return;
  }
  const PagingReadings *counters = source_.paging();
  if (!counters) {
    readingsGone(source_.origin(Reading::Paging));
    return;
  }
  readingsBack();
  double now = source_.now();
  record(*counters, (now - lastTime_) * 1e6);
  lastTime_ = now;
}

// A counted unit is 512 bytes once the counter is doubled.  No time passed
// (or the clock went back) gives no rate rather than a division by zero.
static float bytesPerSecond(uint32_t units, float microsecs) {
  if (!(microsecs > 0))
    return 0;
  return (float)((double)units * 1000000.0 * 512.0 / microsecs);
}

void DiskMeter::record(const PagingReadings &counters, double microsecs) {
  total_ = maxBandwidth_;
  if (counters.haveBytes) {
    recordBytes(counters, microsecs);
    return;
  }
  uint32_t r = counters.havePageIn ? (uint32_t)counters.pageIn * 2u : lastRead_;
  uint32_t w = counters.havePageOut ? (uint32_t)counters.pageOut * 2u : lastWrite_;
  float t = (float)microsecs;
  if (lastRead_ == 0)
    lastRead_ = r;
  if (lastWrite_ == 0)
    lastWrite_ = w;
  float read = bytesPerSecond(r - lastRead_, t), written = bytesPerSecond(w - lastWrite_, t);
  lastWrite_ = w;
  lastRead_ = r;
  showRates(read, written);
}

// The disk's own sectors of 512 bytes; its first rate, and the first after
// it was gone, is not drawn.
void DiskMeter::deviceInfo() {
  const DiskStatsReadings *readings = source_.diskStats();
  const DiskDeviceCounters *disk = nullptr;
  for (size_t i = 0; readings && i < readings->devices.size() && !disk; i++)
    if (readings->devices[i].name == device_)
      disk = &readings->devices[i];
  rates_.begin(source_.now());
  if (!disk) {
    rates_.end();
    readingMissing();
    return;
  }
  CounterRate read = rates_.take("read", disk->sectorsRead);
  CounterRate written = rates_.take("written", disk->sectorsWritten);
  rates_.end();
  showRates(read.known ? (float)(read.perSecond * 512) : 0,
            written.known ? (float)(written.perSecond * 512) : 0);
}

// The two rates against the bandwidth, which a busier disk widens.
void DiskMeter::showRates(float read, float written) {
  fields_[0] = read;
  fields_[1] = written;
  float traffic = read + written;
  if (traffic > total_)
    total_ = traffic;
  fields_[2] = total_ - traffic;
  setUsed(traffic, total_);
}

void DiskMeter::recordBytes(const PagingReadings &counters, double microsecs) {
  double r = counters.havePageIn ? counters.readBytes : lastReadBytes_;
  double w = counters.havePageOut ? counters.writtenBytes : lastWrittenBytes_;
  if (lastReadBytes_ < 0)
    lastReadBytes_ = r;
  if (lastWrittenBytes_ < 0)
    lastWrittenBytes_ = w;
  auto rate = [&](double bytes) {
    return microsecs > 0 && bytes > 0 ? (float)(bytes * 1e6 / microsecs) : 0.0f;
  };
  float read = rate(r - lastReadBytes_), written = rate(w - lastWrittenBytes_);
  lastReadBytes_ = r;
  lastWrittenBytes_ = w;
  showRates(read, written);
}

// ---- the descriptor ---------------------------------------------------------

static void makeDisk(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Disk))
    return;
  std::vector<std::string> devices;
  if (const DiskStatsReadings *readings = c.source.diskStats())
    devices = diskRowDevices(
        *readings, parseInterfaceList(c.window->getResourceOrUseDefault(DISK_DEVICES, "")));
  ProcessorRows rows = processorRows(c, DISK_FORMAT, (int)devices.size());
  float bandwidth = c.number(DISK_BANDWIDTH);
  if (rows.summed)
    c.add(new DiskMeter(c.window, c.source, bandwidth));
  if (rows.each)
    for (const std::string &device : devices)
      c.add(new DiskMeter(c.window, c.source, bandwidth, device,
                          titleColumnCut(device).c_str()));
}

constexpr MeterDescriptor DISK_METER = {
    "disk", PREFIX, "*", "disk", "disk throughput", {},
    {switchKey("False"), unreadColourKey("diskUsedColor", "red"), colourKey(DISK_IDLE_COLOR, "green2"),
     colourKey(DISK_WRITE_COLOR, "yellow"), colourKey(DISK_READ_COLOR, "blue"),
     otherKey(DISK_BANDWIDTH, "10000000  ! bytes per second, all disks together"),
     noteLine("! both IDE and SCSI"),
     otherKey(DISK_FORMAT, "single   ! single, all, auto or both"),
     otherKey(DISK_DEVICES, "! every whole disk but dm- and loop devices"), priorityKey("10"), decayKey("True"), usedFormatKey("autoscale"),
     graphKey("False")},
    makeDisk};
