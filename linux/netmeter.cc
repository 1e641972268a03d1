/*
 * Turns the kernel's running byte counters into incoming and outgoing rates. The kernel release
 * and the accounting chains found at construction settle which file is read and which parser fits
 * it. Each tick then parses that file into totals, and update() compares them with the totals kept
 * from the tick before, scales the difference to one second and fits the idle field around the
 * result. The old-style path also needs the socket that checkResources() opens, so that call must
 * come before the first tick.
 */
#include "linux/netmeter.h"

#include "app/vorkell.h"
#include "source/kernelpaths.h"
#include "source/snapshot.h"
#include "util/die.h"
#include "util/textread.h"

#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <string>

static bool startsWith(const std::string &word, const char *prefix) {
  return word.compare(0, strlen(prefix), prefix) == 0;
}

// Old means anything before 2.1: "2.0.36" gives major 2 and minor 0 and is old, while "2.1.5" and
// "6.8" are new.
bool isOldStyleRelease(const char *release) {
  char *end = nullptr;
  long major = strtol(release, &end, 10);
  // The minor number starts one character after the major one ends.
  long minor = *end != '\0' ? strtol(end + 1, nullptr, 10) : 0;
  return major < 2 || (major == 2 && minor <= 0);
}

// Looks at the first word of each line. The flags are only ever raised, so the caller must clear
// them first, and a stream that is already bad leaves them as they were.
void findAccountingChains(std::istream &in, bool *haveIn, bool *haveOut) {
  while (in.good()) {
    std::string word;
    in >> word;
    in.ignore(1024, '\n');
    if (startsWith(word, "iacct"))
      *haveIn = true;
    if (startsWith(word, "oacct"))
      *haveOut = true;
  }
}

NetSource chooseNetSource(const char *release, std::istream &chains) {
  if (isOldStyleRelease(release))
    return {NETACCTFILE, false, false};
  bool haveIn = false, haveOut = false;
  findAccountingChains(chains, &haveIn, &haveOut);
  // One chain alone would give traffic in one direction only, so both must be present before the
  // chains are preferred to the device file.
  if (haveIn && haveOut)
    return {NETCHAINSFILE, true, true};
  return {NETDEVFILE, false, true};
}

NetTotals readNetDev(std::istream &in) {
  NetTotals totals;
  in.ignore(1024, '\n'); // the two header lines
  in.ignore(1024, '\n');
  while (!in.fail()) {
    in.ignore(1024, ':'); // the interface name
    uint64_t n[9] = {};
    for (uint64_t &v : n)
      in >> v;
    // Past the last interface the search for ':' runs into the end of the text. This test must
    // come before the one for failure, which clears the state and goes on with the next line.
    if (in.eof()) {
      skipLine(in);
      break;
    }
    if (in.fail()) {
      in.clear();
      in.ignore(1024, '\n');
      continue;
    }
    // Today's kernels count in 64 bits; the sums wrap as 32-bit counters.
    totals.in += (uint32_t)n[0];
    totals.out += (uint32_t)n[8];
    in.ignore(1024, '\n');
  }
  return totals;
}

NetTotals readChains(std::istream &in) {
  NetTotals totals;
  while (!in.fail()) {
    std::string chain;
    in >> chain;
    bool isIn = startsWith(chain, "iacct");
    if (isIn || startsWith(chain, "oacct")) {
      std::string addresses, interface;
      in >> addresses >> interface;
      uint64_t n[7] = {};
      for (uint64_t &v : n)
        in >> v;
      // Assigned, not added: when several lines begin with the same prefix, the last one read
      // counts.
      if (!in.fail())
        (isIn ? totals.in : totals.out) = (uint32_t)n[6]; // the byte count
    }
    in.ignore(1024, '\n');
  }
  return totals;
}

struct AcctRule {
  uint64_t src = 0, srcMask = 0, dst = 0, dstMask = 0, bytes = 0;
};

