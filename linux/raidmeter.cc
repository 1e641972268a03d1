#include "linux/raidmeter.h"

#include "x11/xwin.h"
#include "source/snapshot.h"
#include "util/number.h"
#include "source/cannotopen.h"
#include "util/textread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

static const std::string::size_type MAX_LINE = 255;

// More members than md takes in one array: a count above it is cut to it,
// so that a corrupt count cannot ask for a row of millions of cells.
static const int MAX_DISKS = 1024;

// The member disks online and failed, then the resync's done and to-do
// parts and the colour of a complete one.
static const char *const COLOR_KEYS[] = {
    RAID_DISK_ONLINE_COLOR, RAID_DISK_FAILURE_COLOR, RAID_RESYNCDONE_COLOR,
    RAID_RESYNCTODO_COLOR, RAID_RESYNCCOMPLETE_COLOR};

RAIDMeter::RAIDMeter(XWin *parent, int raiddev, const char *file)
    : BitFieldMeter(parent, 1, 2, "RAID", "", "", 0, 0, 0), file_(file),
      device_(raiddev), diskCount_(0), doneColor_(0), todoColor_(0),
      completeColor_(0), disabled_(false), sawCount_(false), mainline_(false) {
  getRAIDstate();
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
  checkCommonResources("RAID", PRIORITY | USEDFORMAT);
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
  std::string_view text;
  if (!Snapshot::shared().read(file_.c_str(), text))
    exitCannotOpen(file_.c_str());
  readRAIDtext(text);
}

// However many arrays the machine has, their text is far below this.
static const std::string::size_type MAX_TEXT = 1 << 20;

void RAIDMeter::readRAIDstate(std::istream &in) {
  std::string text(MAX_TEXT, '\0');
  in.read(&text[0], MAX_TEXT);
  text.resize((std::string::size_type)in.gcount());
  readRAIDtext(text);
}

void RAIDMeter::readRAIDtext(std::string_view text) {
  TextStream lines(text.substr(0, MAX_TEXT));
  sawCount_ = false;
  std::string line;
  while (readBoundedLine(lines, line, MAX_LINE)) {
    if (raidparse(line))
      break;
  }
  if (sawCount_)
    mainline_ = false;
  else
    takeMainline(readMdArray(text.substr(0, MAX_TEXT),
                             "md" + std::to_string(device_)));
}

// A reading without this array changes nothing, as a missing key does.
void RAIDMeter::takeMainline(const MdArray &array) {
  if (!array.found)
    return;
  mainline_ = true;
  md_ = array;
  diskCount_ = std::min(array.disks, MAX_DISKS);
}

int RAIDMeter::raidparse(const std::string &line) {
  // Only blanks and newlines separate the words of a line.
  std::string::size_type start = line.find_first_not_of(" \n");
  if (start == std::string::npos)
    return 1;
  std::string::size_type end = line.find_first_of(" \n", start);
  std::string key = line.substr(start, end - start);
  std::string value;
  if (end != std::string::npos) {
    std::string::size_type vstart = line.find_first_not_of(" \n", end);
    if (vstart != std::string::npos)
      value = line.substr(vstart, line.find_first_of(" \n", vstart) - vstart);
  }
  if (value.empty())
    return 0;
  if (value.size() > MAX_VALUE)
    value.resize(MAX_VALUE);

  if (find1(key.c_str(), "md_disk_count", device_)) {
    diskCount_ = std::min(readInt(value.c_str()), MAX_DISKS);
    sawCount_ = true;
  }
  else if (find1(key.c_str(), "md_working_disk_map", device_))
    workingMap_ = value;
  else if (find1(key.c_str(), "md_resync_status", device_))
    resyncStatus_ = value;
  return 0;
}

// The key matches only when it is the whole name with this device's number.
int RAIDMeter::find1(const char *key, const char *name, int device) const {
  char expected[81];
  snprintf(expected, sizeof(expected), "%s.%d", name, device);
  return strncmp(key, expected, 80) == 0;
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
