// The page meter: the swap counters of /proc/vmstat (or the swap line of
// an old /proc/stat), the full scale and the fields of one sample.

#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "meters/pagemeter.h"
#include "source/kernel/procsource.h"
#include "source/kernel/vmstat.h"
#include "support/fakesource.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Short words on short lines, about size bytes of them.
std::string shortWords(size_t size) {
  // Each round adds 8 characters, so the result is size rounded up to a multiple of 8: a size of
  // 10 gives 16.
  std::string text;
  while (text.size() < size)
    text += "ab cd e\n";
  return text;
}

std::string fixture(const std::string &name) {
  return std::string(VORKELL_FIXTURES) + "/page/" + name;
}

// One text and what a parser should find in it. Both parsers fill a PagingReadings, so the
// /proc/vmstat and /proc/stat tests share this type and expectCounters.
struct CounterCase {
  const char *name;
  std::string text;
  bool foundIn, foundOut;
  double in, out; // -1 where the counter stays as it was
};

// Checks the flags first, then the values. A counter that was not found is compared as -1, which
// no real count can be, so whatever its value field holds then does not matter.
void expectCounters(const CounterCase &c, const PagingReadings &r) {
  EXPECT_EQ(r.haveSwapIn, c.foundIn) << c.name;
  EXPECT_EQ(r.haveSwapOut, c.foundOut) << c.name;
  EXPECT_DOUBLE_EQ(r.haveSwapIn ? (double)r.swapIn : -1, c.in) << c.name;
  EXPECT_DOUBLE_EQ(r.haveSwapOut ? (double)r.swapOut : -1, c.out) << c.name;
}

std::string file(const std::string &name) { return vk::readFile(fixture(name)); }

// The long texts put the counters after megabytes of other input, so a reader that stops at a
// fixed size would miss them. 16777217 is the first whole number a float cannot hold, and
// 4294967297 does not fit in 32 bits.
TEST(ReadVmstat, FindsBothCountersWhereverTheyStand) {
  const CounterCase cases[] = {
      {"kernel file", file("vmstat"), true, true, 1234, 5678},
      {"out before in", file("vmstat-reordered"), true, true, 30, 40},
      {"no swap counters", file("vmstat-noswap"), false, false, -1, -1},
      {"empty", "", false, false, -1, -1},
      {"case matters", "PSWPIN 3\nPswpOut 4\n", false, false, -1, -1},
      {"whole words only", "xpswpin 3\npswpout_x 4\n", false, false, -1, -1},
      {"letters for the number", "pswpin abc\npswpout 5\n", false, true, -1, 5},
      {"beyond a double", "pswpin 1e999\npswpout 2\n", false, true, -1, 2},
      // Numbers no 64-bit counter can hold are no reading.
      {"beyond a counter", "pswpin 1e300\npswpout 2\n", false, true, -1, 2},
      {"negative", "pswpin -5\npswpout 2\n", false, true, -1, 2},
      {"truncated after the word", "pswpin 9\npswpout", true, false, 9, -1},
      {"counter above 2^24", "pswpin 16777217\npswpout 4294967297\n", true, true,
       16777217, 4294967297.0},
      {"word longer than the buffer",
       std::string(5000, 'p') + " 1\npswpin 7\npswpout 8\n", true, true, 7, 8},
      {"a bad line, then a good one", "pswpin x\npswpin 7\npswpout 8\n", true, true, 7, 8},
      {"key inside a word", "xpswpin 1\npswpinx 2\npswpin 3\npswpout 4\n", true, true, 3, 4},
      {"blanks before the key", " \tpswpin 5\npswpout 6\n", true, true, 5, 6},
      {"after megabytes of newlines and short words",
       std::string(1 << 20, '\n') + shortWords(4 << 20) + "pswpin 9\npswpout 10\n",
       true, true, 9, 10},
  };
  for (const CounterCase &c : cases)
    expectCounters(c, parseVmstat(c.text));
}

