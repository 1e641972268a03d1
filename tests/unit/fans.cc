// Fans of the hwmon class: which ones, in which order, and their maximum
// and label where the chip gives them.

#include <gtest/gtest.h>

#include "source/kernel/fans.h"
#include "support/harness.h"
#include "support/recordingtree.h"

namespace {

TEST(Fans, EveryFanInputOfEveryChip) {
  vk::RecordingTree tree(vk::sysFixture("fans"));
  std::vector<FanSensor> fans = listFans(tree);
  struct Want {
    const char *chip;
    unsigned number;
    const char *label;
    bool haveMax;
    bool readable;
    double rpm, maxRpm;
  } want[] = {
      {"thinkpad-isa-0000", 1, "", false, true, 2650, 0},
      {"thinkpad-isa-0000", 2, "", false, true, 0, 0}, // stopped
      {"dell_smm-isa-0000", 1, "Processor Fan", true, true, 2400, 4900},
      {"dell_smm-isa-0000", 2, "Video Fan", false, true, 0, 0},
      {"amdgpu-pci-0300", 1, "", true, true, 1800, 3300},
      // By number, not by name: fan2 before fan10.  A maximum of 0 is none;
      // an input that reads nothing (a fan switched off) is not readable.
      {"nct6798-isa-0290", 2, "", false, true, 1210, 0},
      {"nct6798-isa-0290", 7, "", false, false, 0, 0},
      {"nct6798-isa-0290", 10, "", false, true, 870, 0},
  };
  ASSERT_EQ(fans.size(), sizeof want / sizeof want[0]);
  for (size_t i = 0; i < fans.size(); i++) {
    const Want &w = want[i];
    SCOPED_TRACE(std::string(w.chip) + " fan" + std::to_string(w.number));
    EXPECT_EQ(fans[i].chip, w.chip);
    EXPECT_EQ(fans[i].number, w.number);
    EXPECT_EQ(fans[i].label, w.label);
    FanReading r = readFan(tree, fans[i]);
    EXPECT_EQ(r.readable, w.readable);
    EXPECT_EQ(r.rpm, w.rpm);
    EXPECT_EQ(r.haveMax, w.haveMax);
    EXPECT_EQ(r.maxRpm, w.maxRpm);
  }
}

TEST(Fans, AnOlderDriversFilesInItsDeviceDirectory) {
  std::string root = vk::makeTempDir("fans-old");
  vk::writeFile(root + "/class/hwmon/hwmon0/device/name", "w83627hf\n");
  vk::writeFile(root + "/class/hwmon/hwmon0/device/fan1_input", "3100\n");
  vk::writeFile(root + "/class/hwmon/hwmon0/device/fan1_max", "6000\n");
  vk::RecordingTree tree(root);
  std::vector<FanSensor> fans = listFans(tree);
  ASSERT_EQ(fans.size(), 1u);
  EXPECT_EQ(fans[0].chip, "w83627hf-virtual-0"); // no device link: virtual
  FanReading r = readFan(tree, fans[0]);
  EXPECT_EQ(r.rpm, 3100);
  EXPECT_EQ(r.maxRpm, 6000);
}

TEST(Fans, NoHwmonNoFans) {
  vk::RecordingTree tree(vk::makeTempDir("fans-none"));
  EXPECT_TRUE(listFans(tree).empty());
}

} // namespace
