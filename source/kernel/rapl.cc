/*
 * Finds the package zones of the powercap class and reads each one's name, energy counter and
 * range through the SysfsTree handed in.
 */
#include "source/kernel/rapl.h"

#include "source/kernel/sysfstree.h"

std::vector<std::string> listRaplPackages(SysfsTree &tree) {
  std::vector<std::string> zones;
  for (const std::string &entry : tree.list("/class/powercap")) {
    unsigned n;
    std::string name;
    if (isNumbered(entry, "intel-rapl:", n) &&
        tree.readWord("/class/powercap/" + entry + "/name", name) &&
        name.compare(0, 7, "package") == 0)
      zones.push_back(entry);
  }
  return zones;
}

RaplZone readRaplZone(SysfsTree &tree, const std::string &zone) {
  RaplZone z;
  z.zone = zone;
  std::string dir = "/class/powercap/" + zone + "/";
  tree.readWord(dir + "name", z.name);
  // Both counts must be read, and a range of 0 is refused since it could not serve as the
  // counter's wrap.
  z.readable = tree.readCount(dir + "energy_uj", z.energyUj) &&
               tree.readCount(dir + "max_energy_range_uj", z.maxEnergyRangeUj) &&
               z.maxEnergyRangeUj > 0;
  return z;
}
