// /proc/diskstats device by device, and which devices get a row.

#include "source/disks.h"
#include "source/kernel/diskstats.h"

#include <gtest/gtest.h>

namespace {

TEST(DiskStats, ReadsTheSectorsOfEveryWholeLine) {
  DiskStatsReadings r;
  // Sectors read is the sixth field and sectors written the tenth, so vda gives 3263890 and
  // 5672400. The short line, the garbage and the empty line give no device and do not stop the
  // parse.
  parseDiskStats(" 254       0 vda 46640 10548 3263890 75067 15818 10982 5672400 8160 0 14708\n"
                 "   8       1 sda1 4 0 8 0\n"               // the old partition lines: too short
                 "garbage\n\n"
                 "   7       0 loop0 0 0 0 0 0 0 0 0 0 0 0\n",
                 r);
  ASSERT_EQ(r.devices.size(), 2u);
  EXPECT_EQ(r.devices[0].name, "vda");
  EXPECT_EQ(r.devices[0].sectorsRead, 3263890u);
  EXPECT_EQ(r.devices[0].sectorsWritten, 5672400u);
  EXPECT_EQ(r.devices[1].name, "loop0");
}

TEST(DiskStats, ARowForEveryWholeDiskOrExactlyTheNamedOnes) {
  DiskStatsReadings r;
  for (const char *name : {"sda", "sda1", "sdaa", "nvme0n1", "nvme0n1p2", "mmcblk0", "mmcblk0p1",
                           "loop0", "dm-0", "md0", "vdb"})
    r.devices.push_back({name, 0, 0});
  // An empty list drops partitions, loop0 and dm-0 but keeps md0.
  EXPECT_EQ(diskRowDevices(r, {}),
            (std::vector<std::string>{"sda", "sdaa", "nvme0n1", "mmcblk0", "md0", "vdb"}));
  // Named devices come out in the order of the readings, and an unknown name is ignored.
  EXPECT_EQ(diskRowDevices(r, {"dm-0", "sda1", "nosuch"}),
            (std::vector<std::string>{"sda1", "dm-0"}));
}

} // namespace
