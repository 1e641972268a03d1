/*
 * Finds the fans of the hwmon chips in sysfs and reads their speeds. listFans notes the paths of
 * each fan, and readFan reads those paths again at every call without another search.
 */
#include "source/fans.h"

#include "source/sensorname.h"
#include "source/sysfstree.h"

#include <algorithm>

static bool endsWith(const std::string &s, const std::string &end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

static bool fansIn(SysfsTree &tree, const HwmonChip &chip, const std::string &dir,
                   std::vector<FanSensor> &fans) {
  std::vector<FanSensor> found;
  for (const std::string &entry : tree.list(dir)) {
    unsigned n;
    // endsWith runs first, so the entry has the six characters that substr takes off.
    if (!endsWith(entry, "_input") || !isNumbered(entry.substr(0, entry.size() - 6), "fan", n))
      continue;
    FanSensor f;
    f.chip = chip.fullName.empty() ? chip.prefix : chip.fullName;
    f.number = n;
    std::string stem = dir + "/fan" + std::to_string(n);
    f.input = dir + "/" + entry;
    f.max = tree.exists(stem + "_max") ? stem + "_max" : "";
    if (!tree.readWord(stem + "_label", f.label))
      f.label.clear();
    found.push_back(f);
  }
  // Sorted by number within the chip, so that fan10 comes after fan9.
  std::sort(found.begin(), found.end(),
            [](const FanSensor &a, const FanSensor &b) { return a.number < b.number; });
  fans.insert(fans.end(), found.begin(), found.end());
  return !found.empty();
}

std::vector<FanSensor> listFans(SysfsTree &tree) {
  std::vector<FanSensor> fans;
  // The device subdirectory is searched only when the chip's own directory has no fan.
  for (const HwmonChip &chip : listHwmonChips(tree))
    if (!fansIn(tree, chip, chip.dir, fans))
      fansIn(tree, chip, chip.dir + "/device", fans);
  return fans;
}

FanReading readFan(SysfsTree &tree, const FanSensor &fan) {
  FanReading r;
  uint64_t v;
  if (tree.readCount(fan.input, v)) {
    r.readable = true;
    r.rpm = (double)v;
  }
  // A maximum of 0 is treated as none.
  if (!fan.max.empty() && tree.readCount(fan.max, v) && v > 0) {
    r.haveMax = true;
    r.maxRpm = (double)v;
  }
  return r;
}
