// netFormat: a row per interface, titled by its name, each drawing its own
// rate against netBandwidth, beside or instead of the summed NET row.

#include "support/harness.h"
#include "support/rowpicture.h"

#include <string>
#include <vector>

namespace {

// eth0 takes received bytes, wlan0 none; lo is never counted unless named.
std::string netDev(unsigned long long eth0) {
  return "Inter-|   Receive                            |  Transmit\n"
         " face |bytes    packets errs drop fifo frame compressed multicast|"
         "bytes    packets errs drop fifo colls carrier compressed\n"
         "    lo: 500000000 10 0 0 0 0 0 0 500000000 10 0 0 0 0 0 0\n"
         "  eth0: " + std::to_string(eth0) + " 10 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
         " wlan0: 4000 10 0 0 0 0 0 0 2000 20 0 0 0 0 0 0\n";
}

// A busy row's bar is in its IN colour in the middle, an idle one green2.
class InterfaceRows : public vk::DisplayTest {};

TEST_F(InterfaceRows, EachWordGivesItsRowsEachWithItsOwnRate) {
  VK_REQUIRE_PROC_FIXTURE();
  struct Case {
    const char *word;
    std::vector<std::string> titles;
    std::vector<bool> busy;
  } cases[] = {
      {"single", {"NET"}, {true}},
      {"all", {"eth0", "wlan0"}, {true, false}},
      {"Both", {"NET", "eth0", "wlan0"}, {true, true, false}},
      {"auto", {"eth0", "wlan0"}, {true, false}},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.word);
    vk::ProcFixture fx;
    unsigned long long eth0 = 1000;
    fx.write("net/dev", netDev(eth0));
    std::string title = "vk-ifrows-" + std::to_string(++n);
    vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                      title, {"+net", "-xrm", std::string("*netFormat: ") + c.word, "-xrm",
                              "*netDecay: False", "-xrm", "*netPriority: 1"}))),
                  vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, title, p, 60);
    ASSERT_NE(w, 0u) << p.errSoFar();
    std::string why;
    EXPECT_TRUE(vk::waitUntil([&] {
      // A gigabyte more on eth0 at every look: far beyond the bandwidth.
      eth0 += 1000000000ULL;
      fx.replace("net/dev", netDev(eth0));
      return vk::rowsBusy(dpy_, w, c.titles, c.busy, px("blue"), px("green2"), &why);
    })) << why;
    quit(p, w);
  }
}

} // namespace