// A key is the first word of its line and its count the digits after it,
// as the kernel prints them; any other form leaves the counter out.
TEST(ReadVmstat, OnlyTheKernelsFormOfACounterCounts) {
  // The count must stand on the key's own line, and a vertical tab separates as a blank does. Of
  // repeated keys the first that reads counts: 3 then 9 gives 3, while "x" then 7 gives 7 in the
  // test above. The limit is 2^64 - 1, so 19 nines still fit. Texts holding a NUL are built with a
  // length, since the literal alone would end there.
  const CounterCase cases[] = {
      {"plain", "pswpin 7\npswpout 8\n", true, true, 7, 8},
      {"count on the next line", "pswpin\t\n\n 007\npswpout\v8", false, true, -1, 8},
      {"19 digits", "pswpin 9999999999999999999\npswpout 1\n", true, true,
       9999999999999999999.0, 1},
      {"largest counter", "pswpin 18446744073709551615\npswpout 1\n", true,
       true, 18446744073709551615.0, 1},
      {"above 64 bits", "pswpin 18446744073709551616000\npswpout 1\n", false,
       true, -1, 1},
      {"fraction", "pswpin 1.5\npswpout 1\n", false, true, -1, 1},
      {"plus sign", "pswpin +5\npswpout 1\n", false, true, -1, 1},
      {"exponent", "pswpin 1e3\npswpout 1\n", false, true, -1, 1},
      {"letters after the digits", "pswpin 7x\npswpout 1\n", false, true, -1, 1},
      {"key in the place of the count", "pswpin pswpout 4\n", false, false, -1, -1},
      {"letters", "pswpin abc\npswpout 5\n", false, true, -1, 5},
      {"sign alone", "pswpin - 3\npswpout 5\n", false, true, -1, 5},
      {"negative", "pswpin -5\npswpout 2\n", false, true, -1, 2},
      {"beyond a double", "pswpin 1e999\npswpout 2\n", false, true, -1, 2},
      {"number longer than a word", "pswpin " + std::string(5000, '9') +
       "\npswpout 2\n", false, true, -1, 2},
      {"blanks at the end", "pswpout 2\npswpin  \n", false, true, -1, 2},
      {"digits at the end", "pswpout 2\npswpin 12", true, true, 12, 2},
      {"nul inside the key", std::string("pswpin\0x 3\npswpout 2\n", 21), false,
       true, -1, 2},
      {"nul after the digits", std::string("pswpin 3\0 4\npswpout 2\n", 21),
       false, true, -1, 2},
      {"upper case", "PSWPIN 3\nPswpOut 4\n", false, false, -1, -1},
      {"repeated key", "pswpin 3\npswpin 9\npswpout 4\n", true, true, 3, 4},
      {"word longer than the buffer",
       std::string(5000, 'p') + " 1\npswpin 7\npswpout 8\n", true, true, 7, 8},
  };
  for (const CounterCase &c : cases)
    expectCounters(c, parseVmstat(c.text));
}

// Unlike in /proc/vmstat, the first line with the key decides even when it does not read: "swap x"
// followed by "swap 5 6" finds nothing. The second number is taken only after a good first one, so
// "swap x 3" gives neither, while "swap 4 -1" still gives 4.
TEST(ReadStatSwap, TakesTheTwoNumbersAfterSwap) {
  const CounterCase cases[] = {
      {"2.4 kernel", file("stat-2.4"), true, true, 17, 214},
      {"no swap line", file("stat-nopswp"), false, false, -1, -1},
      {"truncated line", "page 1 2\nswap 10", true, false, 10, -1},
      {"letters", "swap x 3\n", false, false, -1, -1},
      {"upper case", "SWAP 5 6\n", false, false, -1, -1},
      {"beyond a counter", "swap 1e300 3\n", false, false, -1, -1},
      {"second beyond a counter", "swap 4 -1\n", true, false, 4, -1},
      // the key is a line's first word, blanks before it allowed
      {"key inside a word", "xswap 1 2\nswapx 3 4\nswap 5 6\n", true, true, 5, 6},
      {"key after another word", "cpu swap 1 2\nswap 5 6\n", true, true, 5, 6},
      {"blanks before the key", "intr 1\n \tswap 7 8\n", true, true, 7, 8},
      {"first line of the key counts", "swap x\nswap 5 6\n", false, false, -1, -1},
      {"key at the very end", "intr 1\nswap", false, false, -1, -1},
      {"after megabytes of words",
       std::string(4 << 20, 'w') + "\n" + std::string(1 << 20, '\n') + shortWords(4 << 20) +
           "swap 9 10\n",
       true, true, 9, 10},
  };
  for (const CounterCase &c : cases)
    expectCounters(c, parseStatPaging(c.text));
}

