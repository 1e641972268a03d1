#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "linux/cpumeter.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string fixture(const std::string &name) {
  return vk::readFile(std::string(VORKELL_FIXTURES) + "/cpu/" + name);
}

const std::string longIntr = "intr " + std::string(200000, '7') + "\n";

// ---- the kernel file on its own -----------------------------------------

TEST(CountCPUs, CountsOnlyWholePerProcessorLines) {
  struct Case {
    const char *what;
    std::string text;
    int count;
  } cases[] = {
      {"summed line only", fixture("summedonly.stat"), 0},
      {"two processors", fixture("twocpu.stat"), 2},
      {"twelve processors", fixture("twelvecpu.stat"), 12},
      {"empty file", "", 0},
      {"last line without newline is not whole", "cpu  1 2 3 4\ncpu0 1 2 3 4", 0},
      {"newline-terminated", "cpu  1 2 3 4\ncpu0 1 2 3 4\n", 1},
      {"after a very long line", "cpu  1 2 3 4\n" + longIntr + "cpu0 1 2 3 4\n", 1},
      {"bare word cpu", "cpu\n", 0},
      {"garbage", std::string("\0\377cpu\ncp\n\n\n", 11), 0},
  };
  for (const Case &c : cases) {
    std::istringstream in(c.text);
    EXPECT_EQ(CPUMeter::countCPUs(in), c.count) << c.what;
  }
}

TEST(FindLine, MatchesTheWholeLineName) {
  struct Case {
    const char *what;
    std::string text;
    const char *name;
    int index;
  } cases[] = {
      {"summed line", fixture("twocpu.stat"), "cpu", 0},
      {"first processor", fixture("twocpu.stat"), "cpu0", 1},
      {"second processor", fixture("twocpu.stat"), "cpu1", 2},
      {"absent processor", fixture("twocpu.stat"), "cpu2", -1},
      {"cpu1 among twelve", fixture("twelvecpu.stat"), "cpu1", 2},
      {"cpu10 among twelve", fixture("twelvecpu.stat"), "cpu10", 11},
      {"cpu11 among twelve", fixture("twelvecpu.stat"), "cpu11", 12},
      {"cpu1 after cpu10", "cpu10 1 2 3 4\ncpu1 5 6 7 8\n", "cpu1", 1},
      {"cpu1 does not match cpu10", "cpu  1 2 3 4\ncpu10 1 2 3 4\n", "cpu1", -1},
      {"summed line only", fixture("summedonly.stat"), "cpu", 0},
      {"empty file", "", "cpu", -1},
      {"last line without newline", "intr 1\ncpu0 1 2 3 4", "cpu0", -1},
      {"a very long line counts once", longIntr + "cpu0 1 2 3 4\n", "cpu0", 1},
  };
  for (const Case &c : cases) {
    std::istringstream in(c.text);
    EXPECT_EQ(CPUMeter::findLine(in, c.name), c.index) << c.what;
  }
}

TEST(CpuStr, NamesTheLineOfAMeterNumber) {
  EXPECT_STREQ(CPUMeter::cpuStr(0), "cpu");
  EXPECT_STREQ(CPUMeter::cpuStr(1), "cpu0");
  EXPECT_STREQ(CPUMeter::cpuStr(12), "cpu11");
  EXPECT_STREQ(CPUMeter::cpuStr(2147483647), "cpu2147483646");
}

TEST(ToUpper, ConvertsAndCutsAtItsBuffer) {
  EXPECT_STREQ(CPUMeter::toUpper("cpu10"), "CPU10");
  EXPECT_STREQ(CPUMeter::toUpper(""), "");
  std::string longText(6000, 'a');
  EXPECT_EQ(std::string(CPUMeter::toUpper(longText.c_str())),
            std::string(4095, 'A'));
}

