// The load, interrupt and page meters through the binary, with their kernel
// files taken from a fixture tree over /proc.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/harness.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char *const kMeters[] = {"load", "cpu", "mem", "swap", "page", "int"};

// Only the meters named in on are switched on; the window size and font are
// pinned so that the one row lands where the layout puts it: with the 6x10
// font the bar starts at x 66 and y 17 and is 112 wide and 136 high.
std::vector<std::string> args(const std::string &title,
                              const std::vector<std::string> &on,
                              const std::vector<std::string> &more = {}) {
  std::vector<std::string> v = {"-title", title, "-geometry", "184x158",
                                "-font", "6x10"};
  for (const char *m : kMeters) {
    bool wanted = false;
    for (const std::string &o : on)
      wanted = wanted || o == m;
    v.push_back(std::string(wanted ? "+" : "-") + m);
  }
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

const int kBarX = 66, kBarY = 17, kBarWidth = 112, kBarHeight = 136;

// The middle column of cell i of a row of n bits.
int cellMiddle(int i, int n) {
  int left = i == 0 ? kBarX : kBarX + (i * (kBarWidth + 1)) / n + 1;
  int right = i == n - 1 ? kBarX + kBarWidth
                         : kBarX + ((i + 1) * (kBarWidth + 1)) / n - 1;
  return (left + right) / 2;
}

// /proc/interrupts of one processor with IRQs 0 to 15; IRQ i has count
// 1000 + i, plus bump for IRQ 3.
std::string interrupts(int bump) {
  std::string text = "           CPU0       \n";
  for (int i = 0; i < 16; i++) {
    char line[80];
    std::snprintf(line, sizeof line, " %2d: %10d   IO-APIC  %d-edge  dev%d\n", i,
                  1000 + i + (i == 3 ? bump : 0), i, i);
    text += line;
  }
  return text + "NMI:          0   Non-maskable interrupts\nERR:          0\n";
}

class LoadInt : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_PROC_FIXTURE();
    vk::DisplayTest::SetUp();
  }
};

