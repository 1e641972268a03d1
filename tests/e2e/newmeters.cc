// The network meter interface by interface, and the processor clock,
// graphics card, power and fan meters, through the binary with fixture
// trees over /proc and /sys.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/harness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kBarX = 66;

std::string fixture(const std::string &name) {
  return vk::readFile(std::string(VORKELL_FIXTURES) + "/" + name);
}

// Replaces a file in one step, so that the binary never finds it half written.
void replaceFile(const std::string &path, const std::string &text) {
  vk::writeFile(path + ".new", text);
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0) << path;
}

class NewMeters : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_PROC_FIXTURE();
    vk::DisplayTest::SetUp();
  }
};

// ---- network ---------------------------------------------------------------------

// /proc/net/dev with loopback traffic of lo and eth0 as given.
std::string devText(unsigned long long lo, unsigned long long eth0) {
  return "Inter-|   Receive                                                |  Transmit\n"
         " face |bytes    packets errs drop fifo frame compressed multicast|bytes    "
         "packets errs drop fifo colls carrier compressed\n"
         "    lo: " + std::to_string(lo) + " 310442211    0    0    0     0          0"
         "         0 " + std::to_string(lo) + " 310442211    0    0    0     0       0"
         "          0\n"
         "  eth0: " + std::to_string(eth0) + " 61345123    0 1163    0     0          0"
         "    193710 " + std::to_string(eth0) + " 21339812    0    0    0     0"
         "       0          0\n";
}

