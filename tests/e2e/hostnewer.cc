// The fan, processor clock and network meters of another machine through
// the binary: a real node exporter on a free local port over the same
// fixture tree that the local binary reads, and the two windows drawn
// alike.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/exporter.h"
#include "support/harness.h"

#include <X11/Xutil.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string TREE = std::string(VORKELL_FIXTURES) + "/exporter/tree/proc/";

std::vector<std::string> rows(const std::string &title, const std::vector<std::string> &more,
                              const char *geometry) {
  std::vector<std::string> v = {"-title", title,  "-geometry", geometry, "-font",  "6x10",
                                "-load",  "-cpu", "-mem",      "-swap",  "-page", "-int",
                                "-net",   "-disk", "-wireless"};
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

// lo receiving only, eth0 receiving and sending.
std::string netDev(unsigned long long loIn, unsigned long long ethIn, unsigned long long ethOut) {
  char text[1024];
  std::snprintf(text, sizeof text,
                "Inter-|   Receive                                                |  Transmit\n"
                " face |bytes    packets errs drop fifo frame compressed multicast|bytes    "
                "packets errs drop fifo colls carrier compressed\n"
                "    lo: %llu 100 0 0 0 0 0 0 %llu 100 0 0 0 0 0 0\n"
                "  eth0: %llu 200 0 0 0 0 0 0 %llu 150 0 0 0 0 0 0\n",
                loIn, 1000ull, ethIn, ethOut);
  return text;
}

class HostNewer : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_EXPORTER();
    vk::DisplayTest::SetUp();
  }
  void fillTree(vk::ProcFixture &fx) {
    for (const char *f : {"loadavg", "vmstat", "diskstats", "stat", "meminfo"})
      fx.write(f, vk::readFile(TREE + f));
    fx.write("net/dev", netDev(1000, 5000, 2500));
  }
  // The local window over the tree and the remote one through the
  // exporter, both up.
  void start(vk::ProcFixture &fx, const vk::Exporter &exporter, const std::string &name,
             const std::vector<std::string> &more) {
    local_.reset(new vk::Process(
        fx.wrap(vk::vorkellArgv(rows(name + "-local", more, "184x160+0+0"))), vk::cleanEnv()));
    std::vector<std::string> host = more;
    host.insert(host.end(), {"-host", exporter.address()});
    remote_.reset(new vk::Process(vk::vorkellArgv(rows(name + "-remote", host, "184x160+200+0")),
                                  vk::cleanEnv()));
    wl_ = vk::waitForWindow(dpy_, name + "-local", *local_);
    wr_ = vk::waitForWindow(dpy_, name + "-remote", *remote_);
    ASSERT_NE(wl_, 0u) << local_->errSoFar();
    ASSERT_NE(wr_, 0u) << remote_->errSoFar();
  }
  // Waits until both windows show the same picture, other than before.
  bool alike(const std::vector<unsigned long> &before, std::vector<unsigned long> *now) {
    return vk::waitUntil([&] {
      *now = vk::windowPixels(dpy_, wl_);
      return !now->empty() && *now != before && *now == vk::windowPixels(dpy_, wr_);
    });
  }
  void quitBoth() {
    quit(*local_, wl_);
    quit(*remote_, wr_);
  }
  std::unique_ptr<vk::Process> local_, remote_;
  Window wl_ = 0, wr_ = 0;
};

// One chip's fans, one labelled and against its maximum, one standing:
// the same rows locally and from the host, before and after the speed
// changes.
TEST_F(HostNewer, FansDrawAsTheLocalOnesOverTheSameTree) {
  VK_REQUIRE_PROC_FIXTURE();
  vk::ProcFixture fx;
  fillTree(fx);
  fx.overSys("fans");
  // The dell_smm chip alone: the exporter names chips by their device,
  // not by their hwmon number, so several would come in another order.
  for (const char *other : {"hwmon0", "hwmon2", "hwmon3"})
    fs::remove(fx.sysRoot() + "/class/hwmon/" + other);
  vk::Exporter exporter(fx.root(), fx.sysRoot());
  ASSERT_TRUE(exporter.ok()) << exporter.why();
  start(fx, exporter, "vk-fans", {"+fan", "-xrm", "*fanDecay: False"});

  std::vector<unsigned long> first, second;
  EXPECT_TRUE(alike({}, &first)) << remote_->errSoFar();
  const std::string input =
      fs::canonical(fx.sysRoot() + "/class/hwmon/hwmon1").string() + "/fan1_input";
  std::string tmp = input + ".new";
  vk::writeFile(tmp, "4000\n");
  fs::rename(tmp, input);
  EXPECT_TRUE(alike(first, &second)) << remote_->errSoFar();
  quitBoth();
}

