// The window's size when the user names none: the rows the meters need,
// never taller than the screen, with the processors' rows summed where a
// row each would not fit; and a size the user names, from any of the places
// resources come from, beating it.

#include "support/harness.h"
#include "support/processortree.h"
#include "support/rowpicture.h"

#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace {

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

using vk::numbered;

// The default meters on a screen of 1024x768: a row per processor while the
// window has room for them, the CPU rows first, then the summed rows.  Every
// row's bar lies inside the window, at least 4 pixels high, and the window
// inside the screen.
TEST_F(NaturalSize, TheDefaultWindowShowsEveryRowOnMachinesOfManyProcessors) {
  VK_REQUIRE_PROC_FIXTURE();
  ASSERT_EQ(screenHeight(), 768) << "the rows below are chosen for this screen";
  struct Case {
    int cpus;
    bool cpuRows, intRows; // one per processor
  };
  for (const Case &c : {Case{4, true, true}, Case{15, true, false}, Case{64, false, false}}) {
    SCOPED_TRACE(std::to_string(c.cpus) + " processors");
    vk::ProcFixture fx;
    vk::writeProcessorTree(fx, c.cpus, 8);
    std::string title = "vk-natural-" + std::to_string(c.cpus);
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

    std::vector<std::string> titles = {"LOAD"};
    for (const std::string &t : c.cpuRows ? numbered("CPU", c.cpus)
                                          : std::vector<std::string>{"CPU"})
      titles.push_back(t);
    titles.insert(titles.end(), {"MEM", "SWAP", "PAGE"});
    for (const std::string &t : c.intRows ? numbered("INT", c.cpus)
                                          : std::vector<std::string>{"INTS"})
      titles.push_back(t);
    std::string why;
    // The frames and titles are drawn at the first exposure.
    EXPECT_TRUE(vk::waitUntil([&] { return vk::rowsTitled(dpy_, w, titles, &why); })) << why;
    for (const vk::RowBar &b : vk::rowBars(dpy_, w)) {
      EXPECT_GE(b.height, 4) << "the bar at y " << b.y;
      EXPECT_LE(b.y + b.height + 2, s.height) << "the bar at y " << b.y;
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
      // Load, memory, swap and paging in 6x10 with legends: four rows, as
      // wide as MEM's legend, 25 characters, right of the title column.
      EXPECT_EQ(s.width, 66 + 25 * 6 + 5);
      EXPECT_EQ(s.height, 96);
    } else {
      EXPECT_EQ(s.width, c.expected.width);
      EXPECT_EQ(s.height, c.expected.height);
    }
    quit(p, w);
  }
}

} // namespace
