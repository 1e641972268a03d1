// The battery, sensor, RAID and pressure meters through the binary on the
// sources current kernels offer: the power supply class, hwmon and thermal
// zones, the mainline /proc/mdstat and /proc/pressure, from fixture trees
// over /proc and /sys.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/harness.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

const int kBarX = 66;

std::string fixture(const std::string &name) {
  return vk::readFile(std::string(VORKELL_FIXTURES) + "/" + name);
}

class NewSources : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_PROC_FIXTURE();
    vk::DisplayTest::SetUp();
  }

  // The binary ends before showing anything, with status 1 (a meter's
  // source missing at start is a failure) and err on stderr.
  void expectFailedStart(const vk::ProcFixture &fx, const std::string &title,
                       const std::vector<std::string> &args, const std::string &err) {
    vk::RunResult r = vk::runToEnd(
        fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(title, args))), vk::cleanEnv());
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.out, "");
  }
};

// ---- battery -----------------------------------------------------------------

// One row, bar 17 to 153, 112 wide.  Two batteries hold 31.81 of 67.37 Wh,
// 47.2%: AVAIL 66-117.  Taking the second out leaves 11.81 of 27.37, 43.2%:
// AVAIL 66-113.
TEST_F(NewSources, BatteriesOfThePowerSupplyClassAddUp) {
  vk::ProcFixture fx; // no /proc/apm
  fx.overSys("battery-two");
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "supply-two", {"+battery", "-xrm", "*batteryPriority: 1"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "supply-two", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 117, 80, px("blue"))) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 118, 80, px("red")));
  EXPECT_GT(inText(w, 1, 153, 30, "black"), 0);      // BTRY
  EXPECT_GT(inText(w, kBarX, 12, 30, "blue"), 0);    // AVAIL

  std::filesystem::remove_all(fx.sysRoot() + "/class/power_supply/BAT1");
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 114, 80, px("red"))) << p.errSoFar();
  EXPECT_EQ(vk::pixelAt(dpy_, w, 113, 80), px("blue"));
  quit(p, w);
}

// 3 of 4 Ah, charging: AVAIL 66-149 in the charge colour, and its legend word.
TEST_F(NewSources, AChargingBatteryShowsInTheChargeColour) {
  vk::ProcFixture fx;
  fx.overSys("battery-charging");
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "supply-charging", {"+battery", "-xrm", "*batteryPriority: 1"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "supply-charging", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 149, 80, px("green"))) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 150, 80, px("red")));
  EXPECT_TRUE(vk::waitUntil([&] { return inText(w, kBarX, 12, 30, "green") > 0; }));
  EXPECT_EQ(inText(w, kBarX, 12, 30, "blue"), 0);
  EXPECT_EQ(vk::countPixels(dpy_, w, kBarX, 17, 113, 137, px("blue")), 0);
  quit(p, w);
}

TEST_F(NewSources, NoBatteryAnywhereEndsTheRunAsWithoutApm) {
  vk::ProcFixture fx;
  fx.overSys("battery-none");
  expectFailedStart(fx, "supply-none", {"+battery"}, "Can not open file : /proc/apm\n");
}

// ---- temperatures -----------------------------------------------------------

// Two rows, bars at y 17 and 94.  coretemp/temp1 reads 52 of a maximum 80:
// ACT 66-123, HIGH 124-154, the rest 155-178, titled by its driver label cut
// to the column.  The acpitz zone reads 37 below its critical trip at 100:
// ACT 66-106, HIGH to the end, titled by the default label key RTMP.
TEST_F(NewSources, HwmonAndThermalZoneTemperatures) {
  vk::ProcFixture fx; // no /proc/sys/dev/sensors
  fx.overSys("temps");
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "sysfs-temps", {"+lmstemp", "-xrm", "*lmstemp1: coretemp/temp1", "-xrm",
                                    "*lmstemp2: zone/acpitz"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "sysfs-temps", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 123, 40, px("blue"))) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 124, 40, px("aquamarine")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 154, 40, px("aquamarine")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 155, 40, px("red")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 106, 120, px("blue")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 107, 120, px("aquamarine")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 170, 120, px("aquamarine")));
  // "Packa" is five characters wide, "RTMP" four.
  EXPECT_GT(inText(w, 25, 76, 6, "black"), 0);
  EXPECT_EQ(inText(w, 31, 76, 6, "black"), 0);
  EXPECT_GT(inText(w, 19, 153, 6, "black"), 0);
  EXPECT_EQ(inText(w, 25, 153, 6, "black"), 0);
  quit(p, w);
}