// Reads addresses and masks in hexadecimal, with one separator inside each pair and two between
// the pairs, then skips past seven spaces to the decimal byte count. The number base stays set on
// the stream, hence the switch back to decimal. A line that reaches the end of the text without a
// newline returns false and is not counted.
static bool readAcctRule(std::istream &in, AcctRule *rule) {
  char sep;
  in >> std::hex >> rule->src >> sep >> rule->srcMask >> sep >> sep >>
      rule->dst >> sep >> rule->dstMask;
  for (int i = 0; i < 7; i++)
    in.ignore(9999, ' ');
  in >> std::dec >> rule->bytes;
  in.ignore(9999, '\n');
  return !in.fail() && !in.eof();
}

static void countRule(const AcctRule &rule, const std::vector<uint32_t> &interfaces,
                      NetTotals *totals) {
  for (uint32_t address : interfaces) {
    // A zero source mask accepts any sender, so a rule with our address as its destination
    // measures incoming traffic; the test below is its mirror image. Returning at the first match
    // keeps a rule from being counted twice.
    if (rule.srcMask == 0 && rule.dst == address) {
      totals->in += (uint32_t)rule.bytes;
      return;
    }
    if (rule.dstMask == 0 && rule.src == address) {
      totals->out += (uint32_t)rule.bytes;
      return;
    }
  }
}

NetTotals readIpAcct(std::istream &in, const std::vector<uint32_t> &interfaces) {
  NetTotals totals;
  skipLine(in); // the header
  AcctRule rule;
  while (!in.fail() && readAcctRule(in, &rule))
    countRule(rule, interfaces, &totals);
  in >> std::dec;
  return totals;
}

bool interfaceAddresses(int socket, std::vector<uint32_t> *addresses) {
  struct ifreq requests[32];
  struct ifconf conf;
  memset(requests, 0, sizeof(requests));
  conf.ifc_len = sizeof(requests);
  conf.ifc_req = requests;
  if (ioctl(socket, SIOCGIFCONF, &conf) < 0)
    return false;
  // The kernel's entry size, not a fixed 32 bytes: 40 on 64-bit machines.
  size_t count = (size_t)conf.ifc_len / sizeof(struct ifreq);
  // The list is emptied only after the ioctl succeeded, so a failure leaves the caller's addresses
  // alone. With 40-byte entries, a returned length of 80 means two interfaces.
  addresses->clear();
  for (size_t i = 0; i < count && i < 32; i++) {
    struct sockaddr_in sin;
    memcpy(&sin, &requests[i].ifr_addr, sizeof(sin));
    // Host byte order, so that the addresses compare equal to the numbers parsed from the
    // accounting file.
    addresses->push_back(ntohl(sin.sin_addr.s_addr));
  }
  return true;
}

NetRates netRates(const NetTotals &last, const NetTotals &now, float microsecs,
                  bool oldStyle) {
  NetRates rates;
  // A clock that went back (or stood still) must not give a negative or
  // infinite rate.
  float factor = microsecs > 0 ? 1000000.0f / microsecs : 0.1f;
  // An old-style counter that fell is not treated as a wrap: this sample leaves both rates at
  // their initial values.
  if (oldStyle && (now.in < last.in || now.out < last.out))
    return rates;
  // Unsigned subtraction carries the difference across a 32-bit wrap: from 4294967000 to 200 is
  // 496 bytes. Over 500000 microseconds the factor is 2, which makes 992 bytes per second.
  rates.in = factor * (float)(uint32_t)(now.in - last.in);
  rates.out = factor * (float)(uint32_t)(now.out - last.out);
  return rates;
}

static float microsecondsBetween(const struct timeval &from, const struct timeval &to) {
  // The microsecond part may be negative: from 10.9 to 11.1 seconds is 1000000 - 800000 = 200000.
  return (float)((double)(to.tv_sec - from.tv_sec) * 1000000.0 +
                 (double)(to.tv_usec - from.tv_usec));
}

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {"netInColor", "netOutColor",
                                         "netBackground"};

