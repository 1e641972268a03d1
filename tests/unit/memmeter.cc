// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "meters/memmeter.h"
#include "source/kernel/meminfo.h"
#include "support/fakesource.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Returns the file's text rather than its path, so a test can change a copy in memory before it is
// parsed.
std::string fixture(const std::string &name) {
  return vk::readFile(std::string(VORKELL_FIXTURES) + "/mem/" + name);
}

const char *const kKeys[] = {"MemTotal", "MemFree", "Buffers", "Cached"};

// The meter's keys the reading has, "-" for each it lacks.
std::vector<std::string> keysFound(const MemoryReadings &r) {
  // The result follows the order of kKeys, not of the file, so a reordered file compares equal to
  // the same list.
  std::vector<std::string> k;
  for (const char *key : kKeys)
    k.push_back(r.find(key) ? key : "-");
  return k;
}

// ---- the kernel file on its own -----------------------------------------

// n lines of short words, none of them a key with a value.
static std::string junkLines(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; i++)
    text += "ab cd e\n";
  return text;
}

TEST(ParseMeminfo, FindsEachKeyAtTheStartOfItsLine) {
  const std::string longLine = "Comment: " + std::string(1000, 'x') + "\n";
  // The 255 blanks exactly fill a 256-byte fgets buffer: a reader that took the next chunk for a
  // new line would find MemTotal at its start. In the limit case the junk leaves room for one more
  // line. The two empty lines are not counted, so MemTotal is the last line read and MemFree is
  // one too many.
  struct Case {
    const char *what;
    std::string text;
    std::vector<std::string> keys;
  } cases[] = {
      {"kernel order", fixture("meminfo"), {"MemTotal", "MemFree", "Buffers", "Cached"}},
      {"keys out of order, SwapCached first", fixture("meminfo.reordered"),
       {"MemTotal", "MemFree", "Buffers", "Cached"}},
      {"a key missing", "MemTotal: 1 kB\nSwapCached: 2 kB\nMemFree: 3 kB\n",
       {"MemTotal", "MemFree", "-", "-"}},
      {"only at the start of a line", " MemTotal: 1 kB\nx Cached: 2 kB\n", {"-", "-", "-", "-"}},
      {"a long line counts as one", longLine + "MemTotal: 1 kB\n", {"MemTotal", "-", "-", "-"}},
      {"the rest of a long line is no new line",
       std::string(255, ' ') + "MemTotal: 1 kB\n", {"-", "-", "-", "-"}},
      {"last line without newline", "MemFree: 1 kB\nMemTotal: 2 kB",
       {"MemTotal", "MemFree", "-", "-"}},
      {"empty file", "", {"-", "-", "-", "-"}},
      {"after a megabyte of empty lines", std::string(1 << 20, '\n') + "MemFree: 1 kB\n",
       {"-", "MemFree", "-", "-"}},
      {"within its limit of lines",
       junkLines(MAX_MEMINFO_LINES - 1) + "\n\nMemTotal: 1 kB\nMemFree: 2 kB\n",
       {"MemTotal", "-", "-", "-"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(keysFound(parseMeminfo(c.text)), c.keys) << c.what;
  // The first value wins: 1 kB gives 1024, where the second line would give 2048.
  MemoryReadings repeated = parseMeminfo("Cached: 1 kB\nCached: 2 kB\nMemFree: 3 kB\n");
  ASSERT_TRUE(repeated.find("Cached"));
  EXPECT_EQ(*repeated.find("Cached"), 1024) << "a repeated key is taken once";
}

TEST(ParseMeminfo, StoresKilobytesAsBytes) {
  MemoryReadings r = parseMeminfo(fixture("meminfo.reordered"));
  EXPECT_EQ(*r.find("MemTotal"), 1000 * 1024.0);
  EXPECT_EQ(*r.find("MemFree"), 100 * 1024.0);
  EXPECT_EQ(*r.find("Buffers"), 200 * 1024.0);
  EXPECT_EQ(*r.find("Cached"), 300 * 1024.0) << "SwapCached is not Cached";
}

TEST(ParseMeminfo, UnreadableValuesAreLeftOut) {
  struct Case {
    const char *what;
    std::string line;
    // -1 stands for a key that was left out. No reading can be mistaken for it, since negative
    // numbers are refused. The largest count rounds to 2^64 as a double, and times 1024 it is
    // 2^74, so the product has to be formed in floating point: it would overflow 64 bits.
    double value;
  } cases[] = {
      {"plain", "MemTotal:   16 kB", 16384},
      {"no unit", "MemTotal: 16", 16384},
      {"largest 64-bit count", "MemTotal: 18446744073709551615 kB",
       18446744073709551615.0 * 1024},
      {"empty line", "", -1},
      {"key only", "MemTotal:", -1},
      {"letters", "MemTotal: abc kB", -1},
      {"negative", "MemTotal: -5 kB", -1},
      {"beyond 64 bits", "MemTotal: 99999999999999999999999 kB", -1},
      {"number past the line buffer", "MemTotal:" + std::string(300, ' ') + "5 kB", -1},
  };
  for (const Case &c : cases) {
    const MemoryReadings readings = parseMeminfo(c.line + "\n");
    const double *v = readings.find("MemTotal");
    EXPECT_EQ(v ? *v : -1, c.value) << c.what;
  }
}

// ---- the meter on a real window -------------------------------------------

class Mem : public vk::AppSuite {
protected:
  // gtest calls this once before the first test of the suite, whereas source_ and meter_ are made
  // anew for each test.
  static void SetUpTestSuite() {
    start({"-load", "-cpu", "-mem", "-page", "-int", "-wireless", "+swap"});
  }

  // memstat empty: the four-field layout.
  void make(const std::string &meminfo, const std::string &memstat = "") {
    // The source is filled before the meter is built because the tests check the legend and
    // sharedShift right after make, before any sample, and both depend on whether memstat was
    // given.
    give(meminfo, memstat);
    meter_.reset(new MemMeter(app_, source_));
    vk::placeMeter(*meter_);
  }
  void sample(const std::string &meminfo, const std::string &memstat = "") {
    give(meminfo, memstat);
    meter_->getmeminfo();
  }
  void give(const std::string &meminfo, const std::string &memstat) {
    source_.given.memory = parseMeminfo(meminfo);
    // Without the reset, a sample without memstat would still carry the one from the sample
    // before. An unset memoryStat also differs from one that is set but holds no keys.
    source_.given.memoryStat.reset();
    if (!memstat.empty())
      source_.given.memoryStat = parseMeminfo(memstat);
  }
  void expectFields(const std::vector<double> &f, double total) {
    // A wrong count ends this helper here, before the loop can ask the meter for a field it does
    // not have.
    ASSERT_EQ(meter_->numfields(), (int)f.size());
    for (int i = 0; i < (int)f.size(); i++)
      EXPECT_DOUBLE_EQ(meter_->field(i), f[i]) << "field " << i;
    EXPECT_DOUBLE_EQ(meter_->total(), total);
  }

  // Declared before meter_ and therefore destroyed after it: the meter goes on reading this
  // object, which sample refills between calls.
  vk::FakeSource source_;
  std::unique_ptr<MemMeter> meter_;
};

TEST_F(Mem, FourFieldsWithoutMemstat) {
  make(fixture("meminfo"));
  EXPECT_STREQ(meter_->name(), "MemMeter");
  EXPECT_STREQ(meter_->title(), "MEM");
  EXPECT_STREQ(meter_->legend(), "USED+SHAR/BUFF/CACHE/FREE");
  EXPECT_EQ(meter_->sharedShift(), -1);
  EXPECT_EQ(meter_->priority(), 10);
  EXPECT_EQ(meter_->usedformat(), USED_AUTOSCALE);
  EXPECT_EQ(meter_->total(), 0) << "no sample at construction";
  sample(fixture("meminfo"));
  // In kB: 1000 total less 100 free, 200 buffers and 300 cached leaves 400 used, or 409600 bytes.
  // The used value is total less free, 900 kB, so it includes buffers and cache.
  expectFields({409600, 204800, 307200, 102400}, 1024000);
  EXPECT_DOUBLE_EQ(meter_->usedvalue(), 921600);
}

TEST_F(Mem, FiveFieldsWithMemstat) {
  make(fixture("meminfo"), fixture("memstat"));
  EXPECT_STREQ(meter_->legend(), "USED/SHAR/BUFF/CACHE/FREE");
  EXPECT_EQ(meter_->sharedShift(), 0);
  sample(fixture("meminfo"), fixture("memstat"));
  // The 50 kB shared come out of the cache, which shows 250 kB instead of 300. Used stays at 400
  // kB, and the five fields still add up to 1000.
  expectFields({409600, 51200, 204800, 256000, 102400}, 1024000);
  EXPECT_DOUBLE_EQ(meter_->usedvalue(), 921600);
}

TEST_F(Mem, KeysOutOfOrderGoToTheirOwnFields) {
  make(fixture("meminfo.reordered"));
  sample(fixture("meminfo.reordered"));
  expectFields({409600, 204800, 307200, 102400}, 1024000);
}

TEST_F(Mem, FollowsLaterSamples) {
  make(fixture("meminfo"));
  sample(fixture("meminfo"));
  std::string later = fixture("meminfo");
  // The search cannot stop at the total's "1000 kB", where a zero follows the "100". With 400 kB
  // free, used falls to 1000 - 400 - 200 - 300 = 100 kB.
  later.replace(later.find("100 kB"), 6, "400 kB"); // MemFree
  sample(later);
  expectFields({102400, 204800, 307200, 409600}, 1024000);
  EXPECT_DOUBLE_EQ(meter_->usedvalue(), 614400);
}

TEST_F(Mem, AMissingKeyKeepsItsFieldAtZero) {
  const std::string noBuffers = "MemTotal: 1000 kB\nMemFree: 100 kB\nCached: 300 kB\n";
  make(noBuffers);
  sample(noBuffers);
  // Memory of the missing key is counted as used: 1000 - 100 - 300 = 600 kB, or 614400 bytes.
  expectFields({614400, 0, 307200, 102400}, 1024000);
}

TEST_F(Mem, ZeroTotalSetsNoUsedValue) {
  make(fixture("meminfo"));
  sample(fixture("meminfo"));
  std::string zero = fixture("meminfo");
  zero.replace(zero.find("1000 kB"), 7, "0 kB");
  sample(zero);
  EXPECT_EQ(meter_->total(), 0);
  // Still the 900 kB of the sample before, although the total has already gone to 0.
  EXPECT_DOUBLE_EQ(meter_->usedvalue(), 921600);
}

TEST_F(Mem, GarbledSamplesKeepTheLastValues) {
  make(fixture("meminfo"), fixture("memstat"));
  sample(fixture("meminfo"), fixture("memstat"));
  // Unlike a key missing from the first sample on, which reads as zero, a key that becomes
  // unreadable later leaves its field at the last good value.
  std::string garbled = fixture("meminfo");
  garbled.replace(garbled.find("300 kB"), 6, "x"); // Cached
  garbled.replace(garbled.find("1000 kB"), 7, "99999999999999999999999");
  // Repeated so that a correction applied again to kept values would show: taking the 50 kB shared
  // off the cache each round would give 200 kB, then 150.
  for (int i = 0; i < 3; i++) {
    sample(garbled, "Total: 1000 kB\nShared: lots\n");
    expectFields({409600, 51200, 204800, 256000, 102400}, 1024000);
  }
  for (const std::string &bad : {std::string(""), std::string(100000, 'M'),
                                 std::string("MemTotal:\nMemFree:\n")}) {
    // An empty memstat would make give leave memoryStat unset. A lone newline keeps it set, but
    // without any keys.
    sample(bad, bad.empty() ? "\n" : bad);
    expectFields({409600, 51200, 204800, 256000, 102400}, 1024000);
  }
}

} // namespace