// ---- the meter on a real window ----------------------------------------

// The application makes only a page meter.
Vorkell *makeMeterApp(const std::vector<std::string> &extra) {
  std::vector<std::string> args = {"-load", "-cpu", "-mem", "-swap", "-int",
                                   "-wireless"};
  // The extra arguments follow the fixed ones. The suite below passes none; reportScales uses them
  // for its own priority and page speed.
  args.insert(args.end(), extra.begin(), extra.end());
  return vk::newInProcessApp(args);
}

// The application is shared by the whole suite, while each test gets its own source and meter, so
// no counters carry over from one test to the next.
class Page : public vk::AppSuite {
protected:
  static void SetUpTestSuite() {
    vk::isolateEnvironment();
    app_ = makeMeterApp({});
  }

  void SetUp() override { meter_ = make(120); }

  // The default argument is evaluated at each call, so it sees the app_ that SetUpTestSuite has
  // stored. The meter is placed before it is returned, ready to take samples.
  std::unique_ptr<PageMeter> make(float bandwidth, Vorkell *app = app_) {
    std::unique_ptr<PageMeter> m(new PageMeter(app, source_, bandwidth));
    vk::placeMeter(*m);
    return m;
  }

  // One sample from a /proc/vmstat holding these counters.
  void swapped(double in, double out) {
    std::ostringstream text;
    // Fixed notation without decimals writes every digit. The stream's default would print
    // 40000001 as 4e+07, and the parser rejects an exponent.
    text << std::fixed << std::setprecision(0) << "nr_free_pages 1843201\npswpin " << in << "\npswpout " << out
         << "\npgfault 1\n";
    vmstat(text.str());
  }
  // Feeds the meter through the real parser, so a text lacking a counter reaches takeSample as a
  // reading without it. That differs from passing a null pointer, which stands for neither file
  // being there.
  void vmstat(const std::string &text) {
    PagingReadings r = parseVmstat(text);
    meter_->takeSample(&r);
  }
  void stat(const std::string &text) {
    PagingReadings r = parseStatPaging(text);
    meter_->takeSample(&r);
  }

  void expectFields(float in, float out, float idle, float total,
                    const char *what) {
    EXPECT_FLOAT_EQ(meter_->field(0), in) << what;
    EXPECT_FLOAT_EQ(meter_->field(1), out) << what;
    EXPECT_FLOAT_EQ(meter_->field(2), idle) << what;
    EXPECT_FLOAT_EQ(meter_->total(), total) << what;
  }

  // Declared before meter_ and so destroyed after it: the meter is built on a reference to this
  // source.
  vk::FakeSource source_;
  std::unique_ptr<PageMeter> meter_;
};

TEST_F(Page, IsMadeFromItsResources) {
  EXPECT_EQ(meter_->numfields(), 3);
  EXPECT_EQ(meter_->usedformat(), USED_AUTOSCALE);
  EXPECT_FLOAT_EQ(meter_->maxPages(), 60); // 5 / 10 x 120
}

