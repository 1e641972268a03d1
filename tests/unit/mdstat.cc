// The mainline /proc/mdstat format: finding one array's block and reading
// its slots, their state and the progress of a sync, and the RAID meter
// falling back to it.

#include "support/harness.h"
#include "support/inprocess.h"

#include "app/vorkell.h"
#include "source/kernel/mdstat.h"
#include "meters/raidmeter.h"
#include "support/pathsource.h"

#include <memory>
#include <sstream>
#include <string>

namespace {

std::string fixture(const std::string &name) {
  return std::string(VORKELL_FIXTURES) + "/raid/" + name;
}

struct ArrayCase {
  const char *what, *text, *name;
  bool found;
  int disks;
  const char *map;
  float done;
};

class MdBlock : public testing::TestWithParam<ArrayCase> {};

TEST_P(MdBlock, ReadsTheArraysOwnBlock) {
  const ArrayCase &c = GetParam();
  MdArray a = readMdArray(c.text, c.name);
  EXPECT_EQ(a.found, c.found);
  EXPECT_EQ(a.disks, c.disks);
  EXPECT_EQ(a.map, c.map);
  EXPECT_FLOAT_EQ(a.done, c.done);
}

const char kTwo[] = "Personalities : [raid1]\n"
                    "md0 : active raid1 sdb1[1] sda1[0]\n"
                    "      1048512 blocks super 1.2 [2/2] [UU]\n"
                    "      \n"
                    "md1 : active raid1 sdc1[2](F) sdd1[1]\n"
                    "      1048512 blocks super 1.2 [2/1] [_U]\n"
                    "      \n"
                    "unused devices: <none>\n";

INSTANTIATE_TEST_SUITE_P(
    Mainline, MdBlock,
    testing::Values(
        ArrayCase{"first", kTwo, "md0", true, 2, "++", 100},
        // Past the first block's line of blanks to the next array.
        ArrayCase{"second", kTwo, "md1", true, 2, "-+", 100},
        ArrayCase{"absent", kTwo, "md2", false, 0, "", 100},
        // md1 is not md10, nor the other way round.
        ArrayCase{"prefix", "md10 : active raid1 a[0] b[1]\n      5 blocks [2/2] [UU]\n",
                  "md1", false, 0, "", 100},
        ArrayCase{"resync",
                  "md0 : active raid1 b[1] a[0]\n      9 blocks [2/2] [UU]\n"
                  "      [=>....]  resync =  8.5% (89216/1048512) finish=0.7min\n",
                  "md0", true, 2, "++", 8.5},
        ArrayCase{"reshape",
                  "md0 : active raid5 a[0] b[1] c[2]\n      9 blocks [3/3] [UUU]\n"
                  "      [=>....]  reshape = 99.9% (1/2)\n",
                  "md0", true, 3, "+++", 99.9f},
        ArrayCase{"pending",
                  "md0 : active raid1 b[1] a[0]\n      9 blocks [2/2] [UU]\n"
                  "      \tresync=PENDING\n",
                  "md0", true, 2, "++", 0},
        ArrayCase{"remote",
                  "md0 : active raid1 b[1] a[0]\n      9 blocks [2/2] [UU]\n"
                  "      \trecover=REMOTE\n",
                  "md0", true, 2, "++", 0},
        // Carriage returns, and an unknown word before the map.
        ArrayCase{"crlf",
                  "md0 : active raid1 b[1] a[0]\r\n      9 blocks [3/2] [U_U]\r\n",
                  "md0", true, 3, "+-+", 100},
        // raid0 and linear print no slots: their members count, not a spare.
        ArrayCase{"raid0",
                  "md0 : active raid0 b[1] a[0](F) c[2](S)\n      9 blocks 512k chunks\n",
                  "md0", true, 2, "+-", 100},
        // A progress line of another array does not count for this one.
        ArrayCase{"othersync",
                  "md0 : active raid1 b[1] a[0]\n      9 blocks [2/2] [UU]\n      \n"
                  "md1 : active raid1 d[1] c[0]\n      9 blocks [2/2] [UU]\n"
                  "      [=>....]  check = 50.0% (1/2)\n",
                  "md0", true, 2, "++", 100}),
    [](const testing::TestParamInfo<ArrayCase> &i) { return std::string(i.param.what); });

Vorkell *application() {
  static Vorkell *app = [] {
    vk::isolateEnvironment();
    return vk::newInProcessApp({"-load", "-cpu", "-swap", "-page", "-int", "-wireless"});
  }();
  return app;
}

std::unique_ptr<RAIDMeter> meterOn(const std::string &path, int device) {
  std::unique_ptr<RAIDMeter> m(new RAIDMeter(application(), vk::raidSourceOn(path), device));
  vk::placeMeter(*m);
  return m;
}

// The old lines win wherever they are; the meter then reads exactly as it
// always did.
TEST(RAIDMainline, ACountLineOfTheDeviceIsReadTheOldWay) {
  std::string path = vk::makeTempDir("mdstat") + "/mdstat";
  vk::writeFile(path, std::string("md_disk_count.0 3\nmd_working_disk_map.0 +++\n"
                                  "md_resync_status.0 resync=40\n\n") + kTwo);
  auto m = meterOn(path, 0);
  m->checkevent();
  EXPECT_FALSE(m->mainline());
  EXPECT_EQ(m->numbits(), 3);
  EXPECT_FLOAT_EQ(m->field(0), 40);
}

// A member fails while the program runs: the row keeps its size and the cell
// turns off; the array vanishing keeps the last picture.
TEST(RAIDMainline, EachSampleFollowsTheBlock) {
  std::string path = vk::makeTempDir("mdstat") + "/mdstat";
  vk::writeFile(path, kTwo);
  auto m = meterOn(path, 0);
  EXPECT_TRUE(m->mainline());
  EXPECT_EQ(m->numbits(), 2);
  EXPECT_STREQ(m->fieldlegend(), "Done/ToDo");

  vk::writeFile(path, "md0 : active raid1 sdb1[1](F) sda1[0]\n"
                      "      1048512 blocks super 1.2 [2/1] [U_]\n"
                      "      [====>......]  recovery = 20.0% (1/5) finish=1.0min\n      \n");
  m->checkevent();
  EXPECT_TRUE(m->bit(0));
  EXPECT_FALSE(m->bit(1));
  EXPECT_FLOAT_EQ(m->field(0), 20);

  vk::writeFile(path, "Personalities : [raid1]\nunused devices: <none>\n");
  m->checkevent();
  EXPECT_FALSE(m->bit(1));
  EXPECT_FLOAT_EQ(m->field(0), 20);
  EXPECT_EQ(m->numbits(), 2);
}

TEST(RAIDMainline, AnArrayMissingAtTheStartIsDisabled) {
  auto m = meterOn(fixture("mdtwo"), 2);
  m->checkevent();
  EXPECT_TRUE(m->disabled());
  EXPECT_EQ(m->numbits(), 1);
  EXPECT_STREQ(m->fieldlegend(), "Disabled");
}

} // namespace
