// The network meter's counts interface by interface: which interfaces it
// counts (loopback out unless named), and rates that show only from the
// second sample of a counter, so that the counts since boot never read as
// one burst at start.

#include <gtest/gtest.h>

#include "source/counterrates.h"
#include "source/kernel/netdev.h"
#include "support/harness.h"

#include <string>
#include <vector>

namespace {

std::string netFixture(const std::string &name) {
  return vk::readFile(std::string(VORKELL_FIXTURES) + "/net/" + name);
}

// The last two literals join into one line, so this is exactly the two lines the parser skips, and
// a body appended to it starts at the first interface.
const char kHeader[] =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets "
    "errs drop fifo colls carrier compressed\n";

struct ParseCase {
  const char *what;
  std::string body; // after the two header lines
  std::vector<NetInterfaceCounters> want;
};

class ParseNetDev : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseNetDev, ReadsEachInterfaceLine) {
  const ParseCase &c = GetParam();
  NetDevReadings r = parseNetDevInterfaces(kHeader + c.body);
  // The loop below indexes both lists by the expected size, so a shorter result has to stop the
  // test here.
  ASSERT_EQ(r.interfaces.size(), c.want.size()) << c.what;
  for (size_t i = 0; i < c.want.size(); i++) {
    EXPECT_EQ(r.interfaces[i].name, c.want[i].name) << c.what;
    EXPECT_EQ(r.interfaces[i].received, c.want[i].received) << c.what;
    EXPECT_EQ(r.interfaces[i].sent, c.want[i].sent) << c.what;
  }
}

// A line needs a name and sixteen counts: the first is received, the ninth sent. The name ends at
// the last colon, so "eth2:0:11249029" is eth2:0 with 11249029 bytes received. One bad count drops
// the whole line, even in a column that is not kept, as with the -1 of eth1. A name may have 255
// characters; the one of 256 is dropped. A dropped line does not stop the reading: eth3 after them
// is still found.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseNetDev,
    testing::Values(
        ParseCase{"today's layout",
                  "    lo:   11767     199    0    0    0     0          0         0    11767"
                  "     199    0    0    0     0       0          0\n"
                  "  eth0: 57823330    1413    0    0    0     0          0         0    57611"
                  "     677    0    0    0     0       0          0\n",
                  {{"lo", 11767, 11767}, {"eth0", 57823330, 57611}}},
        ParseCase{"64-bit counts",
                  "  eth0: 18446744073709551615 1 0 0 0 0 0 0 9223372036854775808 1 0 0 0 0 0 0\n",
                  {{"eth0", 18446744073709551615ull, 9223372036854775808ull}}},
        ParseCase{"no blank after the colon (old kernels, eight digits)",
                  "  eth0:12345678 1413 0 0 0 0 0 0 57611 677 0 0 0 0 0 0\n",
                  {{"eth0", 12345678, 57611}}},
        ParseCase{"an old alias name with colons",
                  " eth2:0:11249029 10 0 0 0 0 0 0 4096 5 0 0 0 0 0 0\n",
                  {{"eth2:0", 11249029, 4096}}},
        ParseCase{"a last line without its newline",
                  "  eth0: 10 1 0 0 0 0 0 0 20 1 0 0 0 0 0 0",
                  {{"eth0", 10, 20}}},
        ParseCase{"lines that count for nothing",
                  "garbage without a colon\n"
                  "  eth0: 10 1 0 0 0 0 0 0\n"              // too few counts
                  "  eth1: 10 1 0 0 -1 0 0 0 20 1 0 0 0 0 0 0\n" // a sign
                  "  eth2: 99999999999999999999 1 0 0 0 0 0 0 20 1 0 0 0 0 0 0\n"
                  "     : 10 1 0 0 0 0 0 0 20 1 0 0 0 0 0 0\n" +
                      std::string(256, 'e') + ": 10 1 0 0 0 0 0 0 20 1 0 0 0 0 0 0\n" +
                      std::string(255, 'f') + ": 1 1 0 0 0 0 0 0 2 1 0 0 0 0 0 0\n"
                  "  eth3: 7 1 0 0 0 0 0 0 8 1 0 0 0 0 0 0\n",
                  {{std::string(255, 'f'), 1, 2}, {"eth3", 7, 8}}},
        ParseCase{"the header alone", "", {}}));

