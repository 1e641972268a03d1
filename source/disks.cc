#include "source/disks.h"

#include <algorithm>
#include <cctype>

namespace {

// A partition's name is its disk's and a number, after a "p" where the
// disk's name ends in a digit (sda1, nvme0n1p1, mmcblk0p2).
bool partitionOf(const std::string &name, const std::string &disk) {
  if (name.size() <= disk.size() || name.compare(0, disk.size(), disk) != 0)
    return false;
  size_t i = disk.size();
  if (name[i] == 'p' && std::isdigit((unsigned char)disk.back()))
    i++;
  if (i == name.size())
    return false;
  for (; i < name.size(); i++)
    if (!std::isdigit((unsigned char)name[i]))
      return false;
  return true;
}

} // namespace

std::vector<std::string> diskRowDevices(const DiskStatsReadings &readings,
                                        const std::vector<std::string> &named) {
  std::vector<std::string> out;
  std::vector<std::string> disks; // every whole disk so far, to know partitions by
  for (const DiskDeviceCounters &d : readings.devices) {
    if (!named.empty()) {
      if (std::find(named.begin(), named.end(), d.name) != named.end())
        out.push_back(d.name);
      continue;
    }
    bool partition = std::any_of(disks.begin(), disks.end(),
                                 [&](const std::string &disk) { return partitionOf(d.name, disk); });
    if (partition)
      continue;
    disks.push_back(d.name);
    if (d.name.compare(0, 3, "dm-") != 0 && d.name.compare(0, 4, "loop") != 0)
      out.push_back(d.name);
  }
  return out;
}
