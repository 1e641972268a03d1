#ifndef VORKELL_WIRELESSMETER_H
#define VORKELL_WIRELESSMETER_H

#include "draw/fieldmetergraph.h"

#include <string>

class Source;
struct WirelessReadings;

// The link quality of one wireless interface, coloured poor, fair or good,
// on a scale of 30 to 240 chosen afresh at every sample.
class WirelessMeter : public FieldMeterGraph<float> {
public:
  WirelessMeter(XWin *parent, Source &source, int devnum, const char *title);
  ~WirelessMeter() override;

  const char *name() const override { return "WirelessMeter"; }
  void checkevent() override;
  void checkResources() override;

  // Interfaces with a non-zero quality now; exits with status 1 when the
  // source has no wireless reading.
  static int countdevices(Source &source);
  static int countdevices(const WirelessReadings &readings);
  // "WL" for 1, "WL2", "WL3", ... otherwise; overwritten by the next call.
  static const char *wirelessStr(int i);

  static int qualityClassOf(int quality);
  static float scaleFor(float quality);

  // The quality of this meter's interface in one reading; the first call
  // picks the interface by position and keeps its name.
  int findQuality(const WirelessReadings &readings);
  void setQuality(int quality);
  void takeReading(const WirelessReadings &readings);

  const std::string &devname() const { return devname_; }
  int devnum() const { return devnum_; }
  int qualityClass() const { return qualityClass_; }

protected:
  Source &source_;
  std::string devname_;
  int devnum_;
  unsigned long classPixels_[3]; // poor, fair, good
  int qualityClass_;
  int lastQualityClass_;

  void getpwrinfo();
  int findByPosition(const WirelessReadings &readings);
  int findByName(const WirelessReadings &readings) const;
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char WIRELESS_POOR_COLOR[] = "PoorQualityColor";
inline constexpr char WIRELESS_FAIR_COLOR[] = "FairQualityColor";
inline constexpr char WIRELESS_GOOD_COLOR[] = "GoodQualityColor";
inline constexpr char WIRELESS_USED_COLOR[] = "wirelessUsedColor";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor WIRELESS_METER;

#endif