// Without the old sensor tree the message names the class looked in.
TEST_F(NewSources, ASensorFoundInNoTreeNamesTheClassLookedIn) {
  vk::ProcFixture fx;
  fx.overSys("temps");
  expectFailedStart(fx, "sysfs-nosensor",
                  {"+lmstemp", "-xrm", "*lmstemp1: k10temp/temp1", "-xrm", "*lmstemp2:"},
                  "Can not find file : /sys/class/hwmon/*/k10temp/temp1\n");
}

// ---- RAID ------------------------------------------------------------------

// Two rows, bars at y 17 and 94.  md0 [UU] with nothing to do: two working
// cells and Done complete.  md1 [UUU_] recovering, 47.3% of the 53 pixels
// from 126: Done 126-150 in the resync colour, ToDo from 151; its fourth
// cell off.
TEST_F(NewSources, MainlineMdstatWithTwoArrays) {
  vk::ProcFixture fx;
  fx.write("mdstat", fixture("raid/mdrecovery"));
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "md-mainline", {"-xrm", "*RAID: True", "-xrm", "*RAIDdevicecount: 2",
                                    "-xrm", "*RAIDPriority: 1"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "md-mainline", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 170, 40, px("green"))) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 70, 40, px("green2")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 100, 40, px("green2")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 150, 120, px("yellow")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 151, 120, px("red")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 70, 120, px("green2")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 116, 120, px("red")));

  // The recovery ends: the fourth cell comes on, Done turns complete.
  fx.replace("mdstat", "md0 : active raid1 sdb1[1] sda1[0]\n"
                       "      1048512 blocks super 1.2 [2/2] [UU]\n      \n"
                       "md1 : active raid5 sdg1[4] sdf1[2] sde1[1] sdd1[0]\n"
                       "      3142656 blocks super 1.2 level 5, 512k chunk, algorithm 2 "
                       "[4/4] [UUUU]\n      \nunused devices: <none>\n");
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 116, 120, px("green2"))) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 170, 120, px("green")));
  quit(p, w);
}

// ---- pressure --------------------------------------------------------------

// One row, bar 17 to 153.  12.5, 30 and 60 of 300: CPU 66-69, MEM 70-80,
// IO 81-102, IDLE from 103.
TEST_F(NewSources, PressureOfCpuMemoryAndIo) {
  vk::ProcFixture fx;
  for (const char *f : {"cpu", "memory", "io"})
    fx.write(std::string("pressure/") + f, fixture(std::string("pressure/full/") + f));
  vk::Process p(
      fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs("pressure-rows", {"+pressure"}))),
      vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "pressure-rows", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 69, 80, px("blue"))) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 70, 80, px("DarkOrange")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 80, 80, px("DarkOrange")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 81, 80, px("red")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 102, 80, px("red")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 103, 80, px("green2")));
  EXPECT_GT(inText(w, 1, 153, 36, "black"), 0);        // PRESS
  EXPECT_GT(inText(w, kBarX, 12, 18, "blue"), 0);      // CPU
  EXPECT_GT(inText(w, kBarX + 60, 12, 24, "green2"), 0); // IDLE
  quit(p, w);
}

TEST_F(NewSources, WithoutPressureFilesTheRunEnds) {
  vk::ProcFixture fx; // a kernel without pressure stall information
  expectFailedStart(fx, "pressure-none", {"+pressure"},
                  "Can not open file : /proc/pressure/cpu\n");
}

} // namespace
