// A screen of 192 dots per inch whose resources say so (Xft.dpi): with no
// font named the window uses a scalable face of the bitmap font's physical
// size, and its margins grow alike; a font the user names is kept.

#include "support/harness.h"

#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace {

struct Size {
  int width = 0, height = 0;
};

class HighDpi : public vk::DisplayTest {
protected:
  void SetUp() override {
    if (!vk::configureTestServer("3840x2160x24", 192))
      GTEST_SKIP() << "needs a server of its own at 192 dots per inch: run this "
                      "test alone (as ctest does)";
    DisplayTest::SetUp();
  }

  // The window of the load, memory, swap and paging meters.
  Size run(const std::vector<std::string> &more) {
    Size s;
    std::string title = "vk-dpi-" + std::to_string(++runs_);
    std::vector<std::string> args = {"-title", title, "-cpu", "-int"};
    args.insert(args.end(), more.begin(), more.end());
    vk::Process p(vk::vorkellArgv(args), vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, title, p, 60);
    EXPECT_NE(w, 0u) << p.errSoFar();
    if (!w)
      return s;
    XWindowAttributes wa;
    XGetWindowAttributes(dpy_, w, &wa);
    s.width = wa.width;
    s.height = wa.height;
    quit(p, w);
    return s;
  }

  void setServerDpi(const std::string &dpi) {
    std::string file = vk::makeTempDir("xrdb") + "/resources";
    vk::writeFile(file, dpi.empty() ? "" : "Xft.dpi: " + dpi + "\n");
    ASSERT_EQ(vk::runToEnd({"xrdb", "-display", vk::testDisplay(), "-nocpp", "-load",
                            file}).status, 0);
  }
  int runs_ = 0;
};

TEST_F(HighDpi, TheDefaultWindowGrowsWithTheResolution) {
  // Without Xft.dpi the bitmap font and the 96-dpi size, whatever the screen.
  setServerDpi("");
  Size plain = run({});
  // MEM's legend, 25 characters, whole right of the title column.
  EXPECT_EQ(plain.width, 66 + 25 * 6 + 5);
  EXPECT_EQ(plain.height, 96);
  setServerDpi("96");
  Size at96 = run({});
  EXPECT_EQ(at96.width, plain.width);
  EXPECT_EQ(at96.height, plain.height);

  setServerDpi("192");
  Size dense = run({});
  // Text, margins and bars about twice as large.
  EXPECT_GE(dense.width, plain.width * 17 / 10);
  EXPECT_LE(dense.width, plain.width * 26 / 10);
  EXPECT_GE(dense.height, plain.height * 17 / 10);
  EXPECT_LE(dense.height, plain.height * 26 / 10);

  // A font the user names stays as it is, and so does the size it gives.
  Size named = run({"-font", "6x10"});
  EXPECT_EQ(named.width, plain.width);
  EXPECT_EQ(named.height, plain.height);
  setServerDpi("");
}

} // namespace
