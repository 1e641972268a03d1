/*
 * Holds what the meters share: their strings and rectangle, their turns in the sampling loop,
 * their common resources and the age of their reading. due counts passes against the priority,
 * while checkAge and markFresh switch the stale state and redraw at once if the window is shown.
 * Values read by checkCommonResources go through the virtual takeCommonResource, so a derived
 * class can take its own keys before the base sees them.
 */
#include "draw/meter.h"

#include "util/die.h"
#include "util/number.h"
#include "x11/xwin.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

// Null becomes an empty string, so the result can be used as text without a check. The caller
// releases it with delete[].
char *copyText(const char *text) {
  if (!text)
    text = "";
  size_t n = strlen(text);
  char *copy = new char[n + 1];
  memcpy(copy, text, n + 1);
  return copy;
}

static const WindowState neverShown;

Meter::Meter(XWin *parent, const char *title, const char *legend,
             int docaptions, int dolegends, int dousedlegends)
    : parent_(parent), window_(&neverShown), docaptions_(docaptions), dolegends_(dolegends),
      dousedlegends_(dousedlegends), priority_(1), counter_(0),
      title_(copyText(title)), legend_(copyText(legend)), labelcolor_(0) {
  // Provisional placement; the application lays every meter out before the
  // first draw.
  x_ = 0;
  y_ = 0;
  width_ = parent_->winWidth() - 10;
  if (width_ < 0)
    width_ = 0;
  // Clears the lowest bit to keep the width even, as resize does: 201 becomes 200.
  width_ &= ~1;
  height_ = 10;
}

Meter::~Meter() {
  delete[] title_;
  delete[] legend_;
}

bool Meter::due() {
  if (priority_ == 0) {
    warn("Warning:  meter %s had an invalid priority of 0.  Resetting to "
         "1...\n",
         name());
    priority_ = 1;
    counter_ = 0;
    return true;
  }
  // With a priority of 3 the counter runs 0, 1, 2 and the turn comes at 0, so a new meter is due
  // on its first pass.
  int c = counter_;
  counter_ = (c + 1) % priority_;
  return c % priority_ == 0;
}

bool Meter::dueWithin(long ticks) {
  // Past a whole round of the count the turn has surely come: the rest of
  // the passes only move the count on.
  bool any = false;
  long t = 0;
  for (; t < ticks && t <= std::max(1, priority_); t++)
    any = due() || any;
  // With priority 3, counter 1 and 10 ticks, the loop makes 4 passes and leaves the counter at 2;
  // the other 6 give (2 + 6) % 3 = 2, as ten single passes would.
  if (t < ticks && priority_ > 0)
    counter_ = (int)((counter_ + (ticks - t)) % priority_);
  return any;
}

int Meter::legendWidth() const { return parent_->textWidth(legend_); }

void Meter::checkResources() {
  labelcolor_ = parent_->allocColor(parent_->colourResource("meterLabelColor"));
}

void Meter::checkCommonResources(const char *prefix, unsigned keys) {
  static const struct {
    CommonKey key;
    const char *suffix;
  } common[] = {{PRIORITY, "Priority"},
                {DECAY, "Decay"},
                {GRAPH, "Graph"},
                {USEDFORMAT, "UsedFormat"}};
  // Only the pointer is kept, and readingsGone uses it later, so the prefix must outlive the
  // meter.
  prefix_ = prefix;
  for (const auto &c : common) {
    if (!(keys & c.key))
      continue;
    const std::string name = std::string(prefix) + c.suffix;
    const char *value = parent_->getResource(name.c_str());
    if (c.key == DECAY || c.key == GRAPH)
      parent_->checkBoolean(name.c_str(), value);
    takeCommonResource(c.key, value);
  }
}

void Meter::readingsGone(const std::string &origin, const char *how) {
  absence_.gone(origin, prefix_, how);
  readingMissing();
}

void Meter::takeCommonResource(CommonKey key, const char *value) {
  if (key == PRIORITY)
    priority_ = readInt(value);
}

void Meter::allocColors(const char *const *keys, int n, unsigned long *pixels) {
  for (int i = 0; i < n; i++)
    pixels[i] = parent_->allocColor(parent_->colourResource(keys[i]));
}

void Meter::resize(int x, int y, int width, int height) {
  x_ = x;
  y_ = y;
  width_ = width < 0 ? 0 : width & ~1;
  height_ = height < 0 ? 0 : height;
}

void Meter::title(const char *text) {
  // Copied before the old string is freed, so text may be the meter's own title.
  char *copy = copyText(text);
  delete[] title_;
  title_ = copy;
}

void Meter::legend(const char *text) {
  char *copy = copyText(text);
  delete[] legend_;
  legend_ = copy;
}

void Meter::markFresh(double now) {
  freshAt_ = now;
  if (stale_) {
    // Must come before redrawWhole, or the draw would still see a stale meter.
    stale_ = false;
    // A bar with nothing to draw yet (no total) must not keep the hatching.
    if (window_->exposedOnce && window_->visible)
      parent_->clear(x_, y_, width_ + 1, height_ + 1);
    redrawWhole();
  }
}

void Meter::checkAge(double now, double limit) {
  // The first call only starts the clock: the age is then 0.
  if (freshAt_ < 0)
    freshAt_ = now;
  if (!stale_ && now - freshAt_ > limit) {
    stale_ = true;
    redrawWhole();
  }
}

double Meter::staleAt(double limit) const {
  if (stale_)
    return std::numeric_limits<double>::infinity();
  return freshAt_ < 0 ? -1 : freshAt_ + limit;
}

void Meter::postponeAge(double seconds) {
  if (freshAt_ >= 0 && seconds > 0)
    freshAt_ += seconds;
}

// Only on a window already drawn: an exposure draws it whole anyway.
void Meter::redrawWhole() {
  if (window_->exposedOnce && window_->visible)
    draw();
}

// One column and one row more than the size, to match the extra pixel that the bar's spans cover.
void Meter::drawStaleCover() {
  if (stale_ && width_ >= 0 && height_ >= 0)
    parent_->fillHatched(x_, y_, width_ + 1, height_ + 1, parent_->bgPixel());
}
