#include "linux/btrymeter.h"

#include "app/vorkell.h"
#include "linux/snapshot.h"
#include "util/number.h"
#include "util/textread.h"

#include <cstdlib>
#include <iostream>
#include <string>

BtryMeter::BtryMeter(Vorkell *parent)
    : FieldMeter<float>(parent, 2, "BTRY", "AVAIL/USED", 1, 1, 0) {}

BtryMeter::~BtryMeter() {}

void BtryMeter::checkResources() {
  FieldMeter<float>::checkResources();
  setfieldcolor(0, parent_->getResource("batteryLeftColor"));
  setfieldcolor(1, parent_->getResource("batteryUsedColor"));
  priority_ = readInt(parent_->getResource("batteryPriority"));
  SetUsedFormat(parent_->getResource("batteryUsedFormat"));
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

void BtryMeter::getpwrinfo() {
  TextStream apm;
  if (!Snapshot::shared().open(APMFILENAME, apm)) {
    reportCannotOpen(APMFILENAME);
    parent_->done(1);
    return;
  }
  takeReading(apm);
}