TEST(ParseNetDev, TwoHeaderLinesAreSkippedWhateverTheySay) {
  NetDevReadings r = parseNetDevInterfaces("  lo: 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n"
                                 "  lo: 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n"
                                 "eth0: 5 1 0 0 0 0 0 0 6 1 0 0 0 0 0 0\n");
  // The two lo lines are well formed and still lost, because headers are skipped by position. Text
  // given to the parser must therefore have two lines ahead of its first interface.
  ASSERT_EQ(r.interfaces.size(), 1u);
  EXPECT_EQ(r.interfaces[0].name, "eth0");
}

TEST(ParseNetDev, EmptyLinesArePassedOverAfterTheHeadersOnly) {
  const std::string eth0 = "eth0: 5 1 0 0 0 0 0 0 6 1 0 0 0 0 0 0\n";
  std::string junk;
  // One line short of the limit, so that the next line that is not empty is the last one read. The
  // headers do not count towards the limit, nor do empty lines after them.
  for (size_t i = 0; i < MAX_NETDEV_LINES - 1; i++)
    junk += "ab cd e\n";
  // An empty line does count as a header: with a single one in front, eth0 becomes the second
  // header and is lost.
  const struct {
    const char *what;
    std::string text;
    size_t interfaces;
  } cases[] = {
      {"empty header lines", "\n\n" + eth0, 1},
      {"an empty header line and the interface as the second", "\n" + eth0, 0},
      {"after a megabyte of empty lines", kHeader + std::string(1 << 20, '\n') + eth0, 1},
      {"the last line within the limit", kHeader + junk + "\n\n" + eth0, 1},
      {"a line beyond the limit", kHeader + junk + "x\n" + eth0, 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parseNetDevInterfaces(c.text).interfaces.size(), c.interfaces) << c.what;
}

TEST(ParseNetDev, KeepsAtMostItsLimitOfInterfaces) {
  std::string text = kHeader;
  // Ten lines too many, each under its own name, so that no merging of repeated names could
  // shorten the list.
  for (size_t i = 0; i < MAX_INTERFACES + 10; i++)
    text += "veth" + std::to_string(i) + ": 1 1 0 0 0 0 0 0 1 1 0 0 0 0 0 0\n";
  EXPECT_EQ(parseNetDevInterfaces(text).interfaces.size(), MAX_INTERFACES);
}

struct SelectCase {
  const char *netIface;
  std::vector<std::string> chosen;
};

class SelectInterfaces : public testing::TestWithParam<SelectCase> {};

TEST_P(SelectInterfaces, CountsTheInterfacesNamed) {
  // Kept in a variable because selectInterfaces returns pointers rather than copies; the names are
  // copied out while the readings still exist.
  NetDevReadings r = parseNetDevInterfaces(netFixture("lo-heavy/dev-2"));
  std::vector<std::string> got;
  for (const NetInterfaceCounters *i :
       selectInterfaces(r, parseInterfaceList(GetParam().netIface)))
    got.push_back(i->name);
  EXPECT_EQ(got, GetParam().chosen) << "netIface '" << GetParam().netIface << "'";
}

// The result follows the order of the readings, not of the list: "wlan0  lo" gives lo first. A
// name given twice counts once. Text from "!" on is a remark, and a list with no names before it
// means every interface but lo. A name that matches nothing gives an empty result and does not
// fall back to that default.
INSTANTIATE_TEST_SUITE_P(
    Lists, SelectInterfaces,
    testing::Values(SelectCase{"", {"eth0", "wlan0", "docker0"}},
                    SelectCase{"  \t ", {"eth0", "wlan0", "docker0"}},
                    SelectCase{"eth0", {"eth0"}},
                    SelectCase{"lo", {"lo"}},
                    SelectCase{"wlan0  lo", {"lo", "wlan0"}},
                    SelectCase{"eth0 eth0", {"eth0"}},
                    // Names match whole: no prefixes, no case folding.
                    SelectCase{"eth", {}},
                    SelectCase{"ETH0", {}},
                    SelectCase{"ppp0", {}},
                    // The default line's remark names nothing.
                    SelectCase{"! every interface but lo", {"eth0", "wlan0", "docker0"}},
                    SelectCase{"lo ! loopback only", {"lo"}}));

TEST(CounterIncrease, TakesAWrapOnlyWhereTheCounterHasOne) {
  struct Case {
    // A wrapAt of 0 means the counter has no known range, so any decrease is a reset. Otherwise a
    // decrease is taken as a wrap, with the range and 0 as the same point: from range - 1000 to
    // 500 is 1000 + 500 = 1500, and from the range itself to 0 is no increase. Either count beyond
    // the range makes the pair unsound.
    uint64_t previous, current, wrapAt;
    bool sound;
    uint64_t increase;
  } cases[] = {
      {100, 150, 0, true, 50},
      {100, 100, 0, true, 0},
      {150, 100, 0, false, 0}, // reset: no increase at all
      {262143328850ull - 1000, 500, 262143328850ull, true, 1500},
      {262143328850ull, 0, 262143328850ull, true, 0},
      {10, 20, 262143328850ull, true, 10},
      {262143328851ull, 5, 262143328850ull, false, 0}, // beyond the range
      {5, 262143328851ull, 262143328850ull, false, 0},
  };
  for (const Case &c : cases) {
    // No case expects 7, so an increase that was never written shows up. Starting from 0 would
    // hide that in the cases that expect 0.
    uint64_t increase = 7;
    EXPECT_EQ(counterIncrease(c.previous, c.current, c.wrapAt, increase), c.sound)
        << c.previous << " to " << c.current << " wrapping at " << c.wrapAt;
    if (c.sound) {
      EXPECT_EQ(increase, c.increase) << c.previous << " to " << c.current;
    }
  }
}

TEST(CounterRates, TheFirstSampleOfACounterHasNoRate) {
  CounterRates rates;
  // A sample is a begin with its time in seconds, a take for each counter, and an end. The rate
  // comes from the difference to the sample before: 1000 more in 0.5 seconds is 2000 a second,
  // however large the count already was.
  rates.begin(10.0);
  EXPECT_FALSE(rates.take("read", 123456789012ull).known);
  rates.end();
  rates.begin(10.5);
  CounterRate r = rates.take("read", 123456789012ull + 1000);
  rates.end();
  ASSERT_TRUE(r.known);
  EXPECT_DOUBLE_EQ(r.perSecond, 2000);
}

TEST(CounterRates, ACounterThatWentBackStartsAfresh) {
  CounterRates rates;
  double t = 0;
  // Time moves on one second before each sample, so a rate here equals the plain increase.
  auto sample = [&](uint64_t v) {
    rates.begin(t += 1);
    CounterRate r = rates.take("eth0", v);
    rates.end();
    return r;
  };
  sample(5000);
  EXPECT_FALSE(sample(100).known); // reset: no spike, no negative rate
  // The count after the reset is the new base: 400 - 100 = 300. Measured against the old 5000,
  // this sample would again look like a reset.
  CounterRate r = sample(400);
  ASSERT_TRUE(r.known);
  EXPECT_DOUBLE_EQ(r.perSecond, 300);
}

TEST(CounterRates, NoTimePassedGivesNoRate) {
  CounterRates rates;
  rates.begin(3);
  rates.take("x", 1);
  rates.end();
  // The counts keep rising from 1 to 3, so it is the time alone that rules out a rate: here the
  // interval to divide by is zero, and in the next sample it is negative.
  rates.begin(3);
  EXPECT_FALSE(rates.take("x", 2).known);
  rates.end();
  rates.begin(2); // the clock went back
  EXPECT_FALSE(rates.take("x", 3).known);
  rates.end();
}

TEST(CounterRates, ACounterMissingFromASampleIsNewWhenItComesBack) {
  CounterRates rates;
  rates.begin(1);
  rates.take("usb0", 100);
  rates.take("eth0", 100);
  rates.end();
  rates.begin(2); // usb0 unplugged
  EXPECT_TRUE(rates.take("eth0", 200).known);
  rates.end();
  // Ending a sample forgets the counters that were not taken in it, so devices that come and go do
  // not pile up.
  EXPECT_EQ(rates.size(), 1u);
  rates.begin(3);
  // Had the old count been kept, the 800 more would show as a rate over two seconds in which the
  // device was partly absent. eth0, taken in every sample, is not affected.
  EXPECT_FALSE(rates.take("usb0", 900).known);
  EXPECT_TRUE(rates.take("eth0", 300).known);
  rates.end();
}

TEST(CounterRates, RaplCountersWrapAtTheirRange) {
  const uint64_t range = 262143328850ull;
  CounterRates rates;
  rates.begin(0);
  // The range is passed with every take, since a wrap can be told from a reset only by knowing it.
  rates.take("intel-rapl:0", range - 5000000, range);
  rates.end();
  rates.begin(0.5);
  // 5000000 up to the range and 7000000 after it make 12000000 in half a second.
  CounterRate r = rates.take("intel-rapl:0", 7000000, range);
  rates.end();
  ASSERT_TRUE(r.known);
  EXPECT_DOUBLE_EQ(r.perSecond, 24000000); // µJ/s: 24 W
}

// The earlier counts live in rates, so successive samples must be given the same object. An empty
// list of names selects every interface but lo.
NetRate netSample(CounterRates &rates, const std::string &text, double time,
                  const std::vector<std::string> &names) {
  return netRate(rates, time, parseNetDevInterfaces(text), names);
}

TEST(NetworkRates, LoopbackTrafficIsLeftOutAndTheStartShowsNothing) {
  CounterRates rates;
  std::vector<std::string> all;
  NetRate first = netSample(rates, netFixture("lo-heavy/dev-1"), 100, all);
  EXPECT_FALSE(first.known) << "counts since boot shown as a rate at start";
  NetRate second = netSample(rates, netFixture("lo-heavy/dev-2"), 101, all);
  // One interface without a rate does not make the whole unknown: docker0 adds nothing yet, while
  // eth0 already counts.
  ASSERT_TRUE(second.known);
  // eth0 only: lo's 100 MB/s is out, docker0 has just appeared.
  EXPECT_DOUBLE_EQ(second.in, 600);
  EXPECT_DOUBLE_EQ(second.out, 300);
}

TEST(NetworkRates, LoopbackCountsWhenNamed) {
  CounterRates rates;
  std::vector<std::string> lo = parseInterfaceList("lo");
  netSample(rates, netFixture("lo-heavy/dev-1"), 100, lo);
  NetRate s = netSample(rates, netFixture("lo-heavy/dev-2"), 101, lo);
  ASSERT_TRUE(s.known);
  // Naming lo replaces the default choice instead of adding to it: the 600 bytes of eth0 are not
  // in the sum.
  EXPECT_DOUBLE_EQ(s.in, 100000000);
  EXPECT_DOUBLE_EQ(s.out, 100000000);
}

TEST(NetworkRates, AnInterfaceThatAppearsShowsFromItsSecondSample) {
  CounterRates rates;
  std::vector<std::string> names = parseInterfaceList("docker0");
  // docker0 is not in this first file at all, so the second sample is the first to hold its
  // counter and has nothing to compare it with.
  EXPECT_FALSE(netSample(rates, netFixture("lo-heavy/dev-1"), 100, names).known);
  EXPECT_FALSE(netSample(rates, netFixture("lo-heavy/dev-2"), 101, names).known);
  // The same file again, one second later: the counts have not moved, which is a known rate of 0
  // and not an unknown one.
  NetRate third = netSample(rates, netFixture("lo-heavy/dev-2"), 102, names);
  ASSERT_TRUE(third.known);
  EXPECT_DOUBLE_EQ(third.in, 0);
}

} // namespace