// A load of 7.5 is above the critical threshold 5: on the scale of 37.5 it
// fills 22 of 112 pixels in loadCritColor, and the legend word PROCS turns
// that colour too.
TEST_F(LoadInt, CriticalLoadIsDrawnInTheCriticalColour) {
  vk::ProcFixture fx("loadint");
  fx.write("loadavg", "7.50 6.20 5.10 9/301 4711\n");
  vk::Process p(fx.wrap(vk::vorkellArgv(
                    args("vk-loadcrit", {"load"}, {"-xrm", "*loadCritColor: magenta"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-loadcrit");
  ASSERT_NE(w, 0u) << p.errSoFar();

  EXPECT_TRUE(vk::waitForPixel(dpy_, w, kBarX + 10, kBarY + 60, px("magenta")))
      << p.errSoFar();
  EXPECT_EQ(vk::countPixels(dpy_, w, kBarX + 24, kBarY, 80, kBarHeight, px("green2")),
            80 * kBarHeight);
  // The legend line has its baseline 5 pixels above the bar.
  int legendTop = kBarY - 5 - 9;
  EXPECT_TRUE(vk::waitUntil([&] {
    return vk::countPixels(dpy_, w, kBarX, legendTop, 30, 11, px("magenta")) > 0;
  }));
  EXPECT_EQ(vk::countPixels(dpy_, w, kBarX, legendTop, 30, 11, px("blue")), 0);

  quit(p, w);
}

// IRQ 3 fires between two samples: its cell lights in intOnColor while the
// others stay in intOffColor.  Sampling every tenth tick leaves each picture
// up for a second.
TEST_F(LoadInt, InterruptThatFiredLightsItsCell) {
  vk::ProcFixture fx("loadint");
  fx.write("interrupts", interrupts(0));
  vk::Process p(fx.wrap(vk::vorkellArgv(
                    args("vk-ints", {"int"}, {"-xrm", "*intPriority: 10"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-ints");
  ASSERT_NE(w, 0u) << p.errSoFar();
  int irq3 = cellMiddle(3, 16), irq5 = cellMiddle(5, 16), y = kBarY + 60;

  // The first sample lights every line with a count, the second none.
  ASSERT_TRUE(vk::waitForPixel(dpy_, w, irq3, y, px("red"))) << p.errSoFar();
  ASSERT_TRUE(vk::waitForPixel(dpy_, w, irq3, y, px("blue"))) << p.errSoFar();
  EXPECT_EQ(vk::pixelAt(dpy_, w, irq5, y), px("blue"));

  fx.replace("interrupts", interrupts(7));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, irq3, y, px("red"))) << p.errSoFar();
  EXPECT_EQ(vk::pixelAt(dpy_, w, irq5, y), px("blue"));
  EXPECT_EQ(vk::pixelAt(dpy_, w, cellMiddle(2, 16), y), px("blue"));
  EXPECT_EQ(vk::pixelAt(dpy_, w, cellMiddle(4, 16), y), px("blue"));

  quit(p, w);
}

// Two processors' table with IRQs 0 to 15 (IRQ i counts 1000 + i and
// 2000 + i, plus bump on the second processor for IRQ 3) and, with
// withTwenty, a line for IRQ 20 that has counted 5.
std::string twoProcessorInterrupts(int bump, bool withTwenty) {
  std::string text = "           CPU0       CPU1       \n";
  char line[96];
  for (int i = 0; i < 16; i++) {
    std::snprintf(line, sizeof line, " %2d: %10d %10d   IO-APIC  %d-edge  dev%d\n", i, 1000 + i,
                  2000 + i + (i == 3 ? bump : 0), i, i);
    text += line;
  }
  if (withTwenty)
    text += " 20:          5          0   IO-APIC  20-edge  new\n";
  return text + "NMI:          0          0   Non-maskable interrupts\nERR:          0\n";
}

// The stat of the same moment; withIntr gives it the intr line, with each
// IRQ's count over both processors as the kernel sums it, for 24 lines.
std::string twoProcessorStat(int bump, bool withTwenty, bool withIntr) {
  std::string text = "cpu  200 0 100 1000\ncpu0 100 0 50 500\ncpu1 100 0 50 500\n";
  if (!withIntr)
    return text + "ctxt 100\n";
  std::string counts;
  long all = 0;
  for (int i = 0; i < 24; i++) {
    long sum = i < 16 ? 3000 + 2 * i + (i == 3 ? bump : 0) : (i == 20 && withTwenty ? 5 : 0);
    all += sum;
    counts += " " + std::to_string(sum);
  }
  return text + "intr " + std::to_string(all) + counts + "\nctxt 100\n";
}

// The row of all processors takes each line's total from the intr line of
// stat, and the table only for the lines it lists; it shows what the table
// alone shows: every line with a count at first, then the line that fired,
// and a new line that widens the row.
TEST_F(LoadInt, TheSummedRowShowsTheSameFromStatAsFromTheTable) {
  for (bool withIntr : {true, false}) {
    SCOPED_TRACE(withIntr ? "totals from the intr line" : "no intr line: the table alone");
    vk::ProcFixture fx("loadint");
    fx.write("interrupts", twoProcessorInterrupts(0, false));
    fx.write("stat", twoProcessorStat(0, false, withIntr));
    vk::Process p(fx.wrap(vk::vorkellArgv(args("vk-summed", {"int"},
                                                {"-xrm", "*intFormat: single", "-xrm",
                                                 "*intPriority: 5"}))),
                  vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, "vk-summed");
    ASSERT_NE(w, 0u) << p.errSoFar();
    int y = kBarY + 60;
    ASSERT_TRUE(vk::waitForPixel(dpy_, w, cellMiddle(3, 16), y, px("red"))) << p.errSoFar();
    ASSERT_TRUE(vk::waitForPixel(dpy_, w, cellMiddle(3, 16), y, px("blue"))) << p.errSoFar();

    fx.replace("interrupts", twoProcessorInterrupts(7, false));
    fx.replace("stat", twoProcessorStat(7, false, withIntr));
    EXPECT_TRUE(vk::waitForPixel(dpy_, w, cellMiddle(3, 16), y, px("red"))) << p.errSoFar();
    EXPECT_EQ(vk::pixelAt(dpy_, w, cellMiddle(5, 16), y), px("blue"));
    EXPECT_EQ(vk::pixelAt(dpy_, w, cellMiddle(4, 16), y), px("blue"));

    // A device comes: its line is listed, then it counts.
    fx.replace("interrupts", twoProcessorInterrupts(7, true));
    fx.replace("stat", twoProcessorStat(7, true, withIntr));
    EXPECT_TRUE(vk::waitForPixel(dpy_, w, cellMiddle(20, 21), y, px("red"))) << p.errSoFar();
    EXPECT_TRUE(vk::waitForPixel(dpy_, w, cellMiddle(3, 21), y, px("blue"))) << p.errSoFar();
    EXPECT_EQ(vk::pixelAt(dpy_, w, cellMiddle(17, 21), y), px("blue"));
    quit(p, w);
  }
}

// Kernel files a meter cannot be made without, missing at start: each stops
// the program with status 1.
TEST_F(LoadInt, MissingKernelFilesEndTheProgram) {
  const struct {
    const char *meter;
    std::vector<std::string> missing;
    int status;
    const char *message;
  } cases[] = {
      {"load", {"loadavg"}, 1, "Can not open file : /proc/loadavg\n"},
      {"int", {"version"}, 1, "Can not open file : /proc/version\n"},
      {"int", {"interrupts"}, 1, "Can not open file : /proc/interrupts\n"},
      {"page", {"vmstat", "stat"}, 1, "Cannot open file : /proc/stat\n"},
  };
  for (const auto &c : cases) {
    vk::ProcFixture fx("loadint");
    for (const std::string &f : c.missing)
      fx.remove(f);
    vk::RunResult r = vk::runToEnd(
        fx.wrap(vk::vorkellArgv(args("vk-missing", {c.meter}))), vk::cleanEnv(), 60);
    EXPECT_FALSE(r.timedOut) << c.message;
    EXPECT_EQ(r.status, c.status) << c.message;
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
}

// An old kernel without /proc/vmstat: the page meter reads the swap line of
// /proc/stat and runs on.
TEST_F(LoadInt, PageMeterRunsOnTheSwapLineOfStat) {
  vk::ProcFixture fx("loadint");
  fx.remove("vmstat");
  fx.write("stat", vk::readFile(std::string(VORKELL_FIXTURES) + "/page/stat-2.4"));
  vk::Process p(fx.wrap(vk::vorkellArgv(args("vk-oldpage", {"page"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-oldpage");
  ASSERT_NE(w, 0u) << p.errSoFar();
  // No traffic yet: the whole bar is idle.
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, kBarX + 10, kBarY + 60, px("green2")))
      << p.errSoFar();
  quit(p, w);
}

} // namespace