std::vector<std::string> netArgs(const std::string &title,
                                 const std::vector<std::string> &more) {
  std::vector<std::string> v =
      vk::pinnedWindowArgs(title, {"+net", "-xrm", "*netDecay: False"});
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

// Heavy traffic between local processes over lo, none on eth0: the bar
// stays idle, unless netIface names lo.  Both windows sample the same
// files; once the one counting lo is full of traffic, the other has seen
// the same samples.
TEST_F(NewMeters, LoopbackTrafficCountsOnlyWhenNamed) {
  vk::ProcFixture fx("disknet-net");
  unsigned long long lo = 918273645566ULL;
  const unsigned long long eth0 = 73024551208ULL;
  fx.replace("net/dev", devText(lo, eth0));
  // Side by side: a covered window's pixels cannot be read back.
  vk::Process all(fx.wrap(vk::vorkellArgv(
                      netArgs("net-default", {"-geometry", "184x158+0+0"}))),
                  vk::cleanEnv());
  vk::Process named(fx.wrap(vk::vorkellArgv(
                        netArgs("net-lo", {"-geometry", "184x158+300+0", "-xrm",
                                          "*netIface: lo"}))),
                    vk::cleanEnv());
  Window wAll = vk::waitForWindow(dpy_, "net-default", all);
  Window wLo = vk::waitForWindow(dpy_, "net-lo", named);
  ASSERT_NE(wAll, 0u) << all.errSoFar();
  ASSERT_NE(wLo, 0u) << named.errSoFar();

  // 98 MB per write, far above the default bandwidth of 1000000 a second.
  EXPECT_TRUE(vk::waitUntil([&] {
    lo += 98000000;
    fx.replace("net/dev", devText(lo, eth0));
    return vk::pixelAt(dpy_, wLo, kBarX + 40, 80) == px("blue") &&
           vk::pixelAt(dpy_, wLo, kBarX + 100, 80) == px("red");
  })) << named.errSoFar();
  EXPECT_EQ(vk::pixelAt(dpy_, wAll, kBarX + 2, 80), px("green2")) << all.errSoFar();
  EXPECT_EQ(vk::pixelAt(dpy_, wAll, kBarX + 100, 80), px("green2"));
  quit(all, wAll);
  quit(named, wLo);
}

// Counters since boot of 73 GB on eth0 at start: the first picture, which
// stands for the next hundred seconds here, shows no traffic even against
// a bandwidth of one byte per second; rising counters then fill the bar.
TEST_F(NewMeters, FirstNetworkPictureIsEmpty) {
  vk::ProcFixture fx("disknet-net");
  fx.replace("net/dev", fixture("net/lo-heavy/dev-1"));
  vk::Process p(fx.wrap(vk::vorkellArgv(netArgs(
                    "net-first", {"-xrm", "*netPriority: 1000", "-network", "1"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "net-first", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  // Nothing is drawn in the bar before the first sample.
  unsigned long shown = 0;
  ASSERT_TRUE(vk::waitUntil([&] {
    shown = vk::pixelAt(dpy_, w, kBarX + 10, 80);
    return shown == px("blue") || shown == px("green2");
  })) << p.errSoFar();
  EXPECT_EQ(shown, px("green2"));
  EXPECT_EQ(vk::pixelAt(dpy_, w, kBarX + 100, 80), px("green2"));
  quit(p, w);
}

// ---- processor clocks ---------------------------------------------------------

// The fixture: cpu0 at 2.4 of 4.8 GHz, cpu1 at 3.8 of 3.8, cpu2 without
// cpufreq, cpu3 sharing cpu0's policy.  Three rows, bars 18 to 51, 69 to 102
// and 120 to 153, from x 67; half of 112 ends at x 122.
TEST_F(NewMeters, ProcessorClocksOneRowPerProcessorWithCpufreq) {
  vk::ProcFixture fx;
  fx.overSys("cpufreq");
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs("freq-rows", {"+freq"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "freq-rows", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  for (int y : {35, 137}) {
    EXPECT_TRUE(vk::waitForPixel(dpy_, w, 121, y, px("blue"))) << y << p.errSoFar();
    EXPECT_TRUE(vk::waitForPixel(dpy_, w, 124, y, px("aquamarine"))) << y;
  }
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 170, 86, px("blue")));
  for (int baseline : {51, 102, 153})
    EXPECT_GT(inText(w, 1, baseline, 30, "black"), 0) << baseline; // FRQ0, FRQ1, FRQ3
  EXPECT_GT(inText(w, kBarX, 12, 18, "blue"), 0);         // CUR
  EXPECT_GT(inText(w, kBarX + 24, 12, 24, "aquamarine"), 0); // IDLE
  quit(p, w); // with nothing on standard error
}

// cpuFormat single: one row of the mean clock, 2.87 against 4.47 GHz, 64%:
// the bar 17 to 153 blue up to x 138.
TEST_F(NewMeters, ProcessorClocksSummedWhenCpuFormatIsSingle) {
  vk::ProcFixture fx;
  fx.overSys("cpufreq");
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "freq-single", {"+freq", "-xrm", "*cpuFormat: single"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "freq-single", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 134, 80, px("blue"))) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 142, 80, px("aquamarine")));
  quit(p, w);
}

// ---- graphics cards -------------------------------------------------------------

// The fixture: card0 awake, 40% busy, half of 8 GiB in use; card1
// suspended, its files saying 99% and nearly all memory; card2 without
// runtime power management ("unsupported"), 15% busy, half of 512 MiB;
// card3 without gpu_busy_percent.  Six rows, GPU0 VRAM0 GPU1 VRAM1 GPU2 VRAM2.
// The run is traced: the sleeping card's load and memory files are never
// opened, the others' are.
TEST_F(NewMeters, GraphicsCardsLoadAndMemoryWithoutWakingASleepingCard) {
  if (access("/usr/bin/strace", X_OK) != 0)
    GTEST_SKIP() << "needs strace to see which files are opened";
  vk::ProcFixture fx;
  fx.overSys("drm");
  std::string trace = vk::makeTempDir("gpu-trace") + "/opens";
  std::vector<std::string> argv = {"/usr/bin/strace", "-f", "-qq", "-e", "trace=open,openat",
                                   "-o", trace};
  std::vector<std::string> program = vk::vorkellArgv(vk::pinnedWindowArgs(
      "gpu-rows", {"+gpu", "-geometry", "184x400", "-xrm", "*gpuDecay: False"}));
  argv.insert(argv.end(), program.begin(), program.end());
  // The leak checker of a sanitized build cannot work under a tracer.
  const char *asan = getenv("ASAN_OPTIONS");
  std::string noLeaks = std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0";
  vk::Process p(fx.wrap(argv), vk::cleanEnv({noLeaks}));
  Window w = vk::waitForWindow(dpy_, "gpu-rows", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  // Bars from x 67, 112 wide, at y 18, 84, 150, 216, 282 and 348, 48 high.
  struct Spot {
    int x, y;
    const char *colour;
  };
  for (const Spot &s : {Spot{100, 42, "red"}, Spot{120, 42, "green2"},     // 40%
                        Spot{115, 108, "DarkOrange"}, Spot{130, 108, "aquamarine"},
                        Spot{70, 174, "green2"}, Spot{170, 174, "green2"}, // asleep: idle
                        Spot{100, 240, "grey77"},                          // not read
                        Spot{75, 306, "red"}, Spot{95, 306, "green2"},     // 15%
                        Spot{115, 372, "DarkOrange"}, Spot{130, 372, "aquamarine"}})
    EXPECT_TRUE(vk::waitForPixel(dpy_, w, s.x, s.y, px(s.colour)))
        << s.x << "," << s.y << " " << s.colour << p.errSoFar();
  EXPECT_GT(inText(w, kBarX, 12, 24, "red"), 0);           // BUSY
  EXPECT_GT(inText(w, kBarX, 78, 24, "DarkOrange"), 0);    // USED
  quit(p, w);
  std::string opens = vk::readFile(trace);
  EXPECT_NE(opens.find("card0/device/gpu_busy_percent"), std::string::npos) << opens;
  EXPECT_NE(opens.find("card2/device/mem_info_vram_used"), std::string::npos);
  EXPECT_NE(opens.find("card1/device/power/runtime_status"), std::string::npos);
  EXPECT_EQ(opens.find("card1/device/gpu_busy_percent"), std::string::npos);
  EXPECT_EQ(opens.find("card1/device/mem_info"), std::string::npos);
}

// ---- power ------------------------------------------------------------------------

// The fixture's batteries: BAT0 with power_now 12.5 W, BAT1 with
// current_now 1.5 A at 11.8 V, 17.7 W; BAT2 not present, a mouse's own
// battery not counted.  30.2 of 50 W: BAT DarkOrange over 67.6 of the 112
// pixels, to x 134.
TEST_F(NewMeters, PowerOfTheBatteriesAgainstTheScale) {
  vk::ProcFixture fx;
  fx.overSys("power");
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "power-bat", {"+power", "-xrm", "*powerDecay: False"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "power-bat", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 132, 80, px("DarkOrange"))) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 137, 80, px("green2")));
  EXPECT_GT(inText(w, 1, 153, 30, "black"), 0);          // PWR
  EXPECT_GT(inText(w, kBarX, 12, 18, "DarkOrange"), 0);  // BAT
  EXPECT_GT(inText(w, kBarX + 24, 12, 18, "red"), 0);    // PKG
  quit(p, w); // no message: no zone to read
}

// The batteries beside the RAPL zones: intel-rapl:1's counter cannot be
// read (a non-root user's lot since 5.10; as root the test makes it a
// directory), so it is left out with one message and the meter goes on.
// intel-rapl:0 stands 5 J below its range: every write takes it 1 J back,
// which is a wrap through the whole range (262 kJ) between two samples, so
// the packages' power fills the bar far beyond the batteries' 30 W; a
// counter taken to have gone back would show no package power at all.
TEST_F(NewMeters, PackagePowerAcrossTheWrapAndAnUnreadableZoneLeftOut) {
  namespace fs = std::filesystem;
  vk::ProcFixture fx;
  fx.overSys("power");
  fs::copy(std::string(VORKELL_FIXTURES) + "/sys/rapl", fx.sysRoot(),
           fs::copy_options::recursive | fs::copy_options::copy_symlinks |
               fs::copy_options::overwrite_existing);
  std::string zones = fx.sysRoot() + "/devices/virtual/powercap/intel-rapl/";
  fs::remove(zones + "intel-rapl:1/energy_uj");
  fs::create_directory(zones + "intel-rapl:1/energy_uj");
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "power-rapl", {"+power", "-xrm", "*powerDecay: False", "-xrm",
                                   "*powerPriority: 1"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "power-rapl", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  unsigned long long energy = 262138328850ULL;
  EXPECT_TRUE(vk::waitUntil([&] {
    energy -= 1000000;
    replaceFile(zones + "intel-rapl:0/energy_uj", std::to_string(energy) + "\n");
    return vk::pixelAt(dpy_, w, 80, 80) == px("red") &&
           vk::pixelAt(dpy_, w, 170, 80) == px("red");
  })) << p.errSoFar();
  vk::sendKey(dpy_, w, "q");
  vk::expectCleanEnd(p, "Can not open file : /sys/class/powercap/intel-rapl:1/energy_uj\n");
}

// ---- fans -------------------------------------------------------------------------

// The fixture's eight fans, in chip order: thinkpad fan1 2650 rpm and fan2
// 0, neither with a maximum (the scale of 5000); dell_smm fan1 "Processor
// Fan" 2400 of 4900 and fan2 "Video Fan" 0; amdgpu fan1 1800 of 3300;
// nct6798 fan2 1210 with a maximum of 0 (the scale), fan7 reading nothing,
// fan10 870.  Bars from x 67, 112 wide, 51 high, every 69 pixels from y 18.
TEST_F(NewMeters, FanSpeedsAgainstTheirMaximumOrTheScale) {
  vk::ProcFixture fx;
  fx.overSys("fans");
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "fan-rows", {"+fan", "-geometry", "184x560"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "fan-rows", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  struct Row {
    int lastSpeed; // the last pixel of RPM, 0 for none
    const char *rest;
  };
  const Row rows[] = {{126, "aquamarine"}, {0, "aquamarine"}, {122, "aquamarine"},
                      {0, "aquamarine"},   {128, "aquamarine"}, {94, "aquamarine"},
                      {0, "grey77"},       {86, "aquamarine"}};
  for (int i = 0; i < 8; i++) {
    int y = 43 + 69 * i;
    if (rows[i].lastSpeed) {
      EXPECT_TRUE(vk::waitForPixel(dpy_, w, rows[i].lastSpeed - 5, y, px("blue")))
          << "row " << i << p.errSoFar();
      EXPECT_TRUE(vk::waitForPixel(dpy_, w, rows[i].lastSpeed + 5, y, px(rows[i].rest)))
          << "row " << i;
    } else {
      EXPECT_TRUE(vk::waitForPixel(dpy_, w, 70, y, px(rows[i].rest))) << "row " << i;
    }
    EXPECT_GT(inText(w, 1, 69 + 69 * i, 30, "black"), 0) << "title of row " << i;
  }
  EXPECT_GT(inText(w, kBarX, 12, 18, "blue"), 0); // RPM
  quit(p, w);
}

// ---- nothing to read ---------------------------------------------------------------

struct LeftOutCase {
  const char *meter;
  const char *sys; // the tree over /sys
  const char *err;
};

class LeftOut : public NewMeters, public testing::WithParamInterface<LeftOutCase> {};

// A meter with nothing to read says so once and is left out; the rest runs.
TEST_P(LeftOut, SaysSoOnceAndTheRestRuns) {
  const LeftOutCase &c = GetParam();
  vk::ProcFixture fx("loadint");
  fx.overSys(c.sys);
  std::string title = std::string("leftout-") + (c.meter + 1);
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(title, {c.meter, "+load"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, title, p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_GT(inText(w, 1, 153, 30, "black"), 0); // LOAD, the only row
  vk::sendKey(dpy_, w, "q");
  vk::expectCleanEnd(p, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Meters, LeftOut,
    testing::Values(
        LeftOutCase{"+freq", "cpufreq-none",
                    "Can not open file : /sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq\n"},
        LeftOutCase{"+gpu", "cpufreq",
                    "Can not open file : /sys/class/drm/card0/device/gpu_busy_percent\n"},
        LeftOutCase{"+power", "cpufreq",
                    "Warning:  no battery gives its power and no processor package its "
                    "energy: no power meter\n"},
        LeftOutCase{"+fan", "cpufreq",
                    "Warning:  no fan under /sys/class/hwmon: no fan meter\n"}),
    [](const testing::TestParamInfo<LeftOutCase> &i) { return std::string(i.param.meter + 1); });

} // namespace
