// The battery and wireless meters through the binary, with their kernel
// files taken from fixture trees over /proc.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/hotplug.h"

#include <string>
#include <vector>

namespace {

const int kBarX = 66;

class BtryWl : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_PROC_FIXTURE();
    vk::DisplayTest::SetUp();
  }
};

// Battery at 87% above one wireless meter (qualities 57 and 0: the idle
// interface gets no row).  Two rows: bars at y 17 and 94, 59 high.
TEST_F(BtryWl, BatteryAndWirelessRowsShowTheirReadings) {
  vk::ProcFixture fx("btrywl-rows");
  vk::Process p(fx.wrap(vk::vorkellArgv(
                    vk::pinnedWindowArgs("btrywl-rows", {"+battery", "+wireless"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "btrywl-rows");
  ASSERT_NE(w, 0u) << p.errSoFar();

  // AVAIL is 97 of 112 pixels wide; USED takes the rest.
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, kBarX + 40, 40, px("blue"))) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, kBarX + 105, 40, px("red")));
  EXPECT_GT(inText(w, 1, 76, 30, "black"), 0);            // BTRY
  EXPECT_GT(inText(w, kBarX, 12, 30, "blue"), 0);         // AVAIL
  EXPECT_GT(inText(w, kBarX + 36, 12, 24, "red"), 0);     // USED

  // Quality 57 is good and fills 106 of 112 pixels on the scale of 60.
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, kBarX + 50, 100, px("green")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, kBarX + 110, 100, px("blue")));
  EXPECT_GT(inText(w, 1, 153, 30, "black"), 0);           // WL
  EXPECT_GT(inText(w, kBarX + 6, 89, 72, "blue"), 0);     // Link-Quality
  EXPECT_EQ(inText(w, kBarX + 6, 89, 72, "green"), 0);

  quit(p, w);
}

// One row per live interface, each following its own: qualities 57 (good,
// of 60), 12 (fair, of 30) and 33 (good, of 60).  Bars at y 17, 68, 119.
TEST_F(BtryWl, EveryLiveInterfaceGetsItsOwnRow) {
  vk::ProcFixture fx("btrywl-three");
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs("btrywl-three", {}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "btrywl-three");
  ASSERT_NE(w, 0u) << p.errSoFar();

  struct {
    int y, split; // the first pixel column past field 0, from the bar's left
    const char *colour;
  } rows[] = {{17, 106, "green"}, {68, 45, "yellow"}, {119, 62, "green"}};
  for (auto &r : rows) {
    EXPECT_TRUE(vk::waitForPixel(dpy_, w, kBarX + r.split - 3, r.y + 5, px(r.colour)))
        << "row at " << r.y;
    EXPECT_TRUE(vk::waitForPixel(dpy_, w, kBarX + r.split + 2, r.y + 5, px("blue")))
        << "row at " << r.y;
  }
  quit(p, w);
}

// A meter whose source is missing at start is a failure: status 1.
TEST_F(BtryWl, BatteryWithoutApmEndsTheRun) {
  vk::ProcFixture fx; // no /proc/apm
  fx.overSys();       // and no battery in the power supply class
  vk::RunResult r = vk::runToEnd(
      fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs("btrywl-noapm", {"+battery"}))),
      vk::cleanEnv());
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can not open file : /proc/apm\n");
  EXPECT_EQ(r.out, "");
}

// The wireless file gone for a while (the card's driver unloaded): the row
// waits for it.
TEST_F(BtryWl, AVanishingWirelessFileLeavesTheRowWaiting) {
  vk::ProcFixture fx("btrywl-wireless");
  std::string text = vk::readFile(fx.root() + "/net/wireless");
  vk::Process p(
      fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs("btrywl-vanish", {"+wireless"}))),
      vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "btrywl-vanish");
  ASSERT_NE(w, 0u) << p.errSoFar();
  vk::expectGoneAndBack(
      {dpy_, w, p, kBarX + 50, 30, px("green"),
       "vorkell: /proc/net/wireless: gone; the wireless meter waits for it\n"},
      [&] { fx.remove("net/wireless"); }, [&] { fx.replace("net/wireless", text); });
}

} // namespace
