// The disk meter: reading the paging counters and turning two readings into
// read and write rates against the bandwidth.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "meters/diskmeter.h"
#include "source/kernel/procsource.h"
#include "source/kernel/vmstat.h"
#include "support/fakesource.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string fixture(const std::string &name) {
  return vk::readFile(std::string(VORKELL_FIXTURES) + "/disk/" + name);
}

// ---- reading the counters ---------------------------------------------------

struct ReadCase {
  const char *file;
  bool vmstat; // else the "page" line of /proc/stat
  bool haveRead;
  uint64_t read;
  bool haveWrite;
  uint64_t write;
};

class ReadCounters : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadCounters, FindsTheWordsAndLeavesMissingCountersOut) {
  const ReadCase &c = GetParam();
  std::string text = fixture(c.file);
  ASSERT_FALSE(text.empty()) << c.file;
  PagingReadings got = c.vmstat ? parseVmstat(text) : parseStatPaging(text);
  EXPECT_EQ(got.havePageIn, c.haveRead);
  EXPECT_EQ(got.havePageOut, c.haveWrite);
  if (c.haveRead) {
    EXPECT_EQ(got.pageIn, c.read);
  }
  if (c.haveWrite) {
    EXPECT_EQ(got.pageOut, c.write);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadCounters,
    testing::Values(
        ReadCase{"vmstat-a", true, true, 1000, true, 2000},
        ReadCase{"vmstat-b", true, true, 1500, true, 2250},
        // Case matters: PGPGIN is not pgpgin.
        ReadCase{"vmstat-capitals", true, false, 0, false, 0},
        // A counter that does not read leaves the other one readable.
        ReadCase{"vmstat-garbled", true, false, 0, true, 2250},
        ReadCase{"vmstat-truncated", true, true, 1500, false, 0},
        ReadCase{"vmstat-binary", true, false, 0, false, 0},
        // Today's counters pass 2^32; the read must not fail on them.
        ReadCase{"vmstat-64bit", true, true, 6000000000ull, true, 8589934591ull},
        ReadCase{"stat-page", false, true, 5741, true, 1808},
        ReadCase{"stat-nopage", false, false, 0, false, 0},
        ReadCase{"stat-page-truncated", false, true, 5741, false, 0}),
    [](const testing::TestParamInfo<ReadCase> &i) {
      std::string n = i.param.file;
      for (char &ch : n)
        if (ch == '-')
          ch = '_';
      return n;
    });

TEST(ReadCountersText, OddTextNeverYieldsAValue) {
  const std::vector<std::string> cases = {
      "",
      "pgpgin",
      "pgpgin\n",
      "pgpgin -\npgpgout x\n",
      "xpgpgin 5\npgpgoutx 6\n",
      std::string(5000, 'p') + " 5\n", // one word longer than any buffer
  };
  for (const std::string &text : cases) {
    PagingReadings got = parseVmstat(text);
    EXPECT_FALSE(got.havePageIn) << '"' << text << '"';
    EXPECT_FALSE(got.havePageOut) << '"' << text << '"';
  }
}

TEST(ReadCountersText, OnlyTheFirstWordOfALineIsAKey) {
  PagingReadings got =
      parseVmstat("nr_dirty 5 pgpgin 9\npgpgin 7\nfoo 1 pgpgout 3\npgpgout 4\n");
  EXPECT_EQ(got.pageIn, 7u);
  EXPECT_EQ(got.pageOut, 4u);
  got = parseStatPaging("disk 0 page 1 2\npage 30 40\n");
  EXPECT_EQ(got.pageIn, 30u);
  EXPECT_EQ(got.pageOut, 40u);
}

// ---- the meter -------------------------------------------------------------

// One application per process (the resource database merges once); it lives
// until the process ends.
Vorkell *app() {
  static Vorkell *app = [] {
    vk::isolateEnvironment();
    return vk::newInProcessApp(
        {"-load", "-cpu", "-mem", "-swap", "-page", "-int", "+disk"});
  }();
  return app;
}

PagingReadings counters(uint64_t read, uint64_t write) {
  PagingReadings c;
  c.havePageIn = c.havePageOut = true;
  c.pageIn = read;
  c.pageOut = write;
  return c;
}

class Disk : public testing::Test {
protected:
  // The constructor samples the source, which has no counters yet; the
  // first record starts the fixture's series from c.
  std::unique_ptr<DiskMeter> make(float bandwidth, const PagingReadings &start) {
    source_.given.paging = PagingReadings();
    std::unique_ptr<DiskMeter> m(new DiskMeter(app(), source_, bandwidth));
    m->checkResources();
    m->record(start, 1000000);
    return m;
  }

