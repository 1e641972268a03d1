#include "meters/wirelessmeter.h"

#include "meters/descriptor.h"
#include "x11/xwin.h"
#include "source/source.h"

#include <cstdio>

// The start of its keys: "wireless" gives wirelessPriority.
static constexpr char PREFIX[] = "wireless";

// The quality's field in its poor, fair and good class; the other field
// has wirelessUsedColor.
static const char *const CLASS_COLOR_KEYS[] = {
    WIRELESS_POOR_COLOR, WIRELESS_FAIR_COLOR, WIRELESS_GOOD_COLOR};

WirelessMeter::WirelessMeter(XWin *parent, Source &source, int devnum,
                             const char *title)
    : FieldMeterGraph<float>(parent, 2, title, "/Link-Quality", 1, 1, 0),
      source_(source), devname_("0"), devnum_(devnum), classPixels_(), qualityClass_(0), lastQualityClass_(-1) {}

WirelessMeter::~WirelessMeter() {}

void WirelessMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  allocColors(CLASS_COLOR_KEYS, 3, classPixels_);
  // A quality not yet read counts as poor, so the field never shows a
  // colour that was not chosen.
  setfieldcolor(0, classPixels_[0]);
  setfieldcolor(1, parent_->colourResource(WIRELESS_USED_COLOR));
  checkCommonResources(PREFIX, PRIORITY | DECAY | USEDFORMAT);
}

void WirelessMeter::checkevent() {
  getpwrinfo();
  drawfields(0);
}

const char *WirelessMeter::wirelessStr(int i) {
  static char text[32];
  if (i == 1)
    snprintf(text, sizeof text, "WL");
  else
    snprintf(text, sizeof text, "WL%d", i);
  return text;
}

int WirelessMeter::countdevices(const WirelessReadings &readings) {
  int count = 0;
  for (const WirelessReadings::Interface &i : readings.interfaces)
    if (i.quality != 0)
      count++;
  return count;
}

int WirelessMeter::countdevices(Source &source) {
  const WirelessReadings *readings = source.wireless();
  return readings ? countdevices(*readings) : 0;
}

int WirelessMeter::qualityClassOf(int quality) {
  if (quality < 7)
    return 0;
  if (quality < 15)
    return 1;
  return 2;
}

float WirelessMeter::scaleFor(float quality) {
  float total = 240;
  for (float step = 210; step >= 30; step -= 30)
    if (quality < step)
      total = step;
  return total;
}

// The devnum_-th interface with a non-zero quality.  Its name is kept only
// once it is found, so a meter whose interface is missing from this reading
// looks again next time instead of taking over another one's.
int WirelessMeter::findByPosition(const WirelessReadings &readings) {
  int counted = 0;
  for (const WirelessReadings::Interface &i : readings.interfaces)
    if (i.quality != 0 && ++counted == devnum_) {
      devname_ = i.name;
      return i.quality;
    }
  return 0;
}

// The interface's line wherever it has moved (the last, should it appear
// twice); 0 when it is gone.
int WirelessMeter::findByName(const WirelessReadings &readings) const {
  int quality = 0;
  for (const WirelessReadings::Interface &i : readings.interfaces)
    if (i.name == devname_)
      quality = i.quality;
  return quality;
}

int WirelessMeter::findQuality(const WirelessReadings &readings) {
  if (devname_.empty() || devname_[0] == '0')
    return findByPosition(readings);
  return findByName(readings);
}

void WirelessMeter::setQuality(int quality) {
  // A driver may report a negative quality: no link to speak of.
  if (quality < 0)
    quality = 0;
  fields_[0] = (float)quality;
  qualityClass_ = qualityClassOf(quality);
  if (qualityClass_ != lastQualityClass_) {
    setfieldcolor(0, classPixels_[qualityClass_]);
    lastQualityClass_ = qualityClass_;
  }
  // Readings this high are not link qualities; show nothing for them.
  if (fields_[0] >= 250)
    fields_[0] = 0;
  total_ = scaleFor(fields_[0]);
  // Qualities from 240 to below 250 fill the bar rather than overrun it.
  if (fields_[0] > total_)
    fields_[0] = total_;
  fields_[1] = fields_[0];
  setUsed(fields_[0], total_);
}

void WirelessMeter::takeReading(const WirelessReadings &readings) {
  setQuality(findQuality(readings));
}

void WirelessMeter::getpwrinfo() {
  const WirelessReadings *readings = source_.wireless();
  if (!readings) {
    readingsGone(source_.origin(Reading::Wireless));
    return;
  }
  readingsBack();
  takeReading(*readings);
}

// ---- the descriptor ---------------------------------------------------------

static void makeWireless(const MakeContext &c) {
  // Without the file there is no wireless support, and the resource is
  // not consulted.
  if (!c.source.lacks(Reading::Wireless).empty()) {
    if (c.on())
      c.fed(Reading::Wireless);
    return;
  }
  if (!c.source.wireless() || !c.on())
    return;
  int n = WirelessMeter::countdevices(c.source);
  for (int i = 1; i <= n; i++)
    c.add(new WirelessMeter(c.window, c.source, i, WirelessMeter::wirelessStr(i)));
}

constexpr MeterDescriptor WIRELESS_METER = {
    "wireless", PREFIX, "vorkell*", "wireless", "wireless link quality", {},
    {switchKey("True"), colourKey(WIRELESS_POOR_COLOR, "red"), colourKey(WIRELESS_FAIR_COLOR, "yellow"),
     colourKey(WIRELESS_GOOD_COLOR, "green"), colourKey(WIRELESS_USED_COLOR, "blue"),
     priorityKey("1"), usedFormatKey("autoscale"), decayKey("True")},
    makeWireless};
