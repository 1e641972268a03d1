/*
 * Draws swap use as a bar of two fields, used and free. Each checkevent takes the source's current
 * reading, turns it into fields and a total, and redraws, while makeSwap adds the meter when its
 * switch is on and the source feeds it.
 */
#include "meters/swapmeter.h"

#include "meters/descriptor.h"
#include "x11/xwin.h"

// The start of its keys: "swap" gives swapPriority.
static constexpr char PREFIX[] = "swap";

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {SWAP_USED_COLOR, SWAP_FREE_COLOR};

SwapMeter::SwapMeter(XWin *parent, Source &source)
    : FieldMeterGraph<float>(parent, 2, "SWAP", "USED/FREE", 0, 0, 0), source_(source) {}

SwapMeter::~SwapMeter() {}

void SwapMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  setfieldcolors(COLOR_KEYS);
  checkCommonResources(PREFIX, ALLKEYS);
}

void SwapMeter::checkevent() {
  getswapinfo();
  drawfields(0);
}

// Without a reading the bar keeps the last sample.
void SwapMeter::getswapinfo() {
  if (const SwapReadings *swap = source_.swap())
    setSwap(*swap);
}

void SwapMeter::setSwap(const SwapReadings &swap) {
  double total = swap.total;
  // Free is capped at the total so that used can't go negative: total 100 with free 120 gives free
  // 100 and used 0.
  double free = swap.free > total ? total : swap.free;
  total_ = (float)total;
  fields_[1] = (float)free;
  fields_[0] = (float)(total - free);
  // Without swap the total is 0; a total of 1, all free, shows an empty bar and keeps a zero total
  // from setUsed.
  if (total_ == 0) {
    total_ = 1;
    fields_[1] = 1;
    fields_[0] = 0;
  }
  setUsed(fields_[0], total_);
}

// ---- the descriptor ---------------------------------------------------------

static void makeSwap(const MakeContext &c) {
  if (c.on() && c.fed(Reading::Swap))
    c.add(new SwapMeter(c.window, c.source));
}

constexpr MeterDescriptor SWAP_METER = {
    "swap", PREFIX, "*", "swap", "swap space in use", {},
    {switchKey("True"), colourKey(SWAP_USED_COLOR, "blue"), colourKey(SWAP_FREE_COLOR, "green2"),
     unreadColourKey("swapReservedColor", "yellow"), priorityKey("10"), decayKey("False"),
     graphKey("False"), usedFormatKey("autoscale")},
    makeSwap};
