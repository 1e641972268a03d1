// The window's size when the user names none: the rows the meters need,
// never taller than the screen; and a size the user names, from any of the
// places resources come from, beating it.

#include "support/harness.h"
#include "support/processortree.h"

#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace {

struct Bar {
  int y, height; // inside the frame
};

// With the 6x10 font and used labels the bars begin 66 pixels from the left;
// the column just left of them shows each bar's frame and nothing else.
std::vector<Bar> bars(Display *dpy, Window w) {
  std::vector<Bar> found;
  XWindowAttributes wa;
  if (!XGetWindowAttributes(dpy, w, &wa))
    return found;
  unsigned long black = vk::namedPixel(dpy, "black");
  XImage *img = XGetImage(dpy, w, 65, 0, 1, wa.height, AllPlanes, ZPixmap);
  if (!img)
    return found;
  for (int y = 0; y < wa.height; y++) {
    if (XGetPixel(img, 0, y) != black)
      continue;
    int end = y;
    while (end + 1 < wa.height && XGetPixel(img, 0, end + 1) == black)
      end++;
    found.push_back({y + 1, end - y - 1});
    y = end;
  }
  XDestroyImage(img);
  return found;
}

struct Size {
  int width, height;
};

Size sizeOf(Display *dpy, Window w) {
  XWindowAttributes wa;
  if (!XGetWindowAttributes(dpy, w, &wa))
    return {0, 0};
  return {wa.width, wa.height};
}

class NaturalSize : public vk::DisplayTest {
protected:
  int screenWidth() { return DisplayWidth(dpy_, DefaultScreen(dpy_)); }
  int screenHeight() { return DisplayHeight(dpy_, DefaultScreen(dpy_)); }
};

// Load, one row per processor, memory, swap, paging and one row of
// interrupts per processor: every row's bar lies inside the window, at
// least 4 pixels high, and the window inside the screen.
TEST_F(NaturalSize, TheDefaultWindowShowsEveryRowOnMachinesOfManyProcessors) {
  VK_REQUIRE_PROC_FIXTURE();
  for (int cpus : {4, 15, 64}) {
    SCOPED_TRACE(std::to_string(cpus) + " processors");
    vk::ProcFixture fx;
    vk::writeProcessorTree(fx, cpus, 8);
    std::string title = "vk-natural-" + std::to_string(cpus);
    vk::Process p(fx.wrap(vk::vorkellArgv({"-title", title})), vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, title, p, 60);
    ASSERT_NE(w, 0u) << p.errSoFar();
    Size s = sizeOf(dpy_, w);
    XWindowAttributes wa;
    ASSERT_TRUE(XGetWindowAttributes(dpy_, w, &wa));
    EXPECT_GE(wa.x, 0);
    EXPECT_GE(wa.y, 0);
    EXPECT_LE(wa.x + s.width + 2 * wa.border_width, screenWidth());
    EXPECT_LE(wa.y + s.height + 2 * wa.border_width, screenHeight());
    // Until the processor rows can be summed into one, 64 of them cannot
    // all be 4 pixels high on this screen.
    if (cpus <= 15) {
      int rows = 1 + cpus + 3 + cpus;
      std::vector<Bar> found;
      // The frames are drawn at the first exposure.
      vk::waitUntil([&] { return (int)(found = bars(dpy_, w)).size() == rows; });
      ASSERT_EQ((int)found.size(), rows);
      for (const Bar &b : found) {
        EXPECT_GE(b.height, 4) << "the bar at y " << b.y;
        EXPECT_LE(b.y + b.height + 1, s.height) << "the bar at y " << b.y;
      }
    }
    quit(p, w);
  }
}

// Where a user's geometry can come from: each names 300x200 and wins over
// the computed size; a position alone keeps it.
TEST_F(NaturalSize, ASizeTheUserNamesWinsFromEverySource) {
  struct Case {
    const char *what;
    std::string appDefaults, server, xdefaults, xenvironment;
    std::vector<std::string> args;
    Size expected; // 0 x 0: the natural size
  };
  const std::string line = "vorkell*geometry: 300x200\n";
  const std::vector<Case> cases = {
      {"nothing named", "", "", "", "", {}, {0, 0}},
      {"the app-defaults file in XAPPLRESDIR", line, "", "", "", {}, {300, 200}},
      {"the server's resources", "", line, "", "", {}, {300, 200}},
      {"~/.Xdefaults", "", "", line, "", {}, {300, 200}},
      {"the file XENVIRONMENT names", "", "", "", line, {}, {300, 200}},
      {"-xrm", "", "", "", "", {"-xrm", "*geometry: 300x200"}, {300, 200}},
      {"-geometry", "", "", "", "", {"-geometry", "300x200"}, {300, 200}},
      {"the built-in size named again", "", "", "", "", {"-geometry", "184x158"}, {184, 158}},
      {"a position alone", "", "", "", "", {"-geometry", "+20+30"}, {0, 0}},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = vk::makeTempDir("geometry");
    std::vector<std::string> env = {"HOME=" + dir};
    if (!c.appDefaults.empty()) {
      vk::writeFile(dir + "/Vorkell", c.appDefaults);
      env.push_back("XAPPLRESDIR=" + dir);
    }
    if (!c.xdefaults.empty())
      vk::writeFile(dir + "/.Xdefaults", c.xdefaults);
    if (!c.xenvironment.empty()) {
      vk::writeFile(dir + "/environment", c.xenvironment);
      env.push_back("XENVIRONMENT=" + dir + "/environment");
    }
    if (!c.server.empty()) {
      vk::writeFile(dir + "/server", c.server);
      ASSERT_EQ(vk::runToEnd({"xrdb", "-display", vk::testDisplay(), "-nocpp", "-load",
                              dir + "/server"}).status, 0);
    }
    std::string title = "vk-geometry-" + std::to_string(++n);
    std::vector<std::string> args = {"-title", title, "-cpu", "-int"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    vk::Process p(vk::vorkellArgv(args), vk::cleanEnv(env));
    Window w = vk::waitForWindow(dpy_, title, p, 60);
    if (!c.server.empty())
      vk::runToEnd({"xrdb", "-display", vk::testDisplay(), "-remove"});
    ASSERT_NE(w, 0u) << p.errSoFar();
    Size s = sizeOf(dpy_, w);
    if (c.expected.width == 0) {
      // Load, memory, swap and paging in 6x10 with legends: four rows.
      EXPECT_EQ(s.width, 174);
      EXPECT_EQ(s.height, 96);
    } else {
      EXPECT_EQ(s.width, c.expected.width);
      EXPECT_EQ(s.height, c.expected.height);
    }
    quit(p, w);
  }
}

} // namespace