  static void expectFields(const DiskMeter &m, float read, float write,
                           float idle, float total) {
    EXPECT_FLOAT_EQ(m.field(0), read);
    EXPECT_FLOAT_EQ(m.field(1), write);
    EXPECT_FLOAT_EQ(m.field(2), idle);
    EXPECT_FLOAT_EQ(m.total(), total);
  }

  vk::FakeSource source_;
};

TEST_F(Disk, TakesItsSettingsFromTheResources) {
  std::unique_ptr<DiskMeter> m = make(10000000, counters(1, 1));
  EXPECT_EQ(m->numfields(), 3);
  EXPECT_EQ(m->usedformat(), USED_AUTOSCALE);
}

TEST_F(Disk, FixtureReadingsOverOneSecond) {
  std::unique_ptr<DiskMeter> m = make(10000000, parseVmstat(fixture("vmstat-a")));
  m->record(parseVmstat(fixture("vmstat-b")), 1000000);
  // 500 and 250 units more, doubled, 512 bytes each.
  expectFields(*m, 512000, 256000, 9232000, 10000000);
  EXPECT_FLOAT_EQ(m->usedvalue(), 768000);
}

struct RateCase {
  const char *what;
  float bandwidth;
  PagingReadings before, after;
  double microsecs;
  float read, write, idle, total;
};

class DiskRates : public Disk, public testing::WithParamInterface<RateCase> {};

TEST_P(DiskRates, Fields) {
  const RateCase &c = GetParam();
  std::unique_ptr<DiskMeter> m = make(c.bandwidth, c.before);
  m->record(c.after, c.microsecs);
  expectFields(*m, c.read, c.write, c.idle, c.total);
  EXPECT_FLOAT_EQ(m->usedvalue(), c.read + c.write);
}

PagingReadings onlyWrite(uint64_t write) {
  PagingReadings c;
  c.havePageOut = true;
  c.pageOut = write;
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiskRates,
    testing::Values(
        RateCase{"half_a_second", 10000000, counters(1000, 2000),
                 counters(1500, 2250), 500000, 1024000, 512000, 8464000, 10000000},
        // The scale grows to the traffic; IDLE is empty.
        RateCase{"above_bandwidth", 1000000, counters(1000, 1000),
                 counters(2000, 2000), 1000000, 1024000, 1024000, 0, 2048000},
        RateCase{"no_change", 10000000, counters(1000, 1000),
                 counters(1000, 1000), 1000000, 0, 0, 10000000, 10000000},
        // A zero previous reading counts as none.
        RateCase{"previous_zero", 10000000, counters(0, 2000),
                 counters(1500, 2250), 1000000, 0, 256000, 9744000, 10000000},
        // A reading that lacks a counter keeps its previous value.
        RateCase{"read_missing", 10000000, counters(1000, 2000),
                 onlyWrite(2250), 1000000, 0, 256000, 9744000, 10000000},
        // The doubled counter wraps past 2^32 and still gives its increase.
        RateCase{"doubled_wraps", 10000000, counters(2147483000u, 5),
                 counters(2147484000u, 5), 1000000, 1024000, 0, 8976000, 10000000},
        RateCase{"counter_past_2_32", 10000000, counters(6000000000ull, 5),
                 counters(6000001000ull, 5), 1000000, 1024000, 0, 8976000, 10000000},
        // A clock that went back or stood still gives no rate, not a
        // negative or infinite one.
        RateCase{"clock_back", 10000000, counters(1000, 1000),
                 counters(2000, 2000), -1000000, 0, 0, 10000000, 10000000},
        RateCase{"no_time", 10000000, counters(1000, 1000),
                 counters(2000, 2000), 0, 0, 0, 10000000, 10000000}),
    [](const testing::TestParamInfo<RateCase> &i) { return std::string(i.param.what); });

TEST_F(Disk, ScaleStartsAgainFromTheBandwidth) {
  std::unique_ptr<DiskMeter> m = make(1000000, counters(1000, 1000));
  m->record(counters(2000, 2000), 1000000);
  EXPECT_FLOAT_EQ(m->total(), 2048000);
  m->record(counters(2100, 2000), 1000000);
  expectFields(*m, 102400, 0, 897600, 1000000);
}

TEST_F(Disk, SamplesTheMachinesOwnCounters) {
  ProcSource machine;
  std::unique_ptr<DiskMeter> m(new DiskMeter(app(), machine, 10000000));
  m->checkResources();
  m->getdiskinfo();
  EXPECT_GE(m->total(), 10000000);
  EXPECT_FLOAT_EQ(m->field(0) + m->field(1) + m->field(2), m->total());
}

} // namespace
