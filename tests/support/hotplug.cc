#include "support/hotplug.h"

namespace vk {

void expectGoneAndBack(const HotPlug &h, const std::function<void()> &take,
                       const std::function<void()> &restore) {
  unsigned long empty = namedPixel(h.dpy, "grey77");
  int x = (h.x + h.y) % 2 == 0 ? h.x : h.x + 1;
  ASSERT_TRUE(waitForPixel(h.dpy, h.win, x, h.y, h.live)) << h.app.errSoFar();
  take();
  EXPECT_TRUE(waitForPixel(h.dpy, h.win, x, h.y, empty)) << h.app.errSoFar();
  EXPECT_TRUE(waitUntil([&] { return h.app.errSoFar() == h.message; }))
      << h.app.errSoFar();
  EXPECT_TRUE(h.app.running());
  restore();
  EXPECT_TRUE(waitForPixel(h.dpy, h.win, x, h.y, h.live)) << h.app.errSoFar();
  EXPECT_TRUE(h.app.running());
  sendKey(h.dpy, h.win, "q");
  expectCleanEnd(h.app, h.message);
}

} // namespace vk
