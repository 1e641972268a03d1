#include "linux/btrymeter.h"

#include "app/vorkell.h"
#include "source/snapshot.h"
#include "util/textread.h"

#include <cstdlib>
#include <iostream>
#include <string>

// The charge left (while discharging or charging) and the part used.
static const char *const COLOR_KEYS[] = {
    "batteryLeftColor", "batteryChargeColor", "batteryUsedColor"};

BtryMeter::BtryMeter(Vorkell *parent, const char *supplies)
    : FieldMeter<float>(parent, 2, "BTRY", "AVAIL/USED", 1, 1, 0),
      supplies_(supplies), leftPixel_(0), chargePixel_(0) {}

BtryMeter::~BtryMeter() {}

void BtryMeter::checkResources() {
  FieldMeter<float>::checkResources();
  unsigned long pixels[3];
  allocColors(COLOR_KEYS, 3, pixels);
  leftPixel_ = pixels[0];
  chargePixel_ = pixels[1];
  setfieldcolor(0, leftPixel_);
  setfieldcolor(1, pixels[2]);
  checkCommonResources("battery", PRIORITY | USEDFORMAT);
}

void BtryMeter::checkevent() {
  getpwrinfo();
  drawfields(0);
}

// The report is one line: driver version, BIOS version, flags, AC line
// status, battery status, battery flags, then the charge with its '%'.
bool BtryMeter::readCharge(std::istream &in, float &charge) {
  std::string word;
  for (int i = 0; i < 6; i++)
    if (!(in >> word))
      return false;
  float value;
  if (!(in >> value))
    return false;
  charge = value;
  return true;
}

void BtryMeter::takeReading(std::istream &in) {
  readCharge(in, fields_[0]);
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

// Kernels without APM list their batteries in the power supply class; with
// none there either, the meter ends the run as it does without APM.
void BtryMeter::getpwrinfo() {
  TextStream apm;
  if (!Snapshot::shared().open(APMFILE, apm)) {
    BatteryState state = readBatteries(supplies_);
    if (state.batteries > 0) {
      takeBatteries(state);
      return;
    }
    reportCannotOpen(APMFILE);
    parent_->done(1);
    return;
  }
  takeReading(apm);
}
