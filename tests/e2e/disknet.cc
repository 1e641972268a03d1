// The disk and network meters through the binary, with their kernel files
// taken from fixture trees over /proc that the test keeps changing.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/hotplug.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Only the meters under test, without decay so the bar shows each sample
// whole.  One row: the bar at y 17, 136 high; two rows: bars at y 17 and 94,
// 59 high.
std::vector<std::string> args(const std::string &title,
                              const std::vector<std::string> &more) {
  std::vector<std::string> v = vk::pinnedWindowArgs(
      title, {"-xrm", "*diskDecay: False", "-xrm", "*netDecay: False"});
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

const int kBarX = 66;

// The kernel files as the tests write them.
std::string vmstatText(unsigned long long in, unsigned long long out) {
  return "nr_free_pages 954123\nnr_dirty 19563\npgpgin " + std::to_string(in) +
         "\npgpgout " + std::to_string(out) + "\npswpin 0\npswpout 0\n";
}

std::string statText(unsigned long long in, unsigned long long out) {
  return "cpu  2255 34 2290 22625563\ncpu0 1132 34 1441 11311718\n"
         "disk 0 0 0 0\npage " +
         std::to_string(in) + " " + std::to_string(out) + "\nswap 1 0\nintr 1462898\n";
}

std::string devText(unsigned long long in, unsigned long long out) {
  return "Inter-|   Receive                                                |  Transmit\n"
         " face |bytes    packets errs drop fifo frame compressed multicast|bytes    "
         "packets errs drop fifo colls carrier compressed\n"
         "    lo:    3367      31    0    0    0     0          0         0     3367"
         "      31    0    0    0     0       0          0\n"
         "  eth0: " + std::to_string(in) + "    2000    0    0    0     0          0"
         "         0   " + std::to_string(out) + "    1000    0    0    0     0"
         "       0          0\n";
}

std::string chainsText(unsigned long long in, unsigned long long out) {
  const char *rest = " 0-65535 0-65535 AFF X00 00000000 0 0 0 -\n";
  return "    input 00000000/00000000->00000000/00000000 - 0 0 0 0 912 0 81234" +
         std::string(rest) +
         "    iacct 00000000/00000000->00000000/00000000 - 0 0 0 0 300 0 " +
         std::to_string(in) + rest +
         "    oacct 00000000/00000000->00000000/00000000 - 0 0 0 0 200 0 " +
         std::to_string(out) + rest;
}

typedef std::function<std::string(unsigned long long, unsigned long long)> Writer;

class DiskNet : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_PROC_FIXTURE();
    vk::DisplayTest::SetUp();
  }
  // The counters where the rising series starts; written before the run so
  // that no sample sees a jump from the fixture's own values.
  static const unsigned long long kStart = 10000000;
  static void seed(const vk::ProcFixture &fx, const std::string &rel, const Writer &text) {
    fx.replace(rel, text(kStart, kStart));
  }
  // Keeps the counters rising 3 to 1 until the bar at y shows the first
  // colour over its left three quarters and the second over the rest.  The
  // bandwidth is tiny, so the traffic fills the bar whatever the timing.
  bool splitsThreeToOne(const vk::ProcFixture &fx, const std::string &rel,
                        const Writer &text, Window w, int y, const char *first,
                        const char *second) {
    unsigned long long in = kStart, out = kStart;
    return vk::waitUntil([&] {
      in += 3000;
      out += 1000;
      fx.replace(rel, text(in, out));
      return vk::pixelAt(dpy_, w, kBarX + 40, y) == px(first) &&
             vk::pixelAt(dpy_, w, kBarX + 100, y) == px(second);
    });
  }
};

struct DiskCase {
  const char *tree;
  const char *file; // the counters' file; the other one holds none
  Writer text;
};

class DiskRow : public DiskNet, public testing::WithParamInterface<DiskCase> {};