TEST(ReadCounters, TakesTheFirstFourNumbersOfItsLine) {
  double t[4] = {};
  std::istringstream in(fixture("twocpu.stat"));
  ASSERT_TRUE(CPUMeter::readCounters(in, 2, t));
  EXPECT_EQ(t[0], 2352);
  EXPECT_EQ(t[1], 178);
  EXPECT_EQ(t[2], 292);
  EXPECT_EQ(t[3], 1850);

  std::istringstream first(fixture("twocpu.stat"));
  ASSERT_TRUE(CPUMeter::readCounters(first, -1, t)) << "no line matched";
  EXPECT_EQ(t[0], 4705);

  std::istringstream top("cpu 18446744073709551615 0 1 2\n");
  ASSERT_TRUE(CPUMeter::readCounters(top, 0, t)) << "largest 64-bit counter";
  EXPECT_EQ(t[0], 18446744073709551615.0);
}

// Plain counts take a short way past the stream; every form reads as the
// stream reads it either way.
TEST(ReadCounters, EveryFormOfNumberReadsAsTheStreamReadsIt) {
  struct Case {
    const char *line;
    double first;
  } cases[] = {
      {"cpu0 7 2 3 4\n", 7},
      {"cpu0\t007\t2 3 4\n", 7},
      {"  cpu0 7 2 3 4 5 6 7\n", 7},
      {"cpu0 9999999999999999999 2 3 4\n", 9999999999999999999.0},
      {"cpu0 18446744073709551615 2 3 4\n", 18446744073709551615.0},
      {"cpu0 1.5 2 3 4\n", 1.5},
      {"cpu0 +5 2 3 4\n", 5},
      {"cpu0 1e3 2 3 4\n", 1000},
      {"cpu0 7 2 3 4x\n", 7},
  };
  for (const Case &c : cases) {
    double t[4] = {};
    std::istringstream in(c.line);
    ASSERT_TRUE(CPUMeter::readCounters(in, 0, t)) << c.line;
    EXPECT_EQ(t[0], c.first) << c.line;
    EXPECT_EQ(t[3], 4) << c.line;
  }
}

TEST(ReadCounters, BadLinesLeaveTheCountersAlone) {
  struct Case {
    const char *what;
    std::string text;
    int line;
  } cases[] = {
      {"empty file", "", 0},
      {"line past the end", "cpu 1 2 3 4\n", 3},
      {"name only", "cpu0\n", 0},
      {"three numbers", "cpu0 1 2 3\n", 0},
      {"three numbers, next line not borrowed", "cpu0 1 2 3\ncpu1 5 6 7 8\n", 0},
      {"truncated mid-line", "cpu0 1 2 3", 0},
      {"letters", "cpu0 1 2 x 4\n", 0},
      {"negative", "cpu0 -1 2 3 4\n", 0},
      {"out of range", "cpu0 1e400 2 3 4\n", 0},
      {"above 64 bits", "cpu0 1e25 2 3 4\n", 0},
      {"number longer than a line", "cpu0 " + std::string(10000, '9') + " 1 2 3\n", 0},
      {"nul bytes", std::string("cpu0 1\0 2 3 4\n", 14), 0},
  };
  for (const Case &c : cases) {
    double t[4] = {-7, -7, -7, -7};
    std::istringstream in(c.text);
    EXPECT_FALSE(CPUMeter::readCounters(in, c.line, t)) << c.what;
    EXPECT_EQ(t[0], -7) << c.what;
    EXPECT_EQ(t[3], -7) << c.what;
  }
}

// ---- the meter on a real window -------------------------------------------

class CPU : public vk::AppSuite {
protected:
  static void SetUpTestSuite() {
    start({"-load", "-cpu", "-mem", "-page", "-int", "-wireless", "+swap"});
  }

  void make(const char *name, const std::string &stat) {
    std::istringstream in(stat);
    meter_.reset(new CPUMeter(app_, name, in));
    vk::placeMeter(*meter_);
  }
  // One sample of a line "cpu0 user nice system idle".
  void sample(const std::string &line) {
    std::istringstream in(line);
    meter_->getcputime(in);
  }
  void expectFields(float u, float n, float s, float f) {
    EXPECT_FLOAT_EQ(meter_->field(0), u);
    EXPECT_FLOAT_EQ(meter_->field(1), n);
    EXPECT_FLOAT_EQ(meter_->field(2), s);
    EXPECT_FLOAT_EQ(meter_->field(3), f);
    EXPECT_FLOAT_EQ(meter_->total(), u + n + s + f);
  }

