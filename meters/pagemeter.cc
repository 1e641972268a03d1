#include "meters/pagemeter.h"

#include "meters/descriptor.h"
#include "x11/xwin.h"
#include "source/source.h"
#include "util/die.h"

#include <cstdlib>
#include <string>

// The start of its keys: "page" gives pagePriority.
static constexpr char PREFIX[] = "page";

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {PAGE_IN_COLOR, PAGE_OUT_COLOR,
                                         PAGE_IDLE_COLOR};

PageMeter::PageMeter(XWin *parent, Source &source, float bandwidth)
    : FieldMeterGraph<float>(parent, 3, "PAGE", "IN/OUT/IDLE", 0, 0, 0),
      source_(source), slot_(0), maxPages_(bandwidth) {
  for (auto &slot : pageCounts_)
    for (double &count : slot)
      count = 0;
}

PageMeter::~PageMeter() {}

void PageMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  setfieldcolors(COLOR_KEYS);
  checkCommonResources(PREFIX, ALLKEYS);
  // The bandwidth is per second at ten samples a second.
  maxPages_ = (float)priority_ / 10 * maxPages_;
}

void PageMeter::checkevent() {
  getpageinfo();
  drawfields(0);
}

void PageMeter::getpageinfo() { takeSample(source_.paging()); }

void PageMeter::takeSample(const PagingReadings *paging) {
  if (!paging) {
    readingsGone(source_.origin(Reading::Paging));
    return;
  }
  readingsBack();
  total_ = 0;
  double *counts = pageCounts_[slot_];
  const double *previous = pageCounts_[(slot_ + 1) % 2];
  // A counter missing from this reading counts as unchanged, so that it
  // neither shows a negative rate now nor a burst at the next reading.
  counts[0] = paging->haveSwapIn ? (double)paging->swapIn : previous[0];
  counts[1] = paging->haveSwapOut ? (double)paging->swapOut : previous[1];
  updateFields();
  slot_ = (slot_ + 1) % 2;
}

void PageMeter::updateFields() {
  double *counts = pageCounts_[slot_];
  double *previous = pageCounts_[(slot_ + 1) % 2];
  // The scale is pages per sample at ten samples a second; readings that
  // come on the source's own schedule cover their own time instead.
  double scale = 1;
  if (source_.ownSchedule()) {
    double now = source_.now(), seconds = now - sampledAt_;
    scale = sampledAt_ > 0 && seconds > 0 ? (double)priority_ / 10 / seconds : 0;
    sampledAt_ = now;
  }
  for (int i = 0; i < 2; i++) {
    // A zero previous reading is no reading at all.
    if (previous[i] == 0)
      previous[i] = counts[i];
    fields_[i] = (float)((counts[i] - previous[i]) * scale);
    total_ += fields_[i];
  }
  if (total_ > maxPages_) {
    fields_[2] = 0;
  } else {
    fields_[2] = maxPages_ - total_;
    total_ = maxPages_;
  }
  setUsed(total_ - fields_[2], maxPages_);
}

// ---- the descriptor ---------------------------------------------------------

static void makePage(const MakeContext &c) {
  if (c.on() && c.fed(Reading::Paging))
    c.add(new PageMeter(c.window, c.source, c.number(PAGE_BANDWIDTH)));
}

constexpr MeterDescriptor PAGE_METER = {
    "page", PREFIX, "*", "page", "pages swapped in and out",
    {{"-pagespeed", PAGE_BANDWIDTH, "n", "page meter full scale, pages per second"}},
    {switchKey("True"), otherKey(PAGE_BANDWIDTH, "120"), colourKey(PAGE_IN_COLOR, "blue"),
     colourKey(PAGE_OUT_COLOR, "red"), colourKey(PAGE_IDLE_COLOR, "green2"), priorityKey("5"),
     decayKey("False"), graphKey("False"), usedFormatKey("autoscale")},
    makePage};
