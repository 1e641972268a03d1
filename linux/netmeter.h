#ifndef VORKELL_NETMETER_H
#define VORKELL_NETMETER_H

#include "meter/fieldmetergraph.h"

#include "source/network.h"

class Source;

// Bytes per second between two readings taken microsecs apart.  The old
// table is reset rather than wrapped, so a drop there counts as no traffic.
struct NetRates {
  float in = 0;
  float out = 0;
};
NetRates netRates(const NetTotals &last, const NetTotals &now, float microsecs,
                  bool oldStyle);

// The host's network throughput in and out against a configured bandwidth.
class NetMeter : public FieldMeterGraph<float> {
public:
  NetMeter(XWin *parent, Source &source, float maxBandwidth);
  ~NetMeter() override;

  const char *name() const override { return "NetMeter"; }
  void checkevent() override;
  void checkResources() override;

  void adjust();
  // The fields from the byte totals of a sample taken microsecs after the
  // previous one, by the rule of their table.
  void update(const NetTotals &totals, float microsecs);


private:
  float maxBandwidth_;
  int ipSocket_;
  Source &source_;
  double lastTime_; // the source's time of the previous sample, in seconds
  uint32_t lastBytesIn_, lastBytesOut_;
};

// The colour keys it reads; the meter table gives their defaults.
inline constexpr char NET_IN_COLOR[] = "netInColor";
inline constexpr char NET_OUT_COLOR[] = "netOutColor";
inline constexpr char NET_BACKGROUND_COLOR[] = "netBackground";

#endif