TEST_F(Page, FirstSampleShowsNoTraffic) {
  // Counters run from the start of the system, so the first sample has nothing to be compared
  // with. Its 1234 and 5678 pages must not show up as traffic.
  swapped(1234, 5678);
  expectFields(0, 0, 60, 60, "first sample");
  EXPECT_FLOAT_EQ(meter_->usedvalue(), 0);
}

TEST_F(Page, TrafficBetweenSamplesFillsTheScale) {
  swapped(1000, 2000);
  swapped(1010, 2020);
  expectFields(10, 20, 30, 60, "10 in, 20 out");
  EXPECT_FLOAT_EQ(meter_->usedvalue(), 30);
  // 1060 - 1010 = 50 in and 2060 - 2020 = 40 out make 90 pages, above the scale of 60. The total
  // stretches to 90 and idle stays at 0; the next quiet sample brings the scale back to 60.
  swapped(1060, 2060);
  expectFields(50, 40, 0, 90, "above the scale: no idle part");
  EXPECT_FLOAT_EQ(meter_->usedvalue(), 90);
  swapped(1060, 2060);
  expectFields(0, 0, 60, 60, "quiet again");
}

// A host's readings come once per fetch: the pages of a fetch count over the
// host's clock, scaled to one sample of the meter (priority 5: half a second).
TEST_F(Page, ReadingsOnTheSourcesOwnScheduleCountOverItsClock) {
  source_.scheduled = true;
  swapped(1000, 2000);
  expectFields(0, 0, 60, 60, "first fetch");
  // Two seconds pass on the source's clock: 40 pages in are 20 per second, or 10 per half-second
  // sample, and 80 out are 20. Without this scaling the bar would show 40 and 80.
  source_.clock += 2;
  swapped(1040, 2080);
  expectFields(10, 20, 30, 60, "40 in, 80 out in 2 s");
  source_.clock += 1;
  swapped(1040, 2080);
  expectFields(0, 0, 60, 60, "quiet fetch");
}

TEST_F(Page, ZeroCountersCountAsNoReading) {
  swapped(0, 0);
  // Each counter starts on its own. Going from 0 to 7 only sets the start for pswpin; with 12 it
  // shows 5, while pswpout going from 0 to 3 is still a start and shows 2 only at 5.
  swapped(7, 0); // the first non-zero reading still shows nothing
  expectFields(0, 0, 60, 60, "first pages swapped");
  swapped(12, 3); // so does the first pswpout above 0
  expectFields(5, 0, 55, 60, "later samples show the changes");
  swapped(12, 5);
  expectFields(0, 2, 58, 60, "and later ones of pswpout");
}

TEST_F(Page, LargeCountersKeepSinglePages) {
  // At this size neighbouring floats lie 4 and 8 apart. The counters must be subtracted before
  // anything is narrowed to a float, or the changes of 1 and 3 pages would be lost.
  swapped(40000001, 90000001);
  swapped(40000002, 90000004);
  expectFields(1, 3, 56, 60, "counters above 2^24");
}

TEST_F(Page, MissingCounterCountsAsUnchanged) {
  swapped(100, 200);
  swapped(110, 220);
  // Only pswpin is read, 1 above the 110 before. The last pswpout, 220, is kept, so when the
  // counter returns at 230 the 10 pages swapped meanwhile are counted then.
  vmstat("pswpin 111\n");
  expectFields(1, 0, 59, 60, "pswpout missing");
  swapped(112, 230);
  expectFields(1, 10, 49, 60, "pswpout back");
  EXPECT_EQ(meter_->usedvalue(), 11);
}

TEST_F(Page, AnImpossibleCounterCountsAsUnchanged) {
  swapped(100, 200);
  // The rejected pswpin leaves 100 as the last good count, so the 104 that follows shows 4, while
  // pswpout goes on normally from 210 to 212.
  vmstat("pswpin 1e300\npswpout 210\n");
  expectFields(0, 10, 50, 60, "pswpin 1e300");
  swapped(104, 212);
  expectFields(4, 2, 54, 60, "pswpin back");
}

