// The window holds what it is given: at any size named or dragged every
// enabled row is inside with its title, "auto" rows chosen for the height
// the window really has; a reload that adds meters takes the natural size
// again; the natural width holds every legend whole.

#include "support/harness.h"
#include "support/processortree.h"
#include "support/rowpicture.h"

#include <X11/Xutil.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using vk::numbered;

// The default meters' titles with the processors' rows as given.
std::vector<std::string> defaultRows(const std::vector<std::string> &cpus) {
  std::vector<std::string> out = {"LOAD"};
  out.insert(out.end(), cpus.begin(), cpus.end());
  out.insert(out.end(), {"MEM", "SWAP", "PAGE", "INTS"});
  return out;
}

class FitRows : public vk::DisplayTest {
protected:
  struct Size {
    int width = 0, height = 0;
  };
  Size sizeOf(Window w) {
    XWindowAttributes wa;
    if (!XGetWindowAttributes(dpy_, w, &wa))
      return {};
    return {wa.width, wa.height};
  }

  // Exactly these rows from the top, each titled and its bar with its frame
  // inside the window, some of the bar left of the right margin.
  bool allInside(Window w, const std::vector<std::string> &titles, std::string &why) {
    if (!vk::rowsTitled(dpy_, w, titles, &why))
      return false;
    Size s = sizeOf(w);
    if (s.width < vk::BAR_X + 2) {
      why = "no bar fits " + std::to_string(s.width) + " pixels";
      return false;
    }
    for (const vk::RowBar &r : vk::rowBars(dpy_, w))
      if (r.height < 1 || r.y + r.height + 1 > s.height - 1) {
        why = "a row at " + std::to_string(r.y) + " reaches past " + std::to_string(s.height);
        return false;
      }
    return true;
  }

  int runs_ = 0;
  std::string title() { return "vk-fitrows-" + std::to_string(++runs_); }
};

// The README's widget: 184x158 named, on 15 and on 64 processors: the CPU
// rows are summed and every default row is seen.
TEST_F(FitRows, TheWidgetGeometryShowsEveryDefaultRow) {
  VK_REQUIRE_PROC_FIXTURE();
  for (int cpus : {15, 64}) {
    SCOPED_TRACE(cpus);
    vk::ProcFixture fx;
    vk::writeProcessorTree(fx, cpus, 8);
    std::string t = title();
    vk::Process p(fx.wrap(vk::vorkellArgv({"-title", t, "-xrm",
                                           "*windowHints: undecorated,below,sticky,skip_taskbar,"
                                           "skip_pager",
                                           "-geometry", "184x158-0-0"})),
                  vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, t, p, 60);
    ASSERT_NE(w, 0u) << p.errSoFar();
    std::string why;
    EXPECT_TRUE(vk::waitUntil([&] { return allInside(w, defaultRows({"CPU"}), why); })) << why;
    quit(p, w);
  }
}

// Dragged from the natural size (a row per processor) down to 184x100 the
// CPU rows fold into one, at 100x60 the legend lines go too, and back at
// the natural size they unfold again.
TEST_F(FitRows, ADragKeepsEveryRowInsideAtEachSize) {
  VK_REQUIRE_PROC_FIXTURE();
  vk::ProcFixture fx;
  vk::writeProcessorTree(fx, 15, 8);
  std::string t = title();
  vk::Process p(fx.wrap(vk::vorkellArgv({"-title", t})), vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, t, p, 60);
  ASSERT_NE(w, 0u) << p.errSoFar();
  const std::vector<std::string> each = defaultRows(numbered("CPU", 15)),
                                 summed = defaultRows({"CPU"});
  std::string why;
  ASSERT_TRUE(vk::waitUntil([&] { return allInside(w, each, why); })) << why;
  Size natural = sizeOf(w);

  struct Step {
    Size size;
    const std::vector<std::string> &rows;
  } steps[] = {{{184, 100}, summed}, {{100, 60}, summed}, {natural, each}};
  for (const Step &s : steps) {
    SCOPED_TRACE(std::to_string(s.size.width) + "x" + std::to_string(s.size.height));
    ASSERT_EQ(vk::runToEnd({"xdotool", "windowsize", std::to_string(w),
                            std::to_string(s.size.width), std::to_string(s.size.height)},
                           {"DISPLAY=" + vk::testDisplay()})
                  .status,
              0);
    EXPECT_TRUE(vk::waitUntil([&] {
      Size now = sizeOf(w);
      return now.width == s.size.width && now.height == s.size.height &&
             allInside(w, s.rows, why);
    })) << why;
  }
  quit(p, w);
}

