#include "linux/wirelessmeter.h"

#include "app/vorkell.h"
#include "source/snapshot.h"
#include "util/textread.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

// The longest interface name kept, as the kernel's own buffers allow.
static const std::string::size_type MAX_TOKEN = 255;

static void skipHeaders(std::istream &in) {
  for (int i = 0; i < 2; i++)
    skipLine(in);
}

// The quality's field in its poor, fair and good class; the other field
// has wirelessUsedColor.
static const char *const CLASS_COLOR_KEYS[] = {
    "PoorQualityColor", "FairQualityColor", "GoodQualityColor"};

WirelessMeter::WirelessMeter(Vorkell *parent, int devnum, const char *title)
    : FieldMeterGraph<float>(parent, 2, title, "/Link-Quality", 1, 1, 0),
      devname_("0"), devnum_(devnum), classPixels_(), qualityClass_(0), lastQualityClass_(-1) {}

WirelessMeter::~WirelessMeter() {}

void WirelessMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  allocColors(CLASS_COLOR_KEYS, 3, classPixels_);
  // A quality not yet read counts as poor, so the field never shows a
  // colour that was not chosen.
  setfieldcolor(0, classPixels_[0]);
  setfieldcolor(1, parent_->getResource("wirelessUsedColor"));
  checkCommonResources("wireless", PRIORITY | DECAY | USEDFORMAT);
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

// Each line is taken on its own, so a short or garbled line never lets the
// next line's words stand in for its missing ones.
bool WirelessMeter::nextInterface(std::istream &in, std::string &token,
                                  int &quality) {
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first, status;
    if (!(words >> first))
      continue;
    int value;
    if (words >> status >> value)
      quality = value;
    if (first.size() > MAX_TOKEN)
      first.resize(MAX_TOKEN);
    token = first;
    return true;
  }
  return false;
}

int WirelessMeter::countdevices(std::istream &in) {
  skipHeaders(in);
  std::string token;
  int quality = 0, count = 0;
  while (nextInterface(in, token, quality))
    if (quality != 0)
      count++;
  return count;
}

int WirelessMeter::countdevices() {
  TextStream in;
  if (!Snapshot::shared().open(WIRELESSFILE, in))
    exitCannotOpen(WIRELESSFILE);
  return countdevices(in);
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
// once it is found, so a meter whose interface is missing from this copy
// looks again next time instead of taking over another one's.
int WirelessMeter::findByPosition(std::istream &in) {
  std::string token;
  int quality = 0, counted = 0;
  while (counted < devnum_ && nextInterface(in, token, quality))
    if (quality != 0 && ++counted == devnum_) {
      devname_ = token;
      return quality;
    }
  return 0;
}

// The interface's line wherever it has moved; 0 when it is gone.
int WirelessMeter::findByName(std::istream &in) {
  std::string token;
  int quality = 0;
  for (;;) {
    int lineQuality = quality;
    if (!nextInterface(in, token, lineQuality))
      return quality;
    if (token.compare(0, devname_.size(), devname_) == 0)
      quality = lineQuality;
  }
}

int WirelessMeter::findQuality(std::istream &in) {
  skipHeaders(in);
  if (devname_.empty() || devname_[0] == '0')
    return findByPosition(in);
  return findByName(in);
}

void WirelessMeter::setQuality(int quality) {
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
  fields_[1] = fields_[0];
  setUsed(fields_[0], total_);
}

void WirelessMeter::takeReading(std::istream &in) {
  setQuality(findQuality(in));
}

void WirelessMeter::getpwrinfo() {
  TextStream in;
  if (!Snapshot::shared().open(WIRELESSFILE, in)) {
    reportCannotOpen(WIRELESSFILE);
    parent_->done(1);
    return;
  }
  takeReading(in);
}
