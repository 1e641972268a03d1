// The sensor meter through the binary over fixture trees laid over /sys:
// two chips of one name told apart by the names the sensors command gives
// them, and the values a broken driver writes, which must neither paint over
// the title column nor pass for a real temperature.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/conduct.h"
#include "support/harness.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// One meter per row; a row's bar runs from x 66 to 177, 112 pixels.
const int kBarX = 66;
const long kModestKiB = 24 * 1024;

class Temperatures : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_PROC_FIXTURE();
    vk::DisplayTest::SetUp();
  }

  // Pixels of any of the meter's colours left of the bar, over the rows.
  int barColoursInTitleColumn(Window w, int y, int height) {
    int n = 0;
    for (const char *c : {"blue", "aquamarine", "red"})
      n += vk::countPixels(dpy_, w, 0, y, kBarX - 2, height, px(c));
    return n;
  }
};

// nvme-pci-0100 reads 35.85 degrees, nvme-pci-0200 52.85, both chips named
// nvme: by their sensors names each row shows its own drive, where the bare
// chip name finds the first drive twice.  Rows at y 40 and 120; 35.85 fills
// 40 pixels (66-105), 52.85 fills 59 (66-124).
TEST_F(Temperatures, TwoChipsOfOneNameAreToldApartByTheirSensorsNames) {
  vk::ProcFixture fx;
  fx.overSys("nvme-two");
  struct {
    const char *title, *first, *second;
    const char *at115[2]; // the colour at x 115 of each row
  } cases[] = {
      {"vk-nvme-full", "nvme-pci-0100/Composite", "nvme-pci-0200/Composite",
       {"aquamarine", "blue"}},
      {"vk-nvme-input", "nvme-pci-0100/temp1", "nvme-pci-0200/temp1", {"aquamarine", "blue"}},
      // Today's form keeps finding the first chip of the name.
      {"vk-nvme-bare", "nvme/temp1", "nvme/Composite", {"aquamarine", "aquamarine"}},
  };
  for (const auto &c : cases) {
    vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                      c.title, {"+lmstemp", "-xrm", std::string("*lmstemp1: ") + c.first,
                                "-xrm", std::string("*lmstemp2: ") + c.second}))),
                  vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, c.title, p);
    ASSERT_NE(w, 0u) << c.title << ": " << p.errSoFar();
    const int rows[] = {40, 120};
    for (int r = 0; r < 2; r++) {
      EXPECT_TRUE(vk::waitForPixel(dpy_, w, 100, rows[r], px("blue")))
          << c.title << " row " << r << ": " << p.errSoFar();
      EXPECT_TRUE(vk::waitForPixel(dpy_, w, 115, rows[r], px(c.at115[r])))
          << c.title << " row " << r;
      EXPECT_TRUE(vk::waitForPixel(dpy_, w, 130, rows[r], px("aquamarine")))
          << c.title << " row " << r;
    }
    quit(p, w);
  }
}

// A one-chip tree: coretemp with its input and high limit as given.
void coretemp(vk::ProcFixture &fx, const std::string &input, const std::string &max) {
  std::string dir = fx.sysRoot() + "/class/hwmon/hwmon0";
  vk::writeFile(dir + "/name", "coretemp\n");
  vk::writeFile(dir + "/temp1_input", input);
  vk::writeFile(dir + "/temp1_max", max);
}

const char kUnreadable[] = "Can not read temperature : /sys/class/hwmon/hwmon0/temp1_input\n";

// One row, bar at y 17 to 153.  A limit of 80 fills the headroom to x 154
// from an empty temperature; a limit taken as none leaves the scale top.
TEST_F(Temperatures, BrokenValuesNeitherPaintOverTheTitleNorPassForAReading) {
  struct Case {
    const char *what, *input, *max;
    int blueTo;          // the last blue column, kBarX - 1 for none
    int aquamarineTo;    // the last aquamarine one
    const char *err;
  } cases[] = {
      {"below zero", "-45000\n", "80000\n", kBarX - 1, 154, ""},
      {"input beyond any sensor", "9223372036854775807\n", "80000\n", kBarX - 1, 154,
       kUnreadable},
      {"limit beyond any sensor", "50000\n", "9223372036854775807\n", 121, 177, ""},
      {"nan", "nan\n", "80000\n", kBarX - 1, 154, kUnreadable},
      {"1e30", "1e30\n", "80000\n", kBarX - 1, 154, kUnreadable},
      {"40 digits", "1234567890123456789012345678901234567890\n", "80000\n", kBarX - 1, 154,
       kUnreadable},
      {"empty", "", "80000\n", kBarX - 1, 154, kUnreadable},
  };
  for (const Case &c : cases) {
    vk::ProcFixture fx; // no /proc/sys/dev/sensors
    fx.overSys();
    coretemp(fx, c.input, c.max);
    std::string title = "vk-temp-" + std::to_string(&c - cases);
    vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                      title, {"+lmstemp", "-xrm", "*lmstemp1: coretemp/temp1", "-xrm",
                              "*lmstemp2:", "-xrm", "*lmstempPriority: 1"}))),
                  vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, title, p);
    ASSERT_NE(w, 0u) << c.what << ": " << p.errSoFar();
    // The idle colour shows once the first sample is drawn.
    EXPECT_TRUE(vk::waitForPixel(dpy_, w, c.aquamarineTo, 80, px("aquamarine")))
        << c.what << ": " << p.errSoFar();
    EXPECT_EQ(barColoursInTitleColumn(w, 17, 137), 0) << c.what;
    EXPECT_GT(inText(w, 1, 153, 30, "black"), 0) << c.what << ": the title TMP";
    if (c.blueTo >= kBarX) {
      EXPECT_EQ(vk::pixelAt(dpy_, w, c.blueTo, 80), px("blue")) << c.what;
    }
    EXPECT_NE(vk::pixelAt(dpy_, w, c.blueTo + 1, 80), px("blue")) << c.what;
    if (c.aquamarineTo < 177) {
      EXPECT_EQ(vk::pixelAt(dpy_, w, c.aquamarineTo + 1, 80), px("red")) << c.what;
    }
    vk::Conduct conduct = vk::watchConduct(dpy_, p, title, 1);
    vk::expectSound(conduct, c.what, kModestKiB);
    EXPECT_EQ(conduct.result.err, c.err) << c.what;
  }
}

// A chip whose input is no file: the message names that file, not the old
// sensor tree the machine does not have; a chip not there at all, the class
// it was looked for in.
TEST_F(Temperatures, ASensorNotFoundIsNamedWhereItWasLookedFor) {
  struct {
    const char *name, *err;
  } cases[] = {
      {"coretemp/temp1", "Can not open file : /sys/class/hwmon/hwmon0/temp1_input\n"},
      {"k10temp/temp1", "Can not find file : /sys/class/hwmon/*/k10temp/temp1\n"},
  };
  for (const auto &c : cases) {
    vk::ProcFixture fx;
    fx.overSys();
    std::string dir = fx.sysRoot() + "/class/hwmon/hwmon0";
    vk::writeFile(dir + "/name", "coretemp\n");
    ASSERT_EQ(mkdir((dir + "/temp1_input").c_str(), 0755), 0);
    vk::RunResult r = vk::runToEnd(
        fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
            "vk-nosensor", {"+lmstemp", "-xrm", std::string("*lmstemp1: ") + c.name, "-xrm",
                            "*lmstemp2:"}))),
        vk::cleanEnv());
    ASSERT_FALSE(r.timedOut) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
}

} // namespace
