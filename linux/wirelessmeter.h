#ifndef VORKELL_WIRELESSMETER_H
#define VORKELL_WIRELESSMETER_H

#include "meter/fieldmetergraph.h"

#include <iosfwd>
#include <string>

#include "source/kernelpaths.h"

// The link quality of one wireless interface, coloured poor, fair or good,
// on a scale of 30 to 240 chosen afresh at every sample.
class WirelessMeter : public FieldMeterGraph<float> {
public:
  WirelessMeter(Vorkell *parent, int devnum, const char *title);
  ~WirelessMeter() override;

  const char *name() const override { return "WirelessMeter"; }
  void checkevent() override;
  void checkResources() override;

  // Interfaces with a non-zero quality now; exits with status 1 when the
  // file cannot be opened.
  static int countdevices();
  static int countdevices(std::istream &in);
  // "WL" for 1, "WL2", "WL3", ... otherwise; overwritten by the next call.
  static const char *wirelessStr(int i);

  // One interface line after the two header lines: false at the end of the
  // input.  token is the interface with its colon; quality is left alone
  // when the line has none.
  static bool nextInterface(std::istream &in, std::string &token,
                            int &quality);
  static int qualityClassOf(int quality);
  static float scaleFor(float quality);

  // The quality of this meter's interface in one copy of the file; the
  // first call picks the interface by position and keeps its name.
  int findQuality(std::istream &in);
  void setQuality(int quality);
  void takeReading(std::istream &in);

  const std::string &devname() const { return devname_; }
  int devnum() const { return devnum_; }
  int qualityClass() const { return qualityClass_; }

protected:
  std::string devname_;
  int devnum_;
  unsigned long classPixels_[3]; // poor, fair, good
  int qualityClass_;
  int lastQualityClass_;

  void getpwrinfo();
  int findByPosition(std::istream &in);
  int findByName(std::istream &in);
};

#endif
