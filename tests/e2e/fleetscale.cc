// A thousand machines in one window: a real Prometheus server scrapes one
// node exporter under a thousand instance labels.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/exporter.h"
#include "support/harness.h"
#include "support/prometheus.h"
#include "support/rowpicture.h"

#include <X11/Xutil.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string TREE = std::string(VORKELL_FIXTURES) + "/exporter/tree/proc";

// Runs of at least seven frame pixels in a pixel row: the top and bottom
// edges of the bars' frames (no glyph of the 6x10 font is that wide).
int frameEdges(Display *dpy, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a))
    return -1;
  XImage *img = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img)
    return -1;
  unsigned long black = vk::namedPixel(dpy, "black");
  int edges = 0;
  for (int y = 0; y < a.height; y++) {
    int run = 0;
    for (int x = 0; x <= a.width; x++) {
      if (x < a.width && XGetPixel(img, x, y) == black) {
        run++;
        continue;
      }
      edges += run >= 7 ? 1 : 0;
      run = 0;
    }
  }
  XDestroyImage(img);
  return edges;
}

class FleetScale : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_EXPORTER();
    VK_REQUIRE_PROMETHEUS();
    if (!vk::configureTestServer("1920x1080x24", 0))
      GTEST_SKIP() << "needs a 1920x1080 server of its own: run this test alone (as ctest does)";
    vk::DisplayTest::SetUp();
  }
};

// All of them fit a 1920x1080 screen, four bars each; in a smaller window
// those that do not fit are counted in the last place.
TEST_F(FleetScale, AThousandMachinesFitTheScreen) {
  // Only what the rows read, so that a thousand scrapes cost little.
  vk::Exporter exporter(TREE, "",
                        {"--collector.disable-defaults", "--collector.cpu", "--collector.meminfo",
                         "--collector.netdev", "--collector.diskstats"});
  ASSERT_TRUE(exporter.ok()) << exporter.why();
  std::vector<vk::PromTarget> targets;
  for (int i = 1; i <= 1000; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "m%04d:9100", i);
    targets.push_back({exporter.address(), name});
  }
  vk::Prometheus prom(vk::promConfig(targets, "5s"));
  ASSERT_TRUE(prom.ok()) << prom.why();
  ASSERT_TRUE(vk::waitUntil(
      [&] { return prom.query("count(up == 1)").find("\"1000\"") != std::string::npos; }, 60));

  vk::Process fleet(vk::vorkellArgv({"-prometheus", prom.url(), "-fleet", "job=\"node\""}),
                    vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vorkell: 1000 machines", fleet, 60);
  ASSERT_NE(w, 0u) << fleet.errSoFar();
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(dpy_, w, &a));
  EXPECT_LE(a.width, 1920);
  EXPECT_LE(a.height, 1080);
  int edges = 0;
  EXPECT_TRUE(vk::waitUntil([&] { return (edges = frameEdges(dpy_, w)) == 2 * 4 * 1000; }))
      << edges << " frame edges";
  quit(fleet, w);

  // 600x400: 31 rows to a column, and six columns of bars at their
  // narrowest; the last place says how many more there are.
  vk::Process small(vk::vorkellArgv({"-prometheus", prom.url(), "-fleet", "job=\"node\"",
                                     "-geometry", "600x400+0+0"}),
                    vk::cleanEnv());
  Window s = vk::waitForWindow(dpy_, "vorkell: 1000 machines", small, 60);
  ASSERT_NE(s, 0u) << small.errSoFar();
  EXPECT_TRUE(vk::waitUntil([&] { return frameEdges(dpy_, s) == 2 * 4 * (6 * 31 - 1); }))
      << frameEdges(dpy_, s) << " frame edges";
  // On the last row, in a place of its own.
  bool counted = false;
  for (int x = 0; x < 600 && !counted; x++)
    counted = vk::showsText(dpy_, s, x, 17 + 30 * 12 + 9, "+815 more", px("black"));
  EXPECT_TRUE(counted);
  quit(small, s);
}

} // namespace
