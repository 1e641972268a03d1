#include "meters/loadmeter.h"

#include "meters/descriptor.h"
#include "x11/xwin.h"
#include "source/source.h"
#include "util/die.h"
#include "util/number.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>

// The start of its keys: "load" gives loadPriority.
static constexpr char PREFIX[] = "load";

// The load's field in its normal, warning and critical state; the idle
// rest of the scale has loadIdleColor.
static const char *const STATE_COLOR_KEYS[] = {LOAD_PROC_COLOR, LOAD_WARN_COLOR,
                                               LOAD_CRIT_COLOR};

LoadMeter::LoadMeter(XWin *parent, Source &source)
    : FieldMeterGraph<float>(parent, 2, "LOAD", "PROCS/MIN", 1, 1, 0),
      source_(source), statePixels_(), warnLevel_(0),
      critLevel_(0), loadState_(0), shownState_(-1) {
  total_ = 2.0;
}

LoadMeter::~LoadMeter() {}

void LoadMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  allocColors(STATE_COLOR_KEYS, 3, statePixels_);
  setfieldcolor(0, statePixels_[0]);
  setfieldcolor(1, parent_->colourResource(LOAD_IDLE_COLOR));
  checkCommonResources(PREFIX, ALLKEYS);
  warnLevel_ = readInt(parent_->getResource(LOAD_WARN_THRESHOLD));
  critLevel_ = readInt(parent_->getResource(LOAD_CRIT_THRESHOLD));
  if (dodecay_) {
    warn("Warning:  The loadmeter can not be configured as a decay\n"
         "  meter.  See the source code (loadmeter) for further\n"
         "  details.\n");
    dodecay_ = 0;
  }
}

void LoadMeter::checkevent() {
  getloadinfo();
  drawfields(0);
}

void LoadMeter::getloadinfo() { takeSample(source_.load()); }

void LoadMeter::takeSample(const LoadReadings *reading) {
  if (!reading) {
    readingsGone(source_.origin(Reading::Load));
    return;
  }
  readingsBack();
  // An empty or garbled file keeps the last picture.
  if (!reading->readable)
    return;
  float load = reading->load1;
  fields_[0] = load;
  loadState_ = stateOf(load);
  if (loadState_ != shownState_)
    showState();
  rescale(load);
  fields_[1] = total_ - load;
  setUsed(load, 1.0);
}

int LoadMeter::stateOf(float load) const {
  if (load < warnLevel_)
    return 0;
  if (load < critLevel_)
    return 1;
  return 2;
}

void LoadMeter::showState() {
  setfieldcolor(0, statePixels_[loadState_]);
  // The legend words are drawn in the field colours.  Without captions
  // there is no legend line, and drawing one would paint over the row above.
  if (dolegends_ && docaptions_)
    drawlegend();
  shownState_ = loadState_;
}

void LoadMeter::rescale(float load) {
  if (total_ > 5 * load)
    total_ = load;
  else if (load > total_)
    // A garbage load near the float limit must not make the scale infinite.
    total_ = load > FLT_MAX / 5 ? FLT_MAX : 5 * load;
  if (total_ < 1.0f)
    total_ = 1.0f;
}

// ---- the descriptor ---------------------------------------------------------

static void makeLoad(const MakeContext &c) {
  if (c.on() && c.fed(Reading::Load))
    c.add(new LoadMeter(c.window, c.source));
}

constexpr MeterDescriptor LOAD_METER = {
    "load", PREFIX, "*", "load", "load average", {},
    {switchKey("True"), colourKey(LOAD_CRIT_COLOR, "red"), colourKey(LOAD_WARN_COLOR, "orange"),
     colourKey(LOAD_PROC_COLOR, "blue"), colourKey(LOAD_IDLE_COLOR, "green2"),
     priorityKey("20"), otherKey(LOAD_CRIT_THRESHOLD, "5"), otherKey(LOAD_WARN_THRESHOLD, "2"),
     decayKey("False"), graphKey("False"), usedFormatKey("float")},
    makeLoad};
