/*
 * Turns network byte counters into a bar of incoming rate, outgoing rate and idle bandwidth. On
 * each check the meter prefers counters listed by interface and falls back on the host's totals;
 * both paths meet in show(), which sets the fields and the scale before the bar is drawn. The
 * totals path keeps its previous counts and time in the meter itself, while the interface path
 * works with rates_. The make function at the end decides which rows exist.
 */
#include "meters/netmeter.h"

#include "meters/descriptor.h"
#include "meters/processorrows.h"
#include "x11/xwin.h"
#include "source/source.h"
#include "source/interfaces.h"
#include "util/die.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// The start of its keys: "net" gives netPriority.
static constexpr char PREFIX[] = "net";
// The keys besides the colours it reads.
static constexpr char NET_IFACE[] = "netIface";

NetRates netRates(const NetworkReadings &last, const NetworkReadings &now, float microsecs,
                  bool oldStyle) {
  NetRates rates;
  // A clock that went back (or stood still) must not give a negative or
  // infinite rate.
  float factor = microsecs > 0 ? 1000000.0f / microsecs : 0.1f;
  // A drop in either direction discards the whole sample, so the other direction shows no rate for
  // it either.
  if (oldStyle && (now.in < last.in || now.out < last.out))
    return rates;
  // The difference is taken modulo 2^32, so a wrapped counter still gives the right count: from
  // 4294967000 to 200 is 496 bytes. Over 500000 microseconds the factor is 2, giving 992 bytes per
  // second.
  rates.in = factor * (float)(uint32_t)(now.in - last.in);
  rates.out = factor * (float)(uint32_t)(now.out - last.out);
  return rates;
}

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {NET_IN_COLOR, NET_OUT_COLOR,
                                         NET_BACKGROUND_COLOR};

NetMeter::NetMeter(XWin *parent, Source &source, float maxBandwidth,
                   const std::string &netIface, const char *title)
    : FieldMeterGraph<float>(parent, 3, title, "IN/OUT/IDLE", 0, 0, 0),
      maxBandwidth_(maxBandwidth), ipSocket_(-1), source_(source),
      lastTime_(source.now()), lastBytesIn_(0), lastBytesOut_(0),
      interfaces_(parseInterfaceList(netIface)) {}

NetMeter::~NetMeter() {
  if (ipSocket_ >= 0)
    close(ipSocket_);
}

void NetMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  setfieldcolors(COLOR_KEYS);
  checkCommonResources(PREFIX, ALLKEYS);
  // A machine without IP sockets ends the run here, as it always has.
  if (ipSocket_ >= 0)
    close(ipSocket_);
  // The new result replaces the number just closed, -1 on failure, so the destructor never closes
  // a descriptor twice.
  ipSocket_ = socket(AF_INET, SOCK_DGRAM, 0);
  if (ipSocket_ < 0) {
    warn("Can not open socket : %s\n", strerror(errno));
    parent_->done(1);
  }
}

// A file gone while the program runs leaves the row stale until it is
// back; the rate then resumes from the counters it left with.
void NetMeter::checkevent() {
  if (const NetDevReadings *interfaces = source_.interfaces()) {
    readingsBack();
    update(*interfaces, source_.now());
    drawfields(0);
    return;
  }
  const NetworkReadings *totals = source_.network();
  if (!totals) {
    readingsGone(source_.origin(Reading::Network));
    drawfields(0);
    return;
  }
  readingsBack();
  fields_[0] = 0;
  fields_[1] = 0;
  fields_[2] = maxBandwidth_;
  double now = source_.now();
  // The subtraction is done in double, because a large clock value would lose its fractions of a
  // second as a float. While totals are gone lastTime_ stands still like the counts, so 5000 bytes
  // over a 10 second gap show as 500 per second.
  update(*totals, (float)((now - lastTime_) * 1e6));
  lastTime_ = now;
  drawfields(0);
}

void NetMeter::update(const NetworkReadings &totals, float microsecs) {
  NetworkReadings last;
  last.in = lastBytesIn_;
  last.out = lastBytesOut_;
  NetRates rates = haveLast_ ? netRates(last, totals, microsecs, totals.resets) : NetRates();
  haveLast_ = true;
  lastBytesIn_ = totals.in;
  lastBytesOut_ = totals.out;
  show(rates.in, rates.out);
}

void NetMeter::update(const NetDevReadings &interfaces, double time) {
  NetRate rate = netRate(rates_, time, interfaces, interfaces_);
  show((float)rate.in, (float)rate.out);
}

void NetMeter::show(float in, float out) {
  fields_[0] = in;
  fields_[1] = out;
  // adjust() must come first, since it sets the total_ that setUsed is given. With a bandwidth of
  // 0 and no traffic that total is 0, and the used figure is left alone.
  adjust();
  if (total_ != 0)
    setUsed(fields_[0] + fields_[1], total_);
}

void NetMeter::adjust() {
  float traffic = fields_[0] + fields_[1];
  // The scale stretches only while traffic exceeds the bandwidth. With 1000000 configured, traffic
  // of 1500000 fills a scale of 1500000, and 300000 leaves 700000 idle.
  if (traffic > maxBandwidth_) {
    total_ = traffic;
    fields_[2] = 0;
  } else {
    total_ = maxBandwidth_;
    fields_[2] = maxBandwidth_ - traffic;
  }
}

// ---- the descriptor ---------------------------------------------------------

// The interfaces netIface counts, where the source names them.
static std::vector<std::string> countedInterfaces(Source &source, const char *netIface) {
  // Stays empty when the source does not list interfaces, so makeNet then has no names to make
  // single rows from.
  std::vector<std::string> names;
  if (const NetDevReadings *readings = source.interfaces())
    for (const NetInterfaceCounters *i : selectInterfaces(*readings, parseInterfaceList(netIface)))
      names.push_back(i->name);
  return names;
}

static void makeNet(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Network))
    return;
  const char *netIface = c.window->getResourceOrUseDefault(NET_IFACE, "");
  std::vector<std::string> names = countedInterfaces(c.source, netIface);
  ProcessorRows rows = processorRows(c, NET_FORMAT, (int)names.size());
  float bandwidth = c.number(NET_BANDWIDTH);
  if (rows.summed)
    c.add(new NetMeter(c.window, c.source, bandwidth, netIface));
  // Each row gets its own interface's name as its whole list. The names are settled here, so an
  // interface that appears later gets no row from this pass.
  if (rows.each)
    for (const std::string &name : names)
      c.add(new NetMeter(c.window, c.source, bandwidth, name,
                         titleColumnCut(name).c_str()));
}

constexpr MeterDescriptor NET_METER = {
    "net", PREFIX, "*", "net", "network throughput",
    {{"-network -networkBW -networkBandwidth", NET_BANDWIDTH, "n",
      "network meter full scale, bytes per second"}},
    {switchKey("False"),
     otherKey(NET_BANDWIDTH, "1000000   ! for 10 Mbit/s Ethernet, could be 1250000"),
     otherKey(NET_IFACE, "! every interface but lo"),
     otherKey(NET_FORMAT, "single   ! single, all, auto or both"),
     colourKey(NET_IN_COLOR, "blue"), colourKey(NET_OUT_COLOR, "red"),
     colourKey(NET_BACKGROUND_COLOR, "green2"), priorityKey("2"), decayKey("True"), graphKey("False"),
     usedFormatKey("autoscale")},
    makeNet};
