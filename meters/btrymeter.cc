#include "meters/btrymeter.h"

#include "meters/descriptor.h"
#include "x11/xwin.h"
#include "source/source.h"

// The start of its keys: "battery" gives batteryPriority.
static constexpr char PREFIX[] = "battery";

// The charge left (while discharging or charging) and the part used.
static const char *const COLOR_KEYS[] = {
    BATTERY_LEFT_COLOR, BATTERY_CHARGE_COLOR, BATTERY_USED_COLOR};

BtryMeter::BtryMeter(XWin *parent, Source &source)
    : FieldMeter<float>(parent, 2, "BTRY", "AVAIL/USED", 1, 1, 0),
      source_(source), leftPixel_(0), chargePixel_(0) {}

BtryMeter::~BtryMeter() {}

void BtryMeter::checkResources() {
  FieldMeter<float>::checkResources();
  unsigned long pixels[3];
  allocColors(COLOR_KEYS, 3, pixels);
  leftPixel_ = pixels[0];
  chargePixel_ = pixels[1];
  setfieldcolor(0, leftPixel_);
  setfieldcolor(1, pixels[2]);
  checkCommonResources(PREFIX, PRIORITY | USEDFORMAT);
}

void BtryMeter::checkevent() {
  getpwrinfo();
  drawfields(0);
}

void BtryMeter::takeReading(const BatteryReadings &apm) {
  if (apm.apmReadable)
    fields_[0] = apm.apmCharge;
  total_ = 100;
  fields_[1] = total_ - fields_[0];
  setUsed(fields_[0], total_);
}

// A charge that cannot be worked out keeps the last one; the colour still
// follows the charging state.
void BtryMeter::takeBatteries(const BatteryState &state) {
  if (state.known)
    fields_[0] = state.percent;
  total_ = 100;
  fields_[1] = total_ - fields_[0];
  unsigned long before = colors_[0];
  setfieldcolor(0, state.charging ? chargePixel_ : leftPixel_);
  // The legend word is drawn in its field's colour; without captions there
  // is no legend line to redraw.
  if (colors_[0] != before && dolegends_ && docaptions_)
    drawlegend();
  setUsed(fields_[0], total_);
}

// Kernels without APM list their batteries in the power supply class.  A
// meter whose batteries have all gone keeps its row, stale, and names the
// last one it read; at start the meter table has made sure there was one.
void BtryMeter::getpwrinfo() {
  const BatteryReadings *r = source_.battery();
  if (r && r->haveApm) {
    from_ = source_.origin(Reading::Battery);
    readingsBack();
    takeReading(*r);
    return;
  }
  BatteryState state;
  if (r)
    state = combineBatteries(r->supplies);
  if (state.batteries > 0) {
    from_ = state.first;
    readingsBack();
    takeBatteries(state);
    return;
  }
  std::string broken = r ? brokenSupply(r->supplies) : "";
  readingsGone(!from_.empty() ? from_ : !broken.empty() ? broken
                                                        : source_.origin(Reading::Battery));
}

// ---- the descriptor ---------------------------------------------------------

static void makeBattery(const MakeContext &c) {
  if (c.on() && c.fed(Reading::Battery))
    c.add(new BtryMeter(c.window, c.source));
}

constexpr MeterDescriptor BATTERY_METER = {
    "battery", PREFIX, "*", "battery", "battery charge", {},
    {switchKey("False"), colourKey(BATTERY_LEFT_COLOR, "blue"), colourKey(BATTERY_USED_COLOR, "red"),
     colourKey(BATTERY_CHARGE_COLOR, "green"), priorityKey("50"), usedFormatKey("percent")},
    makeBattery};