TEST_F(Page, FallsBackToTheSwapLineOfStat) {
  stat("cpu 1 2 3 4\nswap 17 214\n");
  stat("cpu 1 2 3 4\nswap 20 218\n");
  expectFields(3, 4, 53, 60, "old kernel");
  // The kernel gained /proc/vmstat.
  vmstat("pswpin 30\npswpout 228\n");
  // The last counts are kept whichever file they came from: 30 - 20 and 228 - 218 give 10 each.
  // Starting afresh on the change of file would show no traffic here.
  expectFields(10, 10, 40, 60, "vmstat");
}

// Neither file while the program runs: the row waits for them, stale.
TEST_F(Page, NeitherFileLeavesTheRowWaiting) {
  testing::internal::CaptureStderr();
  meter_->takeSample(nullptr);
  // A second sample without files must add nothing to standard error: the comparison below is
  // exact and allows the message once.
  meter_->takeSample(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vorkell: /proc/stat: gone; the page meter waits for it\n");
  EXPECT_FALSE(meter_->tookReading());
}

TEST_F(Page, ReadsTheRealFiles) {
  ProcSource machine;
  meter_.reset(new PageMeter(app_, machine, 120));
  vk::placeMeter(*meter_);
  meter_->getpageinfo();
  // The machine's own counters are unknown, but the total is never less than the 60 pages of the
  // scale.
  EXPECT_GE(meter_->total(), 60);
}

TEST_F(Page, ZeroBandwidthIsFilledByAnyTraffic) {
  meter_ = make(0);
  EXPECT_FLOAT_EQ(meter_->maxPages(), 0);
  swapped(10, 10);
  // The same counters again mean no traffic, and with a scale of 0 the total is 0 too. The meter
  // has to cope with that without dividing by it.
  swapped(10, 10);
  expectFields(0, 0, 0, 0, "no traffic: nothing to draw");
  swapped(11, 10);
  expectFields(1, 0, 0, 1, "any traffic fills the bar");
}

// Resources are merged once per process, so a different set of them needs a
// process of its own; this runs there and reports on standard error.
void reportScales() {
  vk::isolateEnvironment();
  std::unique_ptr<Vorkell> app(
      makeMeterApp({"-xrm", "*pagePriority: 10", "-pagespeed", "300"}));
  vk::FakeSource source;
  // Priority 10 makes a sample one second long, so a bandwidth in pages per second is also the
  // scale: 120 and 7.5 stay as they are, where priority 5 would halve them.
  PageMeter plain(app.get(), source, 120);
  PageMeter odd(app.get(), source, 7.5f);
  plain.checkResources();
  odd.checkResources();
  // The meter selection passes pageBandwidth to its page meter.
  PageMeter *own = app->meterCount() == 1
                       ? dynamic_cast<PageMeter *>(app->meter(1))
                       : nullptr;
  // A missing page meter prints -1 for the last number, so the expected text does not match and
  // the test fails instead of following a null pointer.
  std::fprintf(stderr, "priority %d, pages %g %g %g\n", plain.priority(),
               plain.maxPages(), odd.maxPages(), own ? own->maxPages() : -1.0f);
  // EXPECT_EXIT needs the process to end here; returning would fail the test. std::exit does not
  // destroy local objects, so the application and the meters are not taken down.
  std::exit(0);
}

TEST(PageScale, BandwidthBecomesPagesPerSample) {
  // The threadsafe style starts the test program anew for the child. A plain fork would inherit
  // the resources already merged by the Page tests, and the priority and page speed given here
  // would not apply.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern is matched against the child's standard error. The three scales are those of
  // plain, odd and the application's own meter, whose 300 comes from -pagespeed.
  EXPECT_EXIT(reportScales(), testing::ExitedWithCode(0),
              "priority 10, pages 120 7.5 300\n");
}

} // namespace
