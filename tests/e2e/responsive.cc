// The loop through the binary: what the program asks of the server gets
// there even when nothing is drawn, events are handled while the program
// waits for its next sample, and events never bring a sample forward.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/harness.h"

#include <string>
#include <vector>

namespace {

// The one row of a pinned window: the bar starts at x 66 and y 17 and is 112
// wide and 136 high.
const int kBarX = 66, kBarY = 17, kBarWidth = 112, kBarHeight = 136;

// A rate so small that the program never samples twice while a test runs:
// anything handled after the first sample was handled between samples.
const char kNeverAgain[] = "0.0001";

class Responsive : public vk::DisplayTest {
protected:
  // The bar shows a sample: after one, the fields fill it and none of the
  // window background is left in it.
  bool barPainted(Window w) {
    return vk::countPixels(dpy_, w, kBarX, kBarY, kBarWidth, kBarHeight,
                           px("grey77")) == 0;
  }
  int inBar(Window w, const char *colour) {
    return vk::countPixels(dpy_, w, kBarX, kBarY, kBarWidth, kBarHeight, px(colour));
  }

  // Lays a window of the test over w and takes it away again; the server
  // then clears what it uncovers and asks the program to draw it anew.
  void coverAndUncover(Window w) {
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy_, w, &a));
    XSetWindowAttributes set;
    set.override_redirect = True;
    set.background_pixel = px("yellow");
    Window cover = XCreateWindow(dpy_, DefaultRootWindow(dpy_), a.x, a.y,
                                 a.width + 2, a.height + 2, 0, CopyFromParent,
                                 InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel, &set);
    XMapRaised(dpy_, cover);
    XSync(dpy_, False);
    ASSERT_TRUE(vk::waitUntil([&] {
      return vk::countPixels(dpy_, DefaultRootWindow(dpy_), a.x + kBarX, a.y + kBarY,
                             kBarWidth, kBarHeight, px("yellow")) ==
             kBarWidth * kBarHeight;
    })) << "the cover did not appear";
    XDestroyWindow(dpy_, cover);
    XSync(dpy_, False);
  }
};

// A window that is mapped but lies wholly off the screen is never exposed,
// so nothing is ever drawn in it; its title must reach the server all the
// same.
TEST_F(Responsive, OffScreenWindowTakesItsTitle) {
  vk::Process p(vk::vorkellArgv({"-geometry", "5x5+-9+9", "-title", "y4"}),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "y4", p);
  ASSERT_NE(w, 0u) << "WM_NAME never became y4; stderr: " << p.errSoFar();
  EXPECT_TRUE(vk::waitUntil([&] {
    return vk::xprop(w, "WM_ICON_NAME").find("\"y4\"") != std::string::npos;
  })) << vk::xprop(w, "WM_ICON_NAME");
  quit(p, w);
}

// Between two samples ten seconds (or ages) apart, an uncovered window is
// painted again, and the key q and a window-manager close end the program,
// each as soon as it arrives.
TEST_F(Responsive, EventsAreHandledWhileTheProgramWaitsToSample) {
  const struct {
    const char *rate;
    bool byKey;
  } cases[] = {{"0.1", true}, {"0.1", false}, {kNeverAgain, true}, {kNeverAgain, false}};
  for (const auto &c : cases) {
    std::string what = std::string("samplesPerSec ") + c.rate +
                       (c.byKey ? ", key q" : ", window-manager close");
    vk::Process p(vk::vorkellArgv(vk::pinnedWindowArgs(
                      "vk-responsive", {"+load", "-samplesPerSec", c.rate,
                                        "-xrm", "*loadPriority: 1"})),
                  vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, "vk-responsive", p);
    ASSERT_NE(w, 0u) << what << ": " << p.errSoFar();
    ASSERT_TRUE(vk::waitUntil([&] { return barPainted(w); }))
        << what << ": the first sample was never drawn";

    coverAndUncover(w);
    EXPECT_TRUE(vk::waitUntil([&] { return barPainted(w); }))
        << what << ": the uncovered window was not painted again";

    if (c.byKey)
      vk::sendKey(dpy_, w, "q");
    else
      vk::sendDeleteWindow(dpy_, w);
    XSync(dpy_, False);
    vk::expectCleanEnd(p);
    ASSERT_TRUE(vk::waitUntil([&] { return !vk::windowExists(dpy_, "vk-responsive"); }))
        << what;
  }
}

// A load of 7.5 is critical and shows in loadCritColor, a load of 0.5 in
// loadProcColor.  The file changes right after the first sample; a burst of
// events is then handled at once without a sample, and the change shows
// only when the next period comes, and so does the one after it.
class ResponsiveSampling : public Responsive {
protected:
  void SetUp() override {
    VK_REQUIRE_PROC_FIXTURE();
    Responsive::SetUp();
  }
};

TEST_F(ResponsiveSampling, EventsNeverBringASampleForward) {
  const char kCritical[] = "7.50 6.20 5.10 9/301 4711\n";
  const char kLow[] = "0.50 0.40 0.30 2/301 4711\n";
  vk::ProcFixture fx("loadint");
  fx.write("loadavg", kCritical);
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "vk-sampling", {"+load", "-samplesPerSec", "0.1", "-xrm",
                                    "*loadPriority: 1", "-xrm",
                                    "*loadCritColor: magenta"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-sampling", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  ASSERT_TRUE(vk::waitUntil([&] { return inBar(w, "magenta") > 0; })) << p.errSoFar();
  fx.replace("loadavg", kLow);

  // Keys, exposures and moves, then a yellow patch that only the redraw
  // of the last exposure takes away: once it is gone the whole burst has
  // been handled.
  for (int i = 0; i < 100; i++) {
    vk::sendKey(dpy_, w, "a");
    vk::sendExpose(dpy_, w, 0);
    XMoveWindow(dpy_, w, i % 2, 0);
  }
  XSync(dpy_, False);
  GC gc = XCreateGC(dpy_, w, 0, nullptr);
  XSetForeground(dpy_, gc, px("yellow"));
  XFillRectangle(dpy_, w, gc, kBarX, kBarY, kBarWidth, kBarHeight);
  XFreeGC(dpy_, gc);
  vk::sendExpose(dpy_, w, 0);
  XSync(dpy_, False);
  ASSERT_TRUE(vk::waitUntil([&] { return inBar(w, "yellow") == 0; }))
      << "the burst was not handled";
  EXPECT_GT(inBar(w, "magenta"), 0) << "the burst brought a sample forward";
  EXPECT_EQ(inBar(w, "blue"), 0) << "the burst brought a sample forward";

  // The next two periods each take one sample.
  EXPECT_TRUE(vk::waitUntil([&] { return inBar(w, "blue") > 0; }, 60))
      << "no sample at the next period";
  EXPECT_EQ(inBar(w, "magenta"), 0);
  fx.replace("loadavg", kCritical);
  EXPECT_TRUE(vk::waitUntil([&] { return inBar(w, "magenta") > 0; }, 60))
      << "no sample at the period after";
  EXPECT_TRUE(p.running());
  quit(p, w);
}

} // namespace
