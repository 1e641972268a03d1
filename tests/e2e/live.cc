// The default window against this machine's own /proc: it keeps sampling
// and drawing without a single warning until the user quits.

#include "support/harness.h"

#include <X11/Xutil.h>

#include <memory>
#include <set>

namespace {

// A cheap fingerprint of the window's picture.
unsigned long long picture(Display *dpy, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a))
    return 0;
  XImage *img = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img)
    return 0;
  unsigned long long h = 1469598103934665603ULL;
  for (int y = 0; y < a.height; y++)
    for (int x = 0; x < a.width; x++)
      h = (h ^ XGetPixel(img, x, y)) * 1099511628211ULL;
  XDestroyImage(img);
  return h;
}

} // namespace

TEST(Live, DefaultWindowSamplesTheMachineWithoutWarnings) {
  const std::string title = "vorkell-live-test";
  vk::Process run(vk::vorkellArgv({"-title", title, "-samplesPerSec", "50"}),
                  vk::cleanEnv());
  Display *dpy = vk::openTestDisplay();
  Window w = vk::waitForWindow(dpy, title);
  ASSERT_NE(w, 0u) << "no window; stderr: " << run.errSoFar();

  // The CPU and interrupt rows change on their own on a live machine: wait
  // until the picture has taken many different states.
  std::set<unsigned long long> seen;
  bool changing = vk::waitUntil(
      [&] {
        seen.insert(picture(dpy, w));
        return seen.size() >= 15;
      },
      120);
  EXPECT_TRUE(changing) << "picture took only " << seen.size() << " states";
  EXPECT_TRUE(run.running());

  vk::sendKey(dpy, w, "q");
  ASSERT_TRUE(run.wait());
  vk::RunResult r = run.result();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  XCloseDisplay(dpy);
}
