// The network meter: choosing the kernel source, reading the three kinds of
// tables and turning two readings into rates against the bandwidth.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "meters/netmeter.h"
#include "source/kernel/network.h"
#include "source/kernel/procsource.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Returns the text of a fixture rather than its path. EXPECT is used because ASSERT needs a
// function returning void, so after an empty read the failure names the file and the test runs on
// with empty text.
std::string fixture(const std::string &name) {
  std::string text = vk::readFile(std::string(VORKELL_FIXTURES) + "/net/" + name);
  EXPECT_FALSE(text.empty()) << name;
  return text;
}

NetTotals totals(uint32_t in, uint32_t out) {
  NetTotals t;
  t.in = in;
  t.out = out;
  return t;
}

// gtest takes only letters, digits and underscores in a parameter's name, so "6.1.0-18-amd64"
// becomes "6_1_0_18_amd64". Two parameters of one suite must not end up with the same name.
std::string testName(const char *text) {
  std::string n = text;
  for (char &ch : n)
    if (!isalnum((unsigned char)ch))
      ch = '_';
  return n;
}

// ---- the source ---------------------------------------------------------------

struct ReleaseCase {
  const char *release;
  bool oldStyle;
};

class Release : public testing::TestWithParam<ReleaseCase> {};

TEST_P(Release, OnlyKernelsBefore2_1UseTheOldTable) {
  EXPECT_EQ(isOldStyleRelease(GetParam().release), GetParam().oldStyle)
      << GetParam().release;
}

INSTANTIATE_TEST_SUITE_P(
    Releases, Release,
    testing::Values(ReleaseCase{"2.0.36", true}, ReleaseCase{"2.1.0", false},
                    ReleaseCase{"2.4.20", false}, ReleaseCase{"3.10", false},
                    ReleaseCase{"6.1.0-18-amd64", false},
                    ReleaseCase{"1.2.13", true}, ReleaseCase{"2.0", true},
                    // A release that ends after its major number, or holds
                    // no number at all.
                    ReleaseCase{"2", true}, ReleaseCase{"3", false},
                    ReleaseCase{"", true}, ReleaseCase{"linux", true}),
    [](const testing::TestParamInfo<ReleaseCase> &i) {
      // An empty release would give an empty test name, which gtest refuses, so that case is named
      // by hand.
      return i.param.release[0] ? testName(i.param.release) : std::string("empty");
    });

struct SourceCase {
  const char *release;
  const char *chains; // fixture, or null when the file is missing
  const char *path;
  bool useChains, newStyle;
};

class Source : public testing::TestWithParam<SourceCase> {};

TEST_P(Source, ChainsOnlyWhenBothAreThere) {
  const SourceCase &c = GetParam();
  std::string chains = c.chains ? fixture(c.chains) : "";
  // The view points into the string chains, which therefore has to live until chooseNetSource has
  // returned. A null pointer, not an empty view, stands for the missing file.
  std::string_view text = chains;
  NetSource s = chooseNetSource(c.release, c.chains ? &text : nullptr);
  EXPECT_STREQ(s.path, c.path);
  EXPECT_EQ(s.useChains, c.useChains);
  EXPECT_EQ(s.newStyle, c.newStyle);
}

// The release weighs more than the chains: 2.0.36 gets the old table although its fixture is the
// one that makes 2.2.26 choose ip_fwchains.
INSTANTIATE_TEST_SUITE_P(
    Kernels, Source,
    testing::Values(
        SourceCase{"2.2.26", "chains-both", "/proc/net/ip_fwchains", true, true},
        // A chain named only as a rule's target does not count.
        SourceCase{"2.2.26", "chains-iacct-only", "/proc/net/dev", false, true},
        SourceCase{"2.2.26", nullptr, "/proc/net/dev", false, true},
        SourceCase{"6.1.0-18-amd64", nullptr, "/proc/net/dev", false, true},
        SourceCase{"2.0.36", "chains-both", "/proc/net/ip_acct", false, false}),
    [](const testing::TestParamInfo<SourceCase> &i) {
      // Three cases share the release 2.2.26, so the fixture's name is added to keep the test
      // names apart, as in "2_2_26_chains_both" and "2_2_26_none".
      return testName(i.param.release) + "_" +
             (i.param.chains ? testName(i.param.chains) : std::string("none"));
    });

