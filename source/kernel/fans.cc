/*
 * Lists the fans of each hwmon chip and reads their speeds. listFans does the searching and stores
 * full paths in each FanSensor, so readFan only opens the files named there and needs no second
 * search.
 */
#include "source/kernel/fans.h"

#include "source/kernel/sensorname.h"
#include "source/kernel/sysfstree.h"


static bool fansIn(SysfsTree &tree, const HwmonChip &chip, const std::string &dir,
                   std::vector<FanSensor> &fans) {
  if (!tree.exists(dir))
    return false;
  std::vector<unsigned> numbers = sensorNumbers(tree, dir, "fan");
  for (unsigned n : numbers) {
    FanSensor f;
    f.chip = chip.fullName.empty() ? chip.prefix : chip.fullName;
    f.number = n;
    std::string stem = dir + "/fan" + std::to_string(n);
    f.input = stem + "_input";
    f.max = tree.exists(stem + "_max") ? stem + "_max" : "";
    if (!tree.readWord(stem + "_label", f.label))
      f.label.clear();
    fans.push_back(f);
  }
  return !numbers.empty();
}

std::vector<FanSensor> listFans(SysfsTree &tree) {
  std::vector<FanSensor> fans;
  // The device directory is tried only when the chip's own directory has no numbered fan, so no
  // chip contributes fans from both.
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
  // A fan standing at 0 rpm is a valid reading, but a maximum of 0 gives no scale and counts as
  // none.
  if (!fan.max.empty() && tree.readCount(fan.max, v) && v > 0) {
    r.haveMax = true;
    r.maxRpm = (double)v;
  }
  return r;
}
