#ifndef VORKELL_NETMETER_H
#define VORKELL_NETMETER_H

#include "meter/fieldmetergraph.h"

#include <sys/time.h>

#include <cstdint>
#include <iosfwd>
#include <vector>

// Where the byte counts come from, decided once from the kernel release.
struct NetSource {
  const char *path;
  bool useChains; // the firewall accounting chains "iacct" and "oacct"
  bool newStyle;  // false: the old IP accounting table
};

// Kernels before 2.1 have only the old IP accounting table.
bool isOldStyleRelease(const char *release);
// Notes which of the accounting chains the chains table names.
void findAccountingChains(std::istream &in, bool *haveIn, bool *haveOut);
// release is the kernel's; chains the chains table (a stream that is not
// open holds no chains).  The chains are read only for new-style kernels.
NetSource chooseNetSource(const char *release, std::istream &chains);

// Byte totals in and out, kept as the kernel's 32-bit counters would wrap.
struct NetTotals {
  uint32_t in = 0;
  uint32_t out = 0;
};

// /proc/net/dev: received and sent bytes summed over every interface.
NetTotals readNetDev(std::istream &in);
// /proc/net/ip_fwchains: the byte counts of the last "iacct" and "oacct" rules.
NetTotals readChains(std::istream &in);
// /proc/net/ip_acct: the rules matched against the interface addresses
// (IPv4, host byte order).
NetTotals readIpAcct(std::istream &in, const std::vector<uint32_t> &interfaces);

// The IPv4 addresses of the host's interfaces, through SIOCGIFCONF on the
// socket.  False (errno set) when the kernel refuses the list.
bool interfaceAddresses(int socket, std::vector<uint32_t> *addresses);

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
  NetMeter(Vorkell *parent, float maxBandwidth);
  ~NetMeter() override;

  const char *name() const override { return "NetMeter"; }
  void checkevent() override;
  void checkResources() override;

  void checkOSVersion();
  void checkeventNew();
  void checkeventOld();
  void adjust();
  // The fields from the byte totals of a sample taken microsecs after the
  // previous one, by the rule of the meter's source.
  void update(const NetTotals &totals, float microsecs);

  const char *sourceFile() const { return sourceFile_; }
  bool useChains() const { return useChains_; }
  bool newStyle() const { return newStyle_; }

private:
  float maxBandwidth_;
  int ipSocket_;
  struct timeval lastSampleTime_, sampleTime_;
  uint32_t lastBytesIn_, lastBytesOut_;
  const char *sourceFile_;
  bool useChains_;
  bool newStyle_;

  void startSample();
  void finishSample();
};

// The colour keys it reads; the meter table gives their defaults.
inline constexpr char NET_IN_COLOR[] = "netInColor";
inline constexpr char NET_OUT_COLOR[] = "netOutColor";
inline constexpr char NET_BACKGROUND_COLOR[] = "netBackground";

#endif
