#ifndef VORKELL_TEST_HOTPLUG_H
#define VORKELL_TEST_HOTPLUG_H

// A meter's source taken away while the binary runs and put back: the row
// turns stale (its bar hatched: every pixel whose coordinates sum to an even
// number in the window's background), the program says so once and runs
// on, and the row is live again once the source is back.

#include "support/harness.h"

#include <functional>
#include <string>

namespace vk {

struct HotPlug {
  Display *dpy;
  Window win;
  Process &app;
  int x, y;             // a pixel of the bar that shows a live reading (one
                        // to its right is taken where the hatching spares it)
  unsigned long live;   // its colour while the reading is there
  std::string message;  // what standard error says, once, of the loss
};

// Waits for the live pixel, runs take, waits for the row to turn stale with
// the program running and the message said, runs restore and waits for the
// live pixel again; then quits with q.  Expects all of it, a clean end, and
// no second message.
void expectGoneAndBack(const HotPlug &h, const std::function<void()> &take,
                       const std::function<void()> &restore);

} // namespace vk

#endif