  std::unique_ptr<CPUMeter> meter_;
};

TEST_F(CPU, IsNamedAfterItsLine) {
  make("cpu10", fixture("twelvecpu.stat"));
  EXPECT_STREQ(meter_->name(), "CPUMeter");
  EXPECT_STREQ(meter_->title(), "CPU10");
  EXPECT_STREQ(meter_->legend(), "USR/NICE/SYS/FREE");
  EXPECT_EQ(meter_->numfields(), 4);
  EXPECT_EQ(meter_->statLine(), 11);
  EXPECT_EQ(meter_->priority(), 1);
  EXPECT_EQ(meter_->usedformat(), USED_PERCENT);
  EXPECT_EQ(meter_->total(), 0) << "no sample at construction";
}

TEST_F(CPU, ReadsItsOwnLineOfTheFile) {
  make("cpu1", fixture("twocpu.stat"));
  std::istringstream in(fixture("twocpu.stat"));
  meter_->getcputime(in);
  expectFields(2352, 178, 292, 1850);
}

TEST_F(CPU, FirstSampleIsSinceBootThenDifferences) {
  make("cpu", "cpu 0 0 0 0\n");
  sample("cpu 100 20 80 800 7 7 7\n");
  expectFields(100, 20, 80, 800);
  EXPECT_FLOAT_EQ(meter_->usedvalue(), 20);
  sample("cpu 130 20 90 860 9 9 9\n");
  expectFields(30, 0, 10, 60);
  EXPECT_FLOAT_EQ(meter_->usedvalue(), 40);
}

TEST_F(CPU, StandingStillKeepsTheUsedValueAndTheOlderReading) {
  make("cpu", "cpu 0 0 0 0\n");
  sample("cpu 100 0 0 100\n");
  sample("cpu 150 0 0 150\n");
  sample("cpu 150 0 0 150\n");
  expectFields(0, 0, 0, 0);
  EXPECT_FLOAT_EQ(meter_->usedvalue(), 50);
  sample("cpu 160 0 0 240\n");
  expectFields(10, 0, 0, 90);
  EXPECT_FLOAT_EQ(meter_->usedvalue(), 10);
}

TEST_F(CPU, ACounterGoingBackwardsCountsZero) {
  make("cpu", "cpu 0 0 0 0\n");
  sample("cpu 100 50 50 800\n");
  sample("cpu 110 40 60 890\n");
  expectFields(10, 0, 10, 90);
  EXPECT_FLOAT_EQ(meter_->usedvalue(), 20.0f / 110 * 100);
}

TEST_F(CPU, AnUnreadableSampleKeepsTheLastSplit) {
  make("cpu", "cpu 0 0 0 0\n");
  sample("cpu 100 0 0 100\n");
  sample("cpu 150 0 0 150\n");
  for (const char *bad : {"", "cpu 170 x 0 170\n", "cpu 170 0\n", "intr\n"}) {
    sample(bad);
    expectFields(50, 0, 0, 50);
    EXPECT_FLOAT_EQ(meter_->usedvalue(), 50) << bad;
  }
  sample("cpu 160 0 0 190\n");
  expectFields(10, 0, 0, 40);
}

TEST_F(CPU, LargeCountersKeepSmallDifferences) {
  // A float holds only 24 bits: at 2^40 ticks its steps are 65536 wide.
  make("cpu", "cpu 0 0 0 0\n");
  sample("cpu 1099511627776 7 1099511627776 1099511627776\n");
  sample("cpu 1099511627786 7 1099511627781 1099511627861\n");
  expectFields(10, 0, 5, 85);
  EXPECT_FLOAT_EQ(meter_->usedvalue(), 15);
}

TEST_F(CPU, UnmatchedNameReadsTheFirstLine) {
  make("cpu7", fixture("twocpu.stat"));
  EXPECT_EQ(meter_->statLine(), -1);
  std::istringstream in(fixture("twocpu.stat"));
  meter_->getcputime(in);
  expectFields(4705, 356, 584, 3699);
}

} // namespace
