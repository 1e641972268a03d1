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

class InterfaceRows : public vk::DisplayTest {
protected:
  // The middle of a bar, where a busy row is in its IN colour and an idle
  // one green2.
  unsigned long middle(Window w, const vk::RowBar &r) {
    return vk::pixelAt(dpy_, w, vk::BAR_X + 50, r.y + r.height / 2);
  }
};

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
      if (!vk::rowsTitled(dpy_, w, c.titles, &why))
        return false;
      std::vector<vk::RowBar> bars = vk::rowBars(dpy_, w);
      for (size_t i = 0; i < bars.size(); i++)
        if ((middle(w, bars[i]) == px("blue")) != c.busy[i] ||
            (!c.busy[i] && middle(w, bars[i]) != px("green2"))) {
          why = c.titles[i] + (c.busy[i] ? " is not busy" : " is not idle");
          return false;
        }
      return true;
    })) << why;
    quit(p, w);
  }
}

} // namespace