// A reload that adds the network and pressure meters grows the window to
// its natural size with them, every row inside.
TEST_F(FitRows, AReloadThatAddsMetersTakesTheNaturalSize) {
  VK_REQUIRE_PROC_FIXTURE();
  vk::ProcFixture fx;
  vk::writeProcessorTree(fx, 2, 8);
  fx.write("net/dev", "Inter-|   Receive                            |  Transmit\n"
                      " face |bytes    packets errs drop fifo frame compressed multicast|"
                      "bytes    packets errs drop fifo colls carrier compressed\n"
                      "  eth0: 1000 10 0 0 0 0 0 0 2000 20 0 0 0 0 0 0\n");
  for (const char *f : {"cpu", "memory", "io"})
    fx.write(std::string("pressure/") + f,
             "some avg10=1.00 avg60=0.00 avg300=0.00 total=100\n"
             "full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
  std::string dir = vk::makeTempDir("fitreload"), file = dir + "/resources";
  std::string t = title();
  vk::writeFile(file, "vorkell*title: " + t + "\n");
  vk::Process p(fx.wrap(vk::vorkellArgv({})), vk::cleanEnv({"XENVIRONMENT=" + file}));
  Window w = vk::waitForWindow(dpy_, t, p, 60);
  ASSERT_NE(w, 0u) << p.errSoFar();
  const std::vector<std::string> before = {"LOAD", "CPU0", "CPU1", "MEM", "SWAP",
                                           "PAGE", "INT0", "INT1"};
  std::string why;
  ASSERT_TRUE(vk::waitUntil([&] { return allInside(w, before, why); })) << why;
  Size first = sizeOf(w);

  vk::writeFile(file, "vorkell*title: " + t + "\nvorkell*net: True\nvorkell*pressure: True\n");
  ::kill(p.pid(), SIGHUP);
  const std::vector<std::string> after = {"LOAD", "CPU0", "CPU1", "MEM", "SWAP",
                                          "PAGE", "NET", "INT0", "INT1", "PRESS"};
  EXPECT_TRUE(vk::waitUntil([&] { return allInside(w, after, why); })) << why << p.errSoFar();
  Size grown = sizeOf(w);
  EXPECT_EQ(grown.width, first.width);
  EXPECT_GT(grown.height, first.height);
  quit(p, w);
}

// MEM's legend, USED+SHAR/BUFF/CACHE/FREE, whole at the natural width: in
// 6x10 FREE ends the legend in green2 right of the title column; in a face
// the legend's last ink stays left of the right margin.
TEST_F(FitRows, TheNaturalWidthHoldsTheMemoryLegendWhole) {
  const std::vector<std::string> memOnly = {"-load", "-cpu", "-swap", "-page", "-int"};
  {
    std::string t = title();
    std::vector<std::string> args = {"-title", t};
    args.insert(args.end(), memOnly.begin(), memOnly.end());
    vk::Process p(vk::vorkellArgv(args), vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, t, p, 60);
    ASSERT_NE(w, 0u) << p.errSoFar();
    EXPECT_EQ(sizeOf(w).width, vk::BAR_X + 25 * 6 + 5);
    std::vector<vk::RowBar> rows;
    ASSERT_TRUE(vk::waitUntil([&] { return (rows = vk::rowBars(dpy_, w)).size() == 1; }));
    EXPECT_TRUE(vk::waitUntil([&] {
      return vk::showsText(dpy_, w, vk::BAR_X + 21 * 6, rows[0].y - 5, "FREE", px("green2"));
    }));
    quit(p, w);
  }
  {
    std::string t = title();
    std::vector<std::string> args = {"-title", t, "-fa", "DejaVu Sans Mono", "-fs", "9"};
    args.insert(args.end(), memOnly.begin(), memOnly.end());
    vk::Process p(vk::vorkellArgv(args), vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, t, p, 60);
    ASSERT_NE(w, 0u) << p.errSoFar();
    Size s = sizeOf(w);
    unsigned long bg = px("grey77");
    // The legend line: the rows above the bar's frame, the first black
    // frame pixel down the column just right of the window's middle.
    int barTop = -1;
    ASSERT_TRUE(vk::waitUntil([&] {
      for (int y = 0; y < s.height && barTop < 0; y++)
        if (vk::pixelAt(dpy_, w, s.width - 6, y) == px("black"))
          barTop = y;
      return barTop > 0;
    }));
    int rightmost = -1;
    EXPECT_TRUE(vk::waitUntil([&] {
      std::vector<unsigned long> all = vk::windowPixels(dpy_, w);
      rightmost = -1;
      for (int y = 0; y < barTop - 1; y++)
        for (int x = s.width / 2; x < s.width; x++)
          if (all[(size_t)y * s.width + x] != bg && x > rightmost)
            rightmost = x;
      return rightmost > s.width / 2;
    }));
    EXPECT_LT(rightmost, s.width - 5) << "the legend runs into the margin";
    quit(p, w);
  }
}

} // namespace
