// Graphics cards' load and video memory, and the rule that a sleeping card
// is never woken: none of its files but the power state is read.

#include <gtest/gtest.h>

#include "source/kernel/drm.h"
#include "support/harness.h"
#include "support/recordingtree.h"

namespace {

// The test runs over a fixture tree wrapped so that each read is recorded, which lets it check
// both the list and what making the list cost.
TEST(Gpus, TheCardsOfferingTheirLoadInCardOrder) {
  vk::RecordingTree tree(vk::sysFixture("drm"));
  // Connectors, render nodes and a card without a load file are not cards
  // to show.
  EXPECT_EQ(listGpus(tree), (std::vector<std::string>{"card0", "card1", "card2"}));
  // The message indexes the first read, which is fine because gtest evaluates the streamed part
  // only when the check fails, that is, when the list isn't empty.
  EXPECT_TRUE(tree.reads().empty()) << "listing the cards read " << tree.reads()[0];
}

TEST(Gpus, ABusyCardWithHalfItsMemoryUsed) {
  vk::RecordingTree tree(vk::sysFixture("drm"));
  GpuReading g = readGpu(tree, "card0");
  EXPECT_TRUE(g.awake);
  ASSERT_TRUE(g.haveBusy);
  EXPECT_EQ(g.busyPercent, 40);
  ASSERT_TRUE(g.haveVram);
  EXPECT_EQ(g.vramUsed, 4294967296.0);
  EXPECT_EQ(g.vramTotal, 8589934592.0);
}

TEST(Gpus, ASleepingCardShowsIdleAndIsNotWoken) {
  vk::RecordingTree tree(vk::sysFixture("drm"));
  GpuReading g = readGpu(tree, "card1");
  EXPECT_FALSE(g.awake);
  EXPECT_FALSE(g.haveBusy);
  // The percentage stays 0 even though haveBusy is false, so a caller that draws the number
  // without looking at the flag still shows an idle card.
  EXPECT_EQ(g.busyPercent, 0);
  EXPECT_FALSE(g.haveVram);
  // Comparing the whole list, not just looking for one entry, makes an extra read of any other
  // file fail the test.
  EXPECT_EQ(tree.reads(),
            std::vector<std::string>{"/class/drm/card1/device/power/runtime_status"});
}

TEST(Gpus, ACardTheKernelNeverPutsToSleepIsRead) {
  vk::RecordingTree tree(vk::sysFixture("drm"));
  GpuReading g = readGpu(tree, "card2");
  EXPECT_TRUE(g.awake);
  EXPECT_EQ(g.busyPercent, 15);
  EXPECT_EQ(g.vramUsed, 268435456.0);
}

TEST(Gpus, PowerStates) {
  // The status is passed as the file holds it, newline included. Matching is exact and
  // case-sensitive: "Active" counts as asleep, and so do "resuming", an empty line and "error".
  struct Case {
    const char *status;
    bool awake;
  } cases[] = {{"active\n", true},      {"unsupported\n", true}, {"suspended\n", false},
               {"suspending\n", false}, {"resuming\n", false},   {"error\n", false},
               {"\n", false},           {"Active\n", false}};
  for (const Case &c : cases)
    EXPECT_EQ(cardAwake(c.status), c.awake) << c.status;
}

// Too large is clamped, impossible is dropped: 250 percent reads as 100 and 9000 bytes used of
// 4000 as 4000, while a total of 0 or a load of -5 leaves its have flag false.
TEST(Gpus, OddValuesStayInsideTheirBounds) {
  std::string root = vk::makeTempDir("drm-odd");
  std::string dev = root + "/class/drm/card0/device";
  vk::writeFile(dev + "/gpu_busy_percent", "250\n");
  vk::writeFile(dev + "/mem_info_vram_used", "9000\n");
  vk::writeFile(dev + "/mem_info_vram_total", "4000\n");
  vk::RecordingTree tree(root);
  GpuReading g = readGpu(tree, "card0"); // no power state: always on
  EXPECT_TRUE(g.awake);
  EXPECT_EQ(g.busyPercent, 100);
  EXPECT_EQ(g.vramUsed, 4000);
  vk::writeFile(dev + "/mem_info_vram_total", "0\n");
  vk::writeFile(dev + "/gpu_busy_percent", "-5\n");
  vk::RecordingTree again(root);
  g = readGpu(again, "card0");
  EXPECT_FALSE(g.haveVram);
  EXPECT_FALSE(g.haveBusy);
}

} // namespace