NetMeter::NetMeter(Vorkell *parent, float maxBandwidth)
    : FieldMeterGraph<float>(parent, 3, "NET", "IN/OUT/IDLE", 0, 0, 0),
      maxBandwidth_(maxBandwidth), ipSocket_(-1), lastBytesIn_(0),
      lastBytesOut_(0), sourceFile_(NETDEVFILE), useChains_(false),
      newStyle_(true) {
  gettimeofday(&lastSampleTime_, nullptr);
  sampleTime_ = lastSampleTime_;
  checkOSVersion();
}

NetMeter::~NetMeter() {
  if (ipSocket_ >= 0)
    close(ipSocket_);
}

void NetMeter::checkOSVersion() {
  struct utsname host;
  if (uname(&host) != 0)
    host.release[0] = '\0';
  // A file that cannot be opened reads as one without chains.
  TextStream chains;
  if (isOldStyleRelease(host.release) ||
      !Snapshot::shared().open(NETCHAINSFILE, chains))
    chains.setstate(std::ios::badbit);
  NetSource source = chooseNetSource(host.release, chains);
  sourceFile_ = source.path;
  useChains_ = source.useChains;
  newStyle_ = source.newStyle;
}

void NetMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  setfieldcolors(COLOR_KEYS);
  checkCommonResources("net", ALLKEYS);
  // Resources may be checked more than once, so the earlier socket is closed before its descriptor
  // is overwritten.
  if (ipSocket_ >= 0)
    close(ipSocket_);
  ipSocket_ = socket(AF_INET, SOCK_DGRAM, 0);
  if (ipSocket_ < 0) {
    warn("Can not open socket : %s\n", strerror(errno));
    parent_->done(1);
  }
}

void NetMeter::checkevent() {
  if (newStyle_)
    checkeventNew();
  else
    checkeventOld();
}

void NetMeter::startSample() {
  fields_[0] = 0;
  fields_[1] = 0;
  fields_[2] = maxBandwidth_;
  gettimeofday(&sampleTime_, nullptr);
}

void NetMeter::finishSample() {
  gettimeofday(&lastSampleTime_, nullptr);
  drawfields(0);
}

void NetMeter::checkeventNew() {
  TextStream file;
  if (!Snapshot::shared().open(sourceFile_, file)) {
    reportCannotOpen(sourceFile_);
    parent_->done(1);
    return;
  }
  startSample();
  NetTotals totals = useChains_ ? readChains(file) : readNetDev(file);
  update(totals, microsecondsBetween(lastSampleTime_, sampleTime_));
  finishSample();
}

void NetMeter::checkeventOld() {
  startSample();
  TextStream file;
  if (!Snapshot::shared().open(sourceFile_, file)) {
    reportCannotOpen(sourceFile_);
    parent_->done(1);
    return;
  }
  std::vector<uint32_t> interfaces;
  if (!interfaceAddresses(ipSocket_, &interfaces)) {
    warn("Can not get interface list : %s\n", strerror(errno));
    parent_->done(1);
    return;
  }
  update(readIpAcct(file, interfaces), microsecondsBetween(lastSampleTime_, sampleTime_));
  finishSample();
}

void NetMeter::update(const NetTotals &totals, float microsecs) {
  NetTotals last;
  last.in = lastBytesIn_;
  last.out = lastBytesOut_;
  NetRates rates = netRates(last, totals, microsecs, !newStyle_);
  fields_[0] = rates.in;
  fields_[1] = rates.out;
  // The new totals replace the old ones only after the rates are taken from both.
  lastBytesIn_ = totals.in;
  lastBytesOut_ = totals.out;
  // Must follow the two rates and precede setUsed(), because it sets total_ from them.
  adjust();
  if (total_ != 0)
    setUsed(fields_[0] + fields_[1], total_);
}

// The scale grows with traffic above the configured bandwidth and falls back afterwards. With a
// bandwidth of 1000, traffic of 300 leaves 700 idle on a scale of 1000, while 1500 fills a scale
// of 1500 with nothing idle.
void NetMeter::adjust() {
  float traffic = fields_[0] + fields_[1];
  if (traffic > maxBandwidth_) {
    total_ = traffic;
    fields_[2] = 0;
  } else {
    total_ = maxBandwidth_;
    fields_[2] = maxBandwidth_ - traffic;
  }
}
