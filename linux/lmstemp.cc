#include "linux/lmstemp.h"

#include "x11/xwin.h"
#include "source/snapshot.h"
#include "util/die.h"
#include "util/kernelfile.h"
#include "util/number.h"
#include "source/cannotopen.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

static bool isKind(const std::string &path, mode_t kind) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// The scale top is the number after the legend's last '/'.
static int scaleTop(const char *caption) {
  const char *slash = strrchr(caption, '/');
  return slash ? readInt(slash + 1) : 100;
}

// As many characters as the title column holds beside a used label.
static const std::string::size_type TITLE_CHARS = 5;

// The colour of each field, in order: the temperature, the headroom up to
// the limit, the rest of the scale.  The temperature turns to the high
// colour at the limit.
static const char *const COLOR_KEYS[] = {LMSTEMP_ACT_COLOR, LMSTEMP_IDLE_COLOR,
                                         LMSTEMP_HIGH_COLOR};

LmsTemp::LmsTemp(XWin *parent, const char *filename, const char *label,
                 const char *caption, const char *root, const char *sysClass)
    : FieldMeter<float>(parent, 3, label ? label : "TMP", caption, 1, 1, 0),
      root_(root), highest_(100), actColor_(0), highColor_(0), inSysfs_(false) {
  if (!checksensors(filename)) {
    inSysfs_ = findSysfsSensor(sysClass, filename, sysfs_);
    if (!inSysfs_) {
      warn("Can not find file : %s/*/%s\n", root_.c_str(), filename);
      parent_->done(1);
    } else if (!label && !sysfs_.label.empty()) {
      title(sysfs_.label.substr(0, TITLE_CHARS).c_str());
    }
  }
  highest_ = scaleTop(caption);
}

LmsTemp::~LmsTemp() {}

void LmsTemp::checkResources() {
  FieldMeter<float>::checkResources();
  setfieldcolors(COLOR_KEYS);
  actColor_ = colors_[0];
  highColor_ = colors_[2];
  checkCommonResources("lmstemp", PRIORITY | USEDFORMAT);
}

void LmsTemp::checkevent() {
  getlmstemp();
  drawfields(0);
}

bool LmsTemp::checksensors(const char *name) {
  DIR *dir = opendir(root_.c_str());
  if (!dir)
    return false;
  bool found = false;
  while (!found) {
    struct dirent *entry = readdir(dir);
    if (!entry)
      break;
    if (entry->d_name[0] == '.')
      continue;
    std::string chip = root_ + "/" + entry->d_name;
    if (isKind(chip, S_IFDIR))
      found = searchChip(chip, name);
  }
  closedir(dir);
  return found;
}

bool LmsTemp::searchChip(const std::string &chip, const char *name) {
  DIR *dir = opendir(chip.c_str());
  if (!dir) {
    warn("The directory %s exists but cannot be read.\n", chip.c_str());
    return false;
  }
  size_t len = strlen(name);
  bool found = false;
  while (!found) {
    struct dirent *entry = readdir(dir);
    if (!entry)
      break;
    std::string path = chip + "/" + entry->d_name;
    if (strncmp(entry->d_name, name, len) == 0 && isKind(path, S_IFREG)) {
      sensorFile_ = path;
      found = true;
    }
  }
  closedir(dir);
  return found;
}

void LmsTemp::getlmstemp() {
  if (inSysfs_) {
    getSysfsTemp();
    return;
  }
  TextStream in;
  if (!Snapshot::shared().open(sensorFile_.c_str(), in)) {
    reportCannotOpen(sensorFile_.c_str());
    parent_->done(1);
    return;
  }
  readlmstemp(in);
}

void LmsTemp::readlmstemp(std::istream &in) {
  total_ = highest_;
  // The limits may be written with decimals; whole ones read the same.
  float high = 0, low = 0;
  float temp = fields_[0];
  if (in >> high && in >> low && in >> temp)
    fields_[0] = temp;
  showReading(high, true);
}

void LmsTemp::getSysfsTemp() {
  std::string input, max, crit;
  if (!readKernelFile(sysfs_.input, input)) {
    reportCannotOpen(sysfs_.input.c_str());
    parent_->done(1);
    return;
  }
  bool haveMax = !sysfs_.max.empty() && readKernelFile(sysfs_.max, max);
  bool haveCrit = !sysfs_.crit.empty() && readKernelFile(sysfs_.crit, crit);
  readSysfsTemp(input, haveMax ? &max : nullptr, haveCrit ? &crit : nullptr);
}

// The high limit is the chip's maximum, else its critical limit, else the
// top of the scale.
void LmsTemp::readSysfsTemp(const std::string &input, const std::string *max,
                            const std::string *crit) {
  total_ = highest_;
  readMillidegrees(input, fields_[0]);
  float high = (float)highest_;
  if (!(max && readMillidegrees(*max, high)) && crit)
    readMillidegrees(*crit, high);
  showReading(high, false);
}

// Field 0 turns to the high colour when the temperature reaches the chip's
// limit or fills the scale together with the headroom: a reading over the
// limit is never shown in the normal colour.  A sysfs limit often lies at
// or beyond the scale top (a critical 100 degrees), so there only the
// temperature itself reaching the top counts, not the headroom.
void LmsTemp::showReading(float high, bool headroomFills) {
  // Readings near the float limits must not make the headroom infinite.
  float headroom = std::min(high - fields_[0], FLT_MAX);
  bool atLimit = !(headroom > 0);
  fields_[1] = atLimit ? 0 : headroom;

  float rest = total_ - fields_[1] - fields_[0];
  bool scaleFull = !(rest > 0);
  fields_[2] = scaleFull ? 0 : rest;

  bool full = headroomFills ? scaleFull : !(fields_[0] < total_);
  setfieldcolor(0, (atLimit || full) ? highColor_ : actColor_);
  setUsed(fields_[0], total_);
}
