// diskFormat: a row per whole disk of /proc/diskstats, titled by its name,
// each drawing its own sectors against diskBandwidth; partitions are
// counted in no row of their own nor in their disk's, device-mapper and
// loop devices only when diskDevices names them.

#include "support/harness.h"
#include "support/rowpicture.h"

#include <string>
#include <vector>

namespace {

// sda stands still while its partition sda1 moves (a disk's own line is
// what its row draws), nvme0n1 moves with its partition.
std::string diskStats(unsigned long long moving) {
  const auto line = vk::diskStatsLine;
  return line("8", "0", "sda", 5000) + line("8", "1", "sda1", moving) +
         line("8", "2", "sda2", 3000) + line("259", "0", "nvme0n1", moving) +
         line("259", "1", "nvme0n1p1", moving) + line("7", "0", "loop0", moving) +
         line("253", "0", "dm-0", moving);
}

class DiskRows : public vk::DisplayTest {};

TEST_F(DiskRows, EachWordGivesItsRowsEachWithItsOwnRate) {
  VK_REQUIRE_PROC_FIXTURE();
  struct Case {
    const char *format, *devices;
    std::vector<std::string> titles;
    std::vector<bool> busy;
  } cases[] = {
      {"single", "", {"DISK"}, {false}},
      {"all", "", {"sda", "nvme0"}, {false, true}},
      {"both", "", {"DISK", "sda", "nvme0"}, {false, false, true}},
      {"auto", "", {"sda", "nvme0"}, {false, true}},
      {"all", "dm-0 sda", {"sda", "dm-0"}, {false, true}},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.devices);
    vk::ProcFixture fx;
    unsigned long long moving = 1000;
    fx.write("diskstats", diskStats(moving));
    // The DISK row's counters, standing still.
    fx.write("vmstat", "pgpgin 1000\npgpgout 2000\npswpin 0\npswpout 0\n");
    std::string title = "vk-diskrows-" + std::to_string(++n);
    vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                      title, {"+disk", "-xrm", std::string("*diskFormat: ") + c.format, "-xrm",
                              std::string("*diskDevices: ") + c.devices, "-xrm",
                              "*diskDecay: False", "-xrm", "*diskPriority: 1"}))),
                  vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, title, p, 60);
    ASSERT_NE(w, 0u) << p.errSoFar();
    std::string why;
    EXPECT_TRUE(vk::waitUntil([&] {
      // Far beyond the bandwidth at every look.
      moving += 100000000ULL;
      fx.replace("diskstats", diskStats(moving));
      return vk::rowsBusy(dpy_, w, c.titles, c.busy, px("blue"), px("green2"), &why);
    })) << why;
    quit(p, w);
  }
}

} // namespace
