/*
 * Runs the loss and return of a meter's source as one fixed sequence, where shows polls a single
 * bar pixel and a failed assert ends the sequence before steps that depend on it.
 */
#include "support/hotplug.h"

namespace vk {

void expectGoneAndBack(const HotPlug &h, const std::function<void()> &take,
                       const std::function<void()> &restore) {
  unsigned long empty = namedPixel(h.dpy, "grey77");
  // Only pixels with an even coordinate sum are hatched: at (70, 21) the sum is 91, so x becomes
  // 71.
  int x = (h.x + h.y) % 2 == 0 ? h.x : h.x + 1;
  // A program that ended shows nothing more: the wait ends with it.
  auto shows = [&](unsigned long pixel) {
    return waitUntil([&] { return !h.app.running() || pixelAt(h.dpy, h.win, x, h.y) == pixel; }) &&
           h.app.running();
  };
  ASSERT_TRUE(shows(h.live)) << h.app.errSoFar();
  take();
  EXPECT_TRUE(shows(empty)) << h.app.errSoFar();
  EXPECT_TRUE(waitUntil([&] { return !h.app.running() || h.app.errSoFar() == h.message; }))
      << h.app.errSoFar();
  ASSERT_TRUE(h.app.running()) << h.app.errSoFar();
  restore();
  EXPECT_TRUE(shows(h.live)) << h.app.errSoFar();
  ASSERT_TRUE(h.app.running());
  sendKey(h.dpy, h.win, "q");
  expectCleanEnd(h.app, h.message);
}

} // namespace vk
