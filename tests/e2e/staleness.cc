// Readings that stop coming are drawn plainly not live: a host that stops
// answering hatches every bar of every drawing family within three of the
// meters' periods and writes "--" for each used figure; its first answer
// afterwards draws them live again.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/exporter.h"
#include "support/harness.h"
#include "support/rowpicture.h"

#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace {

const std::string TREE = std::string(VORKELL_FIXTURES) + "/exporter/tree/proc/";

class Staleness : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_EXPORTER();
    vk::DisplayTest::SetUp();
  }

  // Every other pixel of the bar, those whose coordinates sum to an even
  // number, shows the background, and some of the others do not: the
  // hatching, which neither a live field nor an empty bar gives.
  bool hatched(Window w, const vk::RowBar &r) {
    XImage *img = XGetImage(dpy_, w, vk::BAR_X, r.y, 100, r.height + 1, AllPlanes, ZPixmap);
    if (!img)
      return false;
    unsigned long bg = px("grey77");
    bool all = true, painted = false;
    for (int y = 0; all && y <= r.height; y++)
      for (int x = 0; all && x < 100; x++)
        if ((vk::BAR_X + x + r.y + y) % 2 == 0)
          all = XGetPixel(img, x, y) == bg;
        else
          painted = painted || XGetPixel(img, x, y) != bg;
    XDestroyImage(img);
    return all && painted;
  }

  // Every row hatched with "--" (stale), or none of them and no "--".
  bool rowsAre(Window w, bool stale, size_t rows, std::string &why) {
    std::vector<vk::RowBar> bars = vk::rowBars(dpy_, w);
    if (bars.size() != rows) {
      why = std::to_string(bars.size()) + " rows";
      return false;
    }
    for (size_t i = 0; i < bars.size(); i++) {
      if (hatched(w, bars[i]) != stale) {
        why = "row " + std::to_string(i + 1) + (stale ? " not hatched" : " hatched");
        return false;
      }
      // The interrupt row has no used label.
      if (i + 1 < bars.size() && vk::rowUsedLabel(dpy_, w, bars[i], "--") != stale) {
        why = "row " + std::to_string(i + 1) + (stale ? " without --" : " shows --");
        return false;
      }
    }
    return true;
  }
};

// A plain bar (memory), a decaying one (processors), a graph (load) and a
// row of bits (interrupts), each at its own priority.
TEST_F(Staleness, AHostThatStopsAnsweringHatchesEveryRowUntilItAnswers) {
  vk::ProcFixture fx;
  for (const char *f : {"loadavg", "vmstat", "diskstats", "interrupts", "net/dev", "meminfo", "stat"})
    fx.write(f, vk::readFile(TREE + f));
  vk::Exporter exporter(fx.root(), "");
  ASSERT_TRUE(exporter.ok()) << exporter.why();
  const std::string title = "vk-stale-host";
  vk::Process p(vk::vorkellArgv({"-title", title, "-geometry", "184x200+0+0", "-font", "6x10",
                                 "-host", exporter.address(), "+load", "+cpu", "+mem", "-swap",
                                 "-page", "+int", "-net", "-disk", "-wireless", "-xrm",
                                 "*cpuFormat: single", "-xrm", "*intFormat: single", "-xrm",
                                 "*loadGraph: True", "-xrm", "*memPriority: 3", "-xrm",
                                 "*hostSamplesPerSec: 4"}),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, title, p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  const size_t rows = 4; // LOAD, CPU, MEM, INTS
  std::string why;
  ASSERT_TRUE(vk::waitUntil([&] { return rowsAre(w, false, rows, why); })) << why;

  exporter.kill();
  EXPECT_TRUE(vk::waitUntil([&] { return rowsAre(w, true, rows, why); })) << why;
  ASSERT_TRUE(exporter.restart());
  EXPECT_TRUE(vk::waitUntil([&] { return rowsAre(w, false, rows, why); })) << why;
  quit(p, w);
}

} // namespace
