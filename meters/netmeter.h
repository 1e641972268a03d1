#ifndef VORKELL_NETMETER_H
#define VORKELL_NETMETER_H

#include "draw/fieldmetergraph.h"

#include "source/counterrates.h"
#include "source/readings.h"

#include <string>
#include <vector>

class Source;

// Bytes per second between two readings taken microsecs apart.  The old
// table is reset rather than wrapped, so a drop there counts as no traffic.
struct NetRates {
  float in = 0;
  float out = 0;
};
NetRates netRates(const NetworkReadings &last, const NetworkReadings &now, float microsecs,
                  bool oldStyle);

// The host's network throughput in and out against a configured bandwidth.
// Where the source names its interfaces, those netIface lists count (every
// one but lo when it lists none); the first sample after start, and an
// interface's first, shows no rate.
class NetMeter : public FieldMeterGraph<float> {
public:
  // title names the row: "NET" for the summed one, an interface's name
  // for its own.
  NetMeter(XWin *parent, Source &source, float maxBandwidth,
           const std::string &netIface = "", const char *title = "NET");
  ~NetMeter() override;

  const char *name() const override { return "NetMeter"; }
  void checkevent() override;
  void checkResources() override;

  void adjust();
  // The fields from the byte totals of a sample taken microsecs after the
  // previous one, by the rule of their table; the first sample sets where
  // the counting starts and shows no traffic.
  void update(const NetworkReadings &totals, float microsecs);
  // The fields from the counters of each interface, a sample taken at time
  // (seconds, on the source's clock).
  void update(const NetDevReadings &interfaces, double time);

private:
  float maxBandwidth_;
  int ipSocket_;
  Source &source_;
  double lastTime_; // the source's time of the previous sample, in seconds
  uint32_t lastBytesIn_, lastBytesOut_;
  bool haveLast_ = false; // the totals above were taken
  std::vector<std::string> interfaces_; // those netIface names
  CounterRates rates_;
  void show(float in, float out);
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char NET_IN_COLOR[] = "netInColor";
// The rows: single (the summed one), all (one per interface), both, auto.
inline constexpr char NET_FORMAT[] = "netFormat";
// The full scale, bytes per second.
inline constexpr char NET_BANDWIDTH[] = "netBandwidth";
inline constexpr char NET_OUT_COLOR[] = "netOutColor";
inline constexpr char NET_BACKGROUND_COLOR[] = "netBackground";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor NET_METER;

#endif