// ---- reading the tables ---------------------------------------------------

enum Table { DEV, CHAINS, ACCT };

struct ReadCase {
  Table table;
  const char *file;
  uint32_t in, out;
};

// 127.0.0.1 and 192.168.1.5, as the old table's lines name them.
const std::vector<uint32_t> HOST = {0x7F000001, 0xC0A80105};

// Gives the three parsers one signature, so that the same cases can run against each table. Only
// the old table needs the host's addresses to tell in from out; ACCT goes through default so that
// every path returns a value.
NetTotals readTable(Table table, const std::string &text) {
  switch (table) {
  case DEV:
    return parseNetDev(text);
  case CHAINS:
    return parseChains(text);
  default:
    return parseIpAcct(text, HOST);
  }
}

class ReadTable : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadTable, Totals) {
  const ReadCase &c = GetParam();
  NetTotals t = readTable(c.table, fixture(c.file));
  EXPECT_EQ(t.in, c.in);
  EXPECT_EQ(t.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadTable,
    testing::Values(
        // Every interface counts, loopback too.
        ReadCase{DEV, "dev-a", 1023367, 513367},
        // Unreadable lines count for nothing; the others still count.
        ReadCase{DEV, "dev-garbled", 1023367, 513367},
        ReadCase{DEV, "dev-truncated", 3367, 3367},
        ReadCase{DEV, "dev-header-only", 0, 0},
        // 64-bit counters read whole and wrap as 32-bit ones.
        ReadCase{DEV, "dev-64bit", 100, 51},
        ReadCase{CHAINS, "chains-both", 45000, 23000},
        // The last "iacct" rule is the in total.
        ReadCase{CHAINS, "chains-two-iacct", 6000, 23000},
        // A line that does not read ends the table.
        ReadCase{CHAINS, "chains-garbled", 45000, 23000},
        ReadCase{CHAINS, "chains-truncated", 45000, 0},
        ReadCase{ACCT, "acct-a", 905000, 704000},
        ReadCase{ACCT, "acct-garbled", 0, 4000},
        ReadCase{ACCT, "acct-truncated", 0, 4000}),
    [](const testing::TestParamInfo<ReadCase> &i) { return testName(i.param.file); });

TEST(ReadTableText, OddTextNeverCrashesNorCounts) {
  // The array holds NUL bytes, so the string below is built with its length: sizeof minus one
  // drops only the closing NUL and keeps all 12 bytes. Built from the pointer alone it would end
  // after the two newlines.
  static const char binary[] = "\n\n\0\0\0: \xff\xfe 1\n";
  // Several cases begin with two newlines because /proc/net/dev opens with two heading lines; the
  // odd text then stands where an interface line would. "lo: 1 2 3" has too few columns to count.
  const std::vector<std::string> cases = {
      "", "\n\n", "\n\n:", "\n\n::::\n", "\n\nlo: 1 2 3",
      std::string(3000, ':') + "\n", std::string(5000, 'x') + "\n\n" + std::string(5000, '9'),
      std::string(binary, sizeof binary - 1)};
  for (const std::string &text : cases) {
    for (Table table : {DEV, CHAINS, ACCT}) {
      NetTotals t = readTable(table, text);
      // The message shows the table and at most 40 characters of the text, as some cases are
      // thousands of characters long.
      EXPECT_EQ(t.in, 0u) << table << " \"" << text.substr(0, 40) << '"';
      EXPECT_EQ(t.out, 0u) << table << " \"" << text.substr(0, 40) << '"';
    }
  }
}

TEST(OldTable, MatchesTheMachinesOwnInterfaces) {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(s, 0) << strerror(errno);
  std::vector<uint32_t> addresses;
  bool got = interfaceAddresses(s, &addresses);
  // errno is saved before close, which may change it, so that the message below reports why the
  // address call failed.
  int error = errno;
  close(s);
  ASSERT_TRUE(got) << strerror(error);
  if (std::find(addresses.begin(), addresses.end(), 0x7F000001u) == addresses.end())
    GTEST_SKIP() << "needs the loopback interface 127.0.0.1 up";
  // Only the loopback lines of the table belong to this host (192.168.1.5
  // would need to be one of its addresses, too).
  NetTotals t = parseIpAcct(fixture("acct-a"), addresses);
  bool hasEth0 = std::find(addresses.begin(), addresses.end(), 0xC0A80105u) !=
                 addresses.end();
  EXPECT_EQ(t.in, hasEth0 ? 905000u : 5000u);
  EXPECT_EQ(t.out, hasEth0 ? 704000u : 4000u);
}

TEST(OldTable, AnInterfaceListThatCannotBeFetchedFails) {
  std::vector<uint32_t> addresses;
  // No socket has the descriptor -1. Besides returning false, the function must leave errno as the
  // failing call set it, since the test above builds its message from it.
  EXPECT_FALSE(interfaceAddresses(-1, &addresses));
  EXPECT_EQ(errno, EBADF);
}

// ---- rates ------------------------------------------------------------------

TEST(Rates, CounterWrapPast2_32CountsInDevButNotInTheOldTable) {
  NetTotals before = parseNetDev(fixture("dev-near-wrap"));
  NetTotals after = parseNetDev(fixture("dev-wrapped"));
  // The difference is taken modulo 2^32, so a counter going from 4294967200 to 400 would count as
  // 496 bytes and not as a fall. The interval of 1000000 microseconds leaves differences and rates
  // equal.
  NetRates r = netRates(before, after, 1000000, false);
  EXPECT_FLOAT_EQ(r.in, 496);
  EXPECT_FLOAT_EQ(r.out, 100);

  before = parseIpAcct(fixture("acct-near-wrap"), HOST);
  after = parseIpAcct(fixture("acct-wrapped"), HOST);
  // The last argument marks counters that may be reset. A lower second reading is then no wrap,
  // and the rate is 0 instead of a huge difference.
  r = netRates(before, after, 1000000, true);
  EXPECT_FLOAT_EQ(r.in, 0);
  EXPECT_FLOAT_EQ(r.out, 0);
}

TEST(Rates, OldTableRisingCountersGiveBytesPerSecond) {
  NetTotals before = parseIpAcct(fixture("acct-a"), HOST);
  NetTotals after = parseIpAcct(fixture("acct-b"), HOST);
  // Half a second doubles the differences: 300 bytes in and 100 out between the two fixtures
  // become 600 and 200 per second.
  NetRates r = netRates(before, after, 500000, true);
  EXPECT_FLOAT_EQ(r.in, 600);
  EXPECT_FLOAT_EQ(r.out, 200);
}

struct RateCase {
  const char *what;
  float microsecs;
  float in, out;
};

class Interval : public testing::TestWithParam<RateCase> {};

// The differences are fixed at 2000 in and 1000 out, so only the interval changes the result: a
// quarter of a second multiplies them by 4, to 8000 and 4000. An interval of zero or less cannot
// be divided by and takes the factor 0.1 instead.
TEST_P(Interval, Factor) {
  const RateCase &c = GetParam();
  NetRates r = netRates(totals(1000, 2000), totals(3000, 3000), c.microsecs, false);
  EXPECT_FLOAT_EQ(r.in, c.in);
  EXPECT_FLOAT_EQ(r.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Interval,
    testing::Values(RateCase{"one_second", 1000000, 2000, 1000},
                    RateCase{"quarter_second", 250000, 8000, 4000},
                    // The clock went back: a tenth of the difference.
                    RateCase{"clock_back", -5000, 200, 100},
                    RateCase{"no_time", 0, 200, 100}),
    [](const testing::TestParamInfo<RateCase> &i) { return std::string(i.param.what); });

// ---- the meter ---------------------------------------------------------------

// One application per process (the resource database merges once); it lives
// until the process ends.
Vorkell *app() {
  static Vorkell *app = [] {
    vk::isolateEnvironment();
    return vk::newInProcessApp(
        {"-load", "-cpu", "-mem", "-swap", "-page", "-int", "+net"});
  }();
  return app;
}

// The machine's own readings.
::Source &machine() {
  // Made at the first call and kept until the process ends, so the reference each meter receives
  // stays valid after make has returned.
  static ProcSource source;
  return source;
}

// Returns a meter that already has its first reading of 1000 in and 1000 out. The totals in the
// tests below are therefore 1000 above the traffic they stand for.
std::unique_ptr<NetMeter> make(float bandwidth) {
  std::unique_ptr<NetMeter> m(new NetMeter(app(), machine(), bandwidth));
  m->checkResources();
  m->update(totals(1000, 1000), 1000000); // the series starts here
  return m;
}

// The fields are in, out and idle, in that order; total is the full length of the bar.
void expectFields(const NetMeter &m, float in, float out, float idle, float total) {
  EXPECT_FLOAT_EQ(m.field(0), in);
  EXPECT_FLOAT_EQ(m.field(1), out);
  EXPECT_FLOAT_EQ(m.field(2), idle);
  EXPECT_FLOAT_EQ(m.total(), total);
}

TEST(Net, TakesItsSettingsFromTheResources) {
  std::unique_ptr<NetMeter> m = make(1000000);
  EXPECT_EQ(m->numfields(), 3);
  EXPECT_EQ(m->usedformat(), USED_AUTOSCALE);
}

TEST(Net, TodaysKernelReadsNetDev) {
  struct utsname u;
  ASSERT_EQ(uname(&u), 0);
  ASSERT_FALSE(isOldStyleRelease(u.release)) << u.release;
  const NetTotals *totals = machine().network();
  // ASSERT, not EXPECT, because the next line reads through the pointer.
  ASSERT_NE(totals, nullptr);
  EXPECT_FALSE(totals->resets);
  // Unless the machine still has both accounting chains.
  if (machine().origin(Reading::Network) != "/proc/net/ip_fwchains") {
    EXPECT_EQ(machine().origin(Reading::Network), "/proc/net/dev");
  }
}

TEST(Net, TrafficBelowTheBandwidthKeepsTheScale) {
  std::unique_ptr<NetMeter> m = make(1000000);
  // In one second 201000 - 1000 = 200000 bytes came in and 100000 went out. The used value is
  // their sum, and the idle field is what the bandwidth of 1000000 leaves over.
  m->update(totals(201000, 101000), 1000000);
  expectFields(*m, 200000, 100000, 700000, 1000000);
  EXPECT_FLOAT_EQ(m->usedvalue(), 300000);
}

TEST(Net, TrafficAboveTheBandwidthStretchesTheScale) {
  std::unique_ptr<NetMeter> m = make(1000000);
  // 1000000 in and 500000 out exceed the bandwidth, so the total becomes their sum and idle is 0
  // rather than negative.
  m->update(totals(1001000, 501000), 1000000);
  expectFields(*m, 1000000, 500000, 0, 1500000);
  EXPECT_FLOAT_EQ(m->usedvalue(), 1500000);
  // The stretch lasts for one sample only: with 1000 bytes of traffic the total is back at the
  // bandwidth.
  m->update(totals(1002000, 501000), 1000000);
  expectFields(*m, 1000, 0, 999000, 1000000);
}

TEST(Net, ZeroBandwidthWithoutTrafficLeavesTheUsedLabel) {
  std::unique_ptr<NetMeter> m = make(0);
  m->update(totals(1500, 1000), 1000000);
  expectFields(*m, 500, 0, 0, 500);
  EXPECT_FLOAT_EQ(m->usedvalue(), 500);
  // Without bandwidth or traffic the total is 0 and there is no scale to measure against; the used
  // value then keeps the 500 of the sample before.
  m->update(totals(1500, 1000), 1000000);
  expectFields(*m, 0, 0, 0, 0);
  EXPECT_FLOAT_EQ(m->usedvalue(), 500);
}

TEST(Net, SamplesTheMachinesOwnSource) {
  std::unique_ptr<NetMeter> m = make(1000000);
  // The meter gets its size before checkevent, which takes a sample and draws it.
  m->resize(5, 5, 100, 10);
  m->checkevent();
  EXPECT_FALSE(app()->done()) << machine().origin(Reading::Network);
  // The real traffic is unknown, but the total can only be the bandwidth or a larger sum.
  EXPECT_GE(m->total(), 1000000);
}

} // namespace
