#ifndef VORKELL_SOURCE_DISKS_H
#define VORKELL_SOURCE_DISKS_H

// Which of the disks a source lists get a row each.

#include "source/readings.h"

#include <string>
#include <vector>

// The devices a disk row each: the ones named, else every whole disk, that
// is neither a partition (the name of a whole disk listed before it and a
// number: sda1, nvme0n1p1) nor a device-mapper or loop device
// (dm-0, loop3), which only stand for other disks' sectors.
std::vector<std::string> diskRowDevices(const DiskStatsReadings &readings,
                                        const std::vector<std::string> &named);

#endif
