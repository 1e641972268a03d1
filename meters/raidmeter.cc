#include "meters/raidmeter.h"

#include "meters/descriptor.h"
#include "source/source.h"
#include "util/number.h"
#include "x11/xwin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The start of its keys: "RAID" gives RAIDPriority.
static constexpr char PREFIX[] = "RAID";
// The keys besides the colours it reads.
static constexpr char RAID_DEVICE_COUNT[] = "RAIDdevicecount";

// More members than md takes in one array: a count above it is cut to it,
// so that a corrupt count cannot ask for a row of millions of cells.
static const int MAX_DISKS = 1024;

// The member disks online and failed, then the resync's done and to-do
// parts and the colour of a complete one.
static const char *const COLOR_KEYS[] = {
    RAID_DISK_ONLINE_COLOR, RAID_DISK_FAILURE_COLOR, RAID_RESYNCDONE_COLOR,
    RAID_RESYNCTODO_COLOR, RAID_RESYNCCOMPLETE_COLOR};

RAIDMeter::RAIDMeter(XWin *parent, Source &source, int raiddev)
    : BitFieldMeter(parent, 1, 2, "RAID", "", "", 0, 0, 0), source_(source),
      device_(raiddev), diskCount_(0), doneColor_(0), todoColor_(0),
      completeColor_(0), disabled_(false), mainline_(false) {
  // The meter table has made sure the file was there.
  if (const RaidReadings *readings = source_.raid())
    takeReading(*readings);
  if (diskCount_ <= 0) {
    disableMeter();
    disabled_ = true;
  }
  legend(("MD" + std::to_string(device_)).c_str());
  if (diskCount_ > 0) {
    setfieldlegend("Done/ToDo");
    setNumBits(diskCount_);
  }
  total_ = 100.0;
}

RAIDMeter::~RAIDMeter() {}

// A disabled meter keeps the grey of disableMeter: the RAID colours would
// show a failed disk for a device that is not there.
void RAIDMeter::checkResources() {
  BitFieldMeter::checkResources();
  checkCommonResources(PREFIX, PRIORITY | USEDFORMAT);
  if (disabled_)
    return;
  unsigned long pixels[5];
  allocColors(COLOR_KEYS, 5, pixels);
  onpixel_ = pixels[0];
  offpixel_ = pixels[1];
  doneColor_ = pixels[2];
  todoColor_ = pixels[3];
  completeColor_ = pixels[4];
  setfieldcolor(0, doneColor_);
  setfieldcolor(1, todoColor_);
}

void RAIDMeter::checkevent() {
  getRAIDstate();
  if (disabled_) {
    // Its one grey field stays as it is; only the used value follows.
    setUsed(resyncDone(), total_);
  } else {
    showDisks();
    showResync(resyncDone());
  }
  BitFieldMeter::checkevent();
}

void RAIDMeter::getRAIDstate() {
  const RaidReadings *readings = source_.raid();
  if (!readings) {
    readingsGone(source_.origin(Reading::Raid));
    return;
  }
  readingsBack();
  takeReading(*readings);
}

void RAIDMeter::takeReading(const RaidReadings &readings) {
  const RaidArray *array = readings.find("md" + std::to_string(device_));
  if (!array)
    return;
  if (array->haveWorkingMap)
    workingMap_ = array->workingMap;
  if (array->haveResyncStatus)
    resyncStatus_ = array->resyncStatus;
  if (array->haveDiskCount) {
    mainline_ = false;
    diskCount_ = std::min(array->diskCount, MAX_DISKS);
  } else if (array->listed) {
    mainline_ = true;
    md_ = *array;
    diskCount_ = std::min(array->disks, MAX_DISKS);
  }
}

// Disks beyond the count the row was built for are not shown.
void RAIDMeter::showDisks() {
  const std::string &map = mainline_ ? md_.map : workingMap_;
  for (int i = 0; i < diskCount_ && i < bitcount_; i++)
    bitvalues_[i] = (std::string::size_type)i < map.size() && map[i] == '+';
}

// strtof rather than sscanf: a number beyond a float is defined there.  An
// infinite or NaN percentage is no progress that could be drawn.
float RAIDMeter::resyncDone() const {
  if (mainline_)
    return md_.done;
  static const char prefix[] = "resync=";
  if (resyncStatus_.compare(0, sizeof prefix - 1, prefix) != 0)
    return 100.0;
  const char *start = resyncStatus_.c_str() + sizeof prefix - 1;
  char *end = nullptr;
  float done = strtof(start, &end);
  if (end == start || !std::isfinite(done))
    return 100.0;
  return done;
}

void RAIDMeter::showResync(float done) {
  fields_[0] = done;
  fields_[1] = total_ - done;
  if (done < 100.0) {
    setfieldcolor(0, doneColor_);
    setfieldcolor(1, todoColor_);
  } else {
    setfieldcolor(0, completeColor_);
  }
  setUsed(done, total_);
}

// ---- the descriptor ---------------------------------------------------------

static void makeRaid(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Raid))
    return;
  // More md devices than the kernel numbers would only exhaust memory.
  int count = std::min(readInt(c.window->getResource(RAID_DEVICE_COUNT)), 256);
  for (int i = 0; i < count; i++)
    c.add(new RAIDMeter(c.window, c.source, i));
}

constexpr MeterDescriptor RAID_METER = {
    "RAID", PREFIX, "*", "", "", {},
    {switchKey("False"), otherKey(RAID_DEVICE_COUNT, "1"), colourKey(RAID_DISK_ONLINE_COLOR, "green2"),
     colourKey(RAID_DISK_FAILURE_COLOR, "red"), colourKey(RAID_RESYNCDONE_COLOR, "yellow"),
     colourKey(RAID_RESYNCTODO_COLOR, "red"), colourKey(RAID_RESYNCCOMPLETE_COLOR, "green"),
     priorityKey("20"), usedFormatKey("percent")},
    makeRaid};
