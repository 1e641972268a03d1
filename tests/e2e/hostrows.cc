// On a host: netFormat and diskFormat "all" give a row per interface and
// per disk from node_network_*_bytes_total{device} and
// node_disk_*_bytes_total{device}, a partition the exporter lists counted
// in no row, each row drawing its own device's bytes.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/exporter.h"
#include "support/harness.h"
#include "support/rowpicture.h"

#include <string>
#include <vector>

namespace {

const std::string TREE = std::string(VORKELL_FIXTURES) + "/exporter/tree/proc/";

// Only sda1 and nvme0n1 follow moving, while sda stays at 5000. If the partition were added to its
// disk, sda's row would turn busy and the test would fail.
std::string diskStats(unsigned long long moving) {
  const auto line = vk::diskStatsLine;
  return line("8", "0", "sda", 5000) + line("8", "1", "sda1", moving) +
         line("259", "0", "nvme0n1", moving);
}

// Only eth0's received bytes vary. The wlan0 counters are nonzero but constant, so its rate is
// zero.
std::string netDev(unsigned long long eth0) {
  return "Inter-|   Receive                            |  Transmit\n"
         " face |bytes    packets errs drop fifo frame compressed multicast|"
         "bytes    packets errs drop fifo colls carrier compressed\n"
         "  eth0: " + std::to_string(eth0) + " 10 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
         " wlan0: 4000 10 0 0 0 0 0 0 2000 20 0 0 0 0 0 0\n";
}

class HostRows : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_EXPORTER();
    vk::DisplayTest::SetUp();
  }
};

TEST_F(HostRows, ARowPerInterfaceAndPerDiskEachWithItsOwnRate) {
  VK_REQUIRE_PROC_FIXTURE();
  vk::ProcFixture fx;
  for (const char *f : {"loadavg", "vmstat", "interrupts", "meminfo", "stat"})
    fx.write(f, vk::readFile(TREE + f));
  unsigned long long moving = 1000;
  fx.write("diskstats", diskStats(moving));
  fx.write("net/dev", netDev(moving));
  // The program below is started without fx.wrap, so the fixture reaches it only through this
  // exporter's address.
  vk::Exporter exporter(fx.root(), "");
  ASSERT_TRUE(exporter.ok()) << exporter.why();
  const std::string title = "vk-host-rows";
  vk::Process p(vk::vorkellArgv(vk::pinnedWindowArgs(
                    title, {"-host", exporter.address(), "+net", "+disk", "-wireless", "-xrm",
                            "*netFormat: all", "-xrm", "*diskFormat: all", "-xrm",
                            "*netDecay: False", "-xrm", "*diskDecay: False", "-xrm",
                            "*hostSamplesPerSec: 5", "-xrm", "*diskPriority: 1"})),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, title, p, 60);
  ASSERT_NE(w, 0u) << p.errSoFar();
  // In the exporter's order of devices, by name.
  const std::vector<std::string> titles = {"eth0", "wlan0", "nvme0", "sda"};
  // Parallel to titles: eth0 and nvme0 have growing counters, wlan0 and sda constant ones.
  const std::vector<bool> busy = {true, false, true, false};
  std::string why;
  EXPECT_TRUE(vk::waitUntil([&] {
    // Every look adds a gigabyte, so the counters keep climbing for as long as the wait lasts.
    // diskstats counts sectors of 512 bytes, hence the division: the first look writes 1000001000
    // / 512 = 1953126, still above the starting 1000, so the counter never steps back.
    moving += 1000000000ULL;
    fx.replace("diskstats", diskStats(moving / 512));
    fx.replace("net/dev", netDev(moving));
    // Titles come first because the loop below uses a bar's index to look up both titles and busy.
    if (!vk::rowsTitled(dpy_, w, titles, &why))
      return false;
    std::vector<vk::RowBar> bars = vk::rowBars(dpy_, w);
    for (size_t i = 0; i < bars.size(); i++) {
      // One pixel at half the bar's height, 50 to the right of BAR_X, stands for the row: blue
      // when busy, green2 when idle.
      unsigned long m = vk::pixelAt(dpy_, w, vk::BAR_X + 50, bars[i].y + bars[i].height / 2);
      if (busy[i] ? m != px("blue") : m != px("green2")) {
        why = titles[i] + (busy[i] ? " is not busy" : " is not idle");
        return false;
      }
    }
    // Reached only when every bar had its expected colour in the same look.
    return true;
  })) << why << p.errSoFar();
  quit(p, w);
}

} // namespace