// The processors' clocks, each against its highest: the same rows locally
// and from the host, before and after a clock changes.  Exporter 1.5.0
// gives up on cpufreq unless every policy also has the governor files, so
// the tree gets them.
TEST_F(HostNewer, ProcessorClocksDrawAsTheLocalOnes) {
  VK_REQUIRE_PROC_FIXTURE();
  vk::ProcFixture fx;
  fillTree(fx);
  fx.overSys("cpufreq");
  const std::string policies = fx.sysRoot() + "/devices/system/cpu/cpufreq/";
  for (const char *policy : {"policy0", "policy1"})
    for (const auto &f : std::vector<std::pair<std::string, std::string>>{
             {"scaling_available_governors", "performance powersave"},
             {"scaling_governor", "powersave"},
             {"scaling_setspeed", "<unsupported>"},
             {"scaling_min_freq", "800000"},
             {"related_cpus", policy[6] == '0' ? "0 3" : "1"},
             {"cpuinfo_transition_latency", "0"}})
      if (!fs::exists(policies + policy + "/" + f.first))
        vk::writeFile(policies + policy + "/" + f.first, f.second + "\n");
  vk::Exporter exporter(fx.root(), fx.sysRoot());
  ASSERT_TRUE(exporter.ok()) << exporter.why();
  start(fx, exporter, "vk-freq", {"+freq", "-xrm", "*freqDecay: False", "-xrm", "*cpuFormat: all"});

  std::vector<unsigned long> first, second;
  EXPECT_TRUE(alike({}, &first)) << remote_->errSoFar();
  std::string tmp = policies + "policy1/scaling_cur_freq.new";
  vk::writeFile(tmp, "1200000\n");
  fs::rename(tmp, policies + "policy1/scaling_cur_freq");
  EXPECT_TRUE(alike(first, &second)) << remote_->errSoFar();
  quitBoth();
}

// Whether a pixel of the colour is in the column at x.
bool columnHas(Display *dpy, Window w, int x, unsigned long pixel) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a))
    return false;
  for (int y = 0; y < a.height; y++)
    if (vk::pixelAt(dpy, w, x, y) == pixel)
      return true;
  return false;
}

// The network meter on a host counts the interfaces its netIface names,
// lo only when named, as it does locally.  Both interfaces go far beyond
// the bandwidth, so that the bar is split by the share of each direction
// whatever the rate: eth0 as much in as out, lo only in.  The exporter is
// told to keep lo, which by default it leaves out itself.
TEST_F(HostNewer, NetIfaceChoosesTheHostsInterfaces) {
  VK_REQUIRE_PROC_FIXTURE();
  struct Case {
    const char *name;
    const char *netIface; // "" for the default
    const char *at160;    // the colour two thirds along the bar
  } cases[] = {{"vk-net-all", "", "blue"}, {"vk-net-lo", "lo", "red"},
               {"vk-net-eth", "eth0", "blue"}};
  for (const Case &c : cases) {
    vk::ProcFixture fx;
    fillTree(fx);
    vk::Exporter exporter(fx.root(), "", {"--collector.netdev.device-exclude="});
    ASSERT_TRUE(exporter.ok()) << exporter.why();
    std::vector<std::string> more = {"+net", "-xrm", "*netInColor: red", "-xrm",
                                     "*netOutColor: blue"};
    if (*c.netIface)
      more.insert(more.end(), {"-xrm", std::string("*netIface: ") + c.netIface});
    start(fx, exporter, c.name, more);
    const unsigned long want = vk::namedPixel(dpy_, c.at160);
    unsigned long long lo = 1000, eth = 5000;
    bool shown = vk::waitUntil([&] {
      lo += 100000000;
      eth += 10000000;
      fx.replace("net/dev", netDev(lo, eth, eth));
      return columnHas(dpy_, wr_, 160, want) && columnHas(dpy_, wl_, 160, want);
    });
    EXPECT_TRUE(shown) << c.name << remote_->errSoFar();
    quitBoth();
  }
}

} // namespace