// READ blue, WRITE yellow, IDLE green2; /proc/stat's page line serves when
// there is no /proc/vmstat.
TEST_P(DiskRow, ShowsReadAndWriteAgainstTheBandwidth) {
  const DiskCase &c = GetParam();
  vk::ProcFixture fx(c.tree);
  seed(fx, c.file, c.text);
  std::string title = std::string("disknet-") + c.tree;
  vk::Process p(fx.wrap(vk::vorkellArgv(
                    args(title, {"+disk", "-xrm", "*diskBandwidth: 1"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, title);
  ASSERT_NE(w, 0u) << p.errSoFar();

  // Still counters: all idle.
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, kBarX + 56, 80, px("green2"))) << p.errSoFar();
  EXPECT_GT(inText(w, 1, 153, 30, "black"), 0);         // DISK
  EXPECT_GT(inText(w, kBarX, 12, 24, "blue"), 0);       // READ
  EXPECT_GT(inText(w, kBarX + 30, 12, 30, "yellow"), 0); // WRITE
  EXPECT_GT(inText(w, kBarX + 66, 12, 24, "green2"), 0); // IDLE

  EXPECT_TRUE(splitsThreeToOne(fx, c.file, c.text, w, 80, "blue", "yellow"))
      << p.errSoFar();
  quit(p, w);
}

INSTANTIATE_TEST_SUITE_P(Sources, DiskRow,
                         testing::Values(DiskCase{"disknet-vmstat", "vmstat", vmstatText},
                                         DiskCase{"disknet-stat", "stat", statText}),
                         [](const testing::TestParamInfo<DiskCase> &i) {
                           return std::string(i.param.file);
                         });

struct NetCase {
  const char *option; // sets the bandwidth
  const char *tree;
  const char *file;
  Writer text;
};

class NetRow : public DiskNet, public testing::WithParamInterface<NetCase> {};

// IN blue, OUT red, IDLE green2.  Today's kernel release picks /proc/net/dev,
// unless the chains table holds both accounting chains.
TEST_P(NetRow, ShowsInAndOutAgainstTheBandwidth) {
  const NetCase &c = GetParam();
  vk::ProcFixture fx(c.tree);
  seed(fx, c.file, c.text);
  std::string title = std::string("disknet") + c.option;
  vk::Process p(fx.wrap(vk::vorkellArgv(args(title, {"+net", c.option, "1"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, title);
  ASSERT_NE(w, 0u) << p.errSoFar();

  EXPECT_TRUE(vk::waitForPixel(dpy_, w, kBarX + 56, 80, px("green2"))) << p.errSoFar();
  EXPECT_GT(inText(w, 1, 153, 30, "black"), 0);        // NET
  EXPECT_GT(inText(w, kBarX, 12, 12, "blue"), 0);      // IN
  EXPECT_GT(inText(w, kBarX + 18, 12, 18, "red"), 0);  // OUT
  EXPECT_GT(inText(w, kBarX + 42, 12, 24, "green2"), 0); // IDLE

  // With the default bandwidth of 1000000 this traffic would leave most of
  // the bar idle.
  EXPECT_TRUE(splitsThreeToOne(fx, c.file, c.text, w, 80, "blue", "red")) << p.errSoFar();
  quit(p, w);
}

INSTANTIATE_TEST_SUITE_P(
    Options, NetRow,
    testing::Values(NetCase{"-network", "disknet-net", "net/dev", devText},
                    NetCase{"-networkBW", "disknet-net", "net/dev", devText},
                    NetCase{"-networkBandwidth", "disknet-chains", "net/ip_fwchains",
                            chainsText}),
    [](const testing::TestParamInfo<NetCase> &i) {
      return std::string(i.param.option + 1);
    });

// The network row comes before the disk row.
TEST_F(DiskNet, NetworkRowAboveDiskRow) {
  vk::ProcFixture fx("disknet-net");
  fx.replace("vmstat", vmstatText(1000, 2000));
  vk::Process p(fx.wrap(vk::vorkellArgv(args(
                    "disknet-both", {"+disk", "+net", "-xrm", "*diskIdleColor: magenta"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "disknet-both");
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, kBarX + 56, 40, px("green2"))) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, kBarX + 56, 120, px("magenta"))) << p.errSoFar();
  EXPECT_GT(inText(w, 1, 76, 30, "black"), 0);  // NET
  EXPECT_GT(inText(w, 1, 153, 30, "black"), 0); // DISK
  quit(p, w);
}

struct EndCase {
  const char *meter;
  const char *err;
  int status; // a meter without its source at start is a failure
};

class MissingSource : public DiskNet, public testing::WithParamInterface<EndCase> {};

TEST_P(MissingSource, EndsTheRun) {
  const EndCase &c = GetParam();
  vk::ProcFixture fx; // nothing under /proc
  vk::RunResult r = vk::runToEnd(
      fx.wrap(vk::vorkellArgv(args(std::string("disknet-none") + c.meter, {c.meter}))),
      vk::cleanEnv());
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Meters, MissingSource,
                         testing::Values(EndCase{"+net", "Can not open file : /proc/net/dev\n", 1},
                                         EndCase{"+disk", "Can not open file : /proc/stat\n", 1}),
                         [](const testing::TestParamInfo<EndCase> &i) {
                           return std::string(i.param.meter + 1);
                         });

// A source that goes away while the meter runs leaves the row waiting for
// it (a network namespace torn down and set up again).
TEST_F(DiskNet, VanishingNetSourceLeavesTheRowWaiting) {
  vk::ProcFixture fx("disknet-net");
  std::string text = vk::readFile(fx.root() + "/net/dev");
  vk::Process p(fx.wrap(vk::vorkellArgv(args("disknet-vanish", {"+net"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "disknet-vanish");
  ASSERT_NE(w, 0u) << p.errSoFar();
  vk::expectGoneAndBack({dpy_, w, p, kBarX + 56, 80, px("green2"),
                         "vorkell: /proc/net/dev: gone; the net meter waits for it\n"},
                        [&] { fx.remove("net/dev"); }, [&] { fx.replace("net/dev", text); });
}

} // namespace
