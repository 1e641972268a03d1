/*
 * Tests the path from the text of the kernel's processor statistics to the percentages a meter
 * shows. The first half gives text straight to parseProcessorLines and checks the resulting table:
 * which lines count, what their counters hold and how a line is found by name. The second half
 * puts such a table into a fake source, builds a CPUMeter on it and calls getcputime for each
 * sample. A meter subtracts its previous reading from the new one, so the order of samples within
 * a test is part of what is checked.
 */
#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "meters/cpumeter.h"
#include "source/kernel/procstat.h"
#include "support/fakesource.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include <memory>
#include <string>
#include <vector>

namespace {

std::string fixture(const std::string &name) {
  return vk::readFile(std::string(VORKELL_FIXTURES) + "/cpu/" + name);
}

// One line of 200006 bytes that ends in its own newline, so a case can append the next line
// directly. It must count as a single line however the text is scanned.
const std::string longIntr = "intr " + std::string(200000, '7') + "\n";

// ---- the kernel file on its own -----------------------------------------

TEST(CountCPUs, CountsOnlyWholePerProcessorLines) {
  // The garbage case passes its length of 11 because it starts with a NUL; built from the bare
  // literal, the string would end there and be empty. The summed "cpu" line is not part of the
  // count, so a text holding nothing else gives 0.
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
  for (const Case &c : cases)
    EXPECT_EQ(parseProcessorLines(c.text).processorNames.size(), (size_t)c.count) << c.what;
}

TEST(FindLine, MatchesTheWholeLineName) {
  struct Case {
    const char *what;
    std::string text;
    const char *name;
    // Counted from 0 over all lines of the text, not just the processor lines; -1 when no whole
    // line has the name.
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
      // lines passed over below the top still count
      {"after empty lines", "intr 1\n\n\n\ncpu0 1 2 3 4\n", "cpu0", 4},
      {"after lines of c words", "intr 1\nc\ncd\ncp\ncpx0 1\n ccpu9\ncpu9 1 2 3 4\n",
       "cpu9", 6},
      {"cpu inside a line is no line", "intr 1\nx cpu3 1 2 3 4\n", "cpu3", -1},
      {"after megabytes of short lines",
       "intr 1\n" + [] {
         std::string t;
         for (int i = 0; i < 100000; i++)
           t += "ab cd\n\n";
         return t;
       }() + "cpu2 1 2 3 4\n",
       "cpu2", 200001},
  };
  for (const Case &c : cases)
    EXPECT_EQ(parseProcessorLines(c.text).lineNumber(c.name), c.index) << c.what;
}

// One meter per processor line: an offline processor has none, so the
// names skip its number; with every processor online they are the names
// cpuStr gives, in its order.
TEST(ProcessorNames, NameEveryProcessorLineThatExists) {
  using Names = std::vector<std::string>;
  Names twelve;
  // Starts at 1 because number 0 is the summed line, which is not among the processor names.
  for (int i = 1; i <= 12; i++)
    twelve.push_back(CPUMeter::cpuStr(i));
  // Having a name and having counters are separate matters: "cpu12" alone is listed here, though a
  // line without four counters is not readable.
  struct Case {
    const char *what;
    std::string text;
    Names names;
  } cases[] = {
      {"two processors", fixture("twocpu.stat"), {"cpu0", "cpu1"}},
      {"twelve processors", fixture("twelvecpu.stat"), twelve},
      {"cpu1 and cpu3 offline", fixture("offline.stat"), {"cpu0", "cpu2", "cpu4", "cpu5"}},
      {"summed line only", fixture("summedonly.stat"), {}},
      {"only odd ones online", "cpu  1 2 3 4\ncpu1 1 2 3 4\ncpu3 1 2 3 4\n", {"cpu1", "cpu3"}},
      {"last line without newline", "cpu  1 2 3 4\ncpu0 1 2 3 4", {}},
      {"after a very long line", "cpu  1 2 3 4\n" + longIntr + "cpu7 1 2 3 4\n", {"cpu7"}},
      {"name without counters", "cpu12\n", {"cpu12"}},
      {"empty file", "", {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(parseProcessorLines(c.text).processorNames, c.names) << c.what;
}

// A current kernel prints ten counters, older ones fewer; those it does not
// print read 0, and a column that is no counter ends the line's counters.
TEST(ProcessorLinesTable, KeepsUpToTenCountersOfEachLine) {
  struct Case {
    const char *what;
    std::string line;
    // How many counters were taken before the line ended or a bad column stopped it. Fewer than
    // four makes it 0, as "cpu0 1 2 3" shows. In "1 2 3 4 5 x 7 8" it is 5, and the 7 and 8 after
    // the letter are not picked up.
    int columns;
    std::vector<double> counters;
  } cases[] = {
      {"ten columns", "cpu0 1 2 3 4 5 6 7 8 9 10", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"more than ten", "cpu0 1 2 3 4 5 6 7 8 9 10 11 12", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"four columns", "cpu0 1 2 3 4", 4, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0}},
      {"seven columns (2.6.0)", "cpu0 1 2 3 4 5 6 7", 7, {1, 2, 3, 4, 5, 6, 7, 0, 0, 0}},
      {"letters in the sixth", "cpu0 1 2 3 4 5 x 7 8", 5, {1, 2, 3, 4, 5, 0, 0, 0, 0, 0}},
      {"negative in the fifth", "cpu0 1 2 3 4 -5 6", 4, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0}},
      {"above 64 bits in the eighth", "cpu0 1 2 3 4 5 6 7 1e25 9", 7,
       {1, 2, 3, 4, 5, 6, 7, 0, 0, 0}},
      {"three columns", "cpu0 1 2 3", 0, {}},
  };
  for (const Case &c : cases) {
    // The line under test stands between a summed line and an intr line. The intr line gets no
    // entry, so the table has two and the tested one is at index 1.
    ProcessorReadings table = parseProcessorLines("cpu  9 9 9 9\n" + c.line + "\nintr 1\n");
    ASSERT_EQ(table.lines.size(), 2u) << c.what;
    const ProcessorTimes &line = table.lines[1];
    EXPECT_EQ(line.name, "cpu0") << c.what;
    EXPECT_EQ(line.columns, c.columns) << c.what;
    EXPECT_EQ(line.readable(), c.columns >= 4) << c.what;
    // Runs over the expected list, so the three-column case, whose list is empty, makes no claim
    // about its counters.
    for (size_t k = 0; k < c.counters.size(); k++)
      EXPECT_EQ(line.counters[k], c.counters[k]) << c.what << ", counter " << k;
  }
}

// Lines are found by name wherever they stand; a name the text lacks is
// found nowhere, and an index left from a longer table does no harm.
TEST(ProcessorLinesTable, FindsALineByName) {
  // The table holds cpu, cpu0, cpu4 and cpu9 at 0 to 3. The intr line takes no index, and cpu10 is
  // left out because its line is not whole.
  ProcessorReadings table =
      parseProcessorLines("cpu  1 1 1 1\ncpu0 2 2 2 2\ncpu4 3 3 3 3\nintr 7\n"
                          "cpu9 5 5 5 5\ncpu10 6 6 6 6");
  struct Case {
    const char *name;
    // Where the search may start, which find also writes back. A hit stores the index found, so
    // cpu4 gives 2 from 1, 99 or -1 alike; a miss leaves the value as it was. No line in the table
    // has a user counter of 0, which lets 0 stand for a miss.
    int hint;
    double user; // 0: not found
    int hintAfter;
  } cases[] = {
      {"cpu", 0, 1, 0},    {"cpu0", 1, 2, 1},  {"cpu4", 1, 3, 2},
      {"cpu4", 99, 3, 2},  {"cpu4", -1, 3, 2}, {"cpu2", 2, 0, 2},
      {"cpu9", 3, 5, 3},   {"cpu1", 0, 0, 0},
      {"cpu10", 0, 0, 0}, // the last line has no newline
  };
  for (const Case &c : cases) {
    int hint = c.hint;
    const ProcessorTimes *line = table.find(c.name, hint);
    if (c.user == 0) {
      EXPECT_EQ(line, nullptr) << c.name;
    } else {
      ASSERT_NE(line, nullptr) << c.name;
      EXPECT_EQ(line->counters[0], c.user) << c.name;
    }
    EXPECT_EQ(hint, c.hintAfter) << c.name << " from " << c.hint;
  }
  EXPECT_EQ(table.first.counters[0], 1);
}

TEST(CpuStr, NamesTheLineOfAMeterNumber) {
  EXPECT_STREQ(CPUMeter::cpuStr(0), "cpu");
  EXPECT_STREQ(CPUMeter::cpuStr(1), "cpu0");
  EXPECT_STREQ(CPUMeter::cpuStr(12), "cpu11");
  // The largest 32-bit int gives the longest name for a valid meter number, 13 characters and the
  // terminator.
  EXPECT_STREQ(CPUMeter::cpuStr(2147483647), "cpu2147483646");
}

TEST(ToUpper, ConvertsAndCutsAtItsBuffer) {
  EXPECT_STREQ(CPUMeter::toUpper("cpu10"), "CPU10");
  EXPECT_STREQ(CPUMeter::toUpper(""), "");
  // 6000 letters go in and 4095 come out, which with the terminator makes 4096 bytes.
  std::string longText(6000, 'a');
  EXPECT_EQ(std::string(CPUMeter::toUpper(longText.c_str())),
            std::string(4095, 'A'));
}

TEST(ReadCounters, TakesTheFirstFourNumbersOfItsLine) {
  ProcessorReadings two = parseProcessorLines(fixture("twocpu.stat"));
  ASSERT_EQ(two.lines.size(), 3u);
  const ProcessorTimes &cpu1 = two.lines[2];
  ASSERT_TRUE(cpu1.readable());
  EXPECT_EQ(cpu1.counters[0], 2352);
  EXPECT_EQ(cpu1.counters[1], 178);
  EXPECT_EQ(cpu1.counters[2], 292);
  EXPECT_EQ(cpu1.counters[3], 1850);
  ASSERT_TRUE(two.first.readable()) << "no line matched";
  EXPECT_EQ(two.first.counters[0], 4705);

  // 2^64 - 1, the top of the accepted range. A double cannot hold it exactly, and the expected
  // literal rounds to 2^64 as well, so the comparison shows the size of the value and not its last
  // digits.
  ProcessorReadings top = parseProcessorLines("cpu 18446744073709551615 0 1 2\n");
  ASSERT_TRUE(top.first.readable()) << "largest 64-bit counter";
  EXPECT_EQ(top.first.counters[0], 18446744073709551615.0);
}

// Counters are decimal digits as the kernel prints them; a sign, a
// fraction, an exponent or a letter stuck to the digits is no counter.
TEST(ReadCounters, OnlyTheKernelsFormOfNumberIsACounter) {
  // In "7 2 3 4x" the first three numbers are good, but the fourth is no counter. That leaves
  // three, one short of a readable line.
  struct Case {
    const char *line;
    double first; // 0: the line is not readable
  } cases[] = {
      {"cpu0 7 2 3 4\n", 7},
      {"cpu0\t007\t2 3 4\n", 7},
      {"  cpu0 7 2 3 4 5 6 7\n", 7},
      {"cpu0 9999999999999999999 2 3 4\n", 9999999999999999999.0},
      {"cpu0 18446744073709551615 2 3 4\n", 18446744073709551615.0},
      {"cpu0 1.5 2 3 4\n", 0},
      {"cpu0 +5 2 3 4\n", 0},
      {"cpu0 1e3 2 3 4\n", 0},
      {"cpu0 7 2 3 4x\n", 0},
  };
  for (const Case &c : cases) {
    const ProcessorTimes line = parseProcessorLines(c.line).first;
    EXPECT_EQ(line.readable(), c.first != 0) << c.line;
    if (c.first != 0) {
      EXPECT_EQ(line.counters[0], c.first) << c.line;
      EXPECT_EQ(line.counters[3], 4) << c.line;
    }
  }
}

// These texts have no summed line, so first is simply the first processor line, whatever its name.
// 18446744073709551616 is one above the largest 64-bit value. The NUL case gives its length of 14
// so that the bytes after the NUL are kept.
TEST(ReadCounters, BadLinesAreNotReadable) {
  struct Case {
    const char *what;
    std::string text;
  } cases[] = {
      {"empty file", ""},
      {"name only", "cpu0\n"},
      {"three numbers", "cpu0 1 2 3\n"},
      {"three numbers, next line not borrowed", "cpu0 1 2 3\ncpu1 5 6 7 8\n"},
      {"truncated mid-line", "cpu0 1 2 3"},
      {"letters", "cpu0 1 2 x 4\n"},
      {"negative", "cpu0 -1 2 3 4\n"},
      {"out of range", "cpu0 1e400 2 3 4\n"},
      {"above 64 bits", "cpu0 1e25 2 3 4\n"},
      {"above 64 bits in digits", "cpu0 18446744073709551616 2 3 4\n"},
      {"number longer than a line", "cpu0 " + std::string(10000, '9') + " 1 2 3\n"},
      {"nul bytes", std::string("cpu0 1\0 2 3 4\n", 14)},
  };
  for (const Case &c : cases)
    EXPECT_FALSE(parseProcessorLines(c.text).first.readable()) << c.what;
  // A short line spoils only itself: cpu1 behind it keeps its own four numbers.
  EXPECT_TRUE(parseProcessorLines("cpu0 1 2 3\ncpu1 5 6 7 8\n").lines[1].readable());
}

// ---- the meter on a real window -------------------------------------------

class CPU : public vk::AppSuite {
protected:
  // Runs once for the suite, so the tests share the started application. gtest builds a new
  // fixture object for each test, so source_ and meter_ start afresh.
  static void SetUpTestSuite() {
    start({"-load", "-cpu", "-mem", "-page", "-int", "-wireless", "+swap"});
  }

  // The table is filled before the meter is built because the constructor already looks up its
  // line; statLine() is right without a sample. Construction takes no reading, so the fields stay
  // 0 until sample() is called.
  void make(const char *name, const std::string &stat, bool allTimes = false) {
    source_.given.processors = parseProcessorLines(stat);
    meter_.reset(new CPUMeter(app_, source_, name, allTimes));
    vk::placeMeter(*meter_);
  }
  // One sample of a line "cpu0 user nice system idle".
  void sample(const std::string &line) {
    source_.given.processors = parseProcessorLines(line);
    meter_->getcputime();
  }
  // For meters with four fields only. The total is checked against the sum of the fields, so it
  // must follow the differences and not the raw counters.
  void expectFields(float u, float n, float s, float f) {
    EXPECT_FLOAT_EQ(meter_->field(0), u);
    EXPECT_FLOAT_EQ(meter_->field(1), n);
    EXPECT_FLOAT_EQ(meter_->field(2), s);
    EXPECT_FLOAT_EQ(meter_->field(3), f);
    EXPECT_FLOAT_EQ(meter_->total(), u + n + s + f);
  }

  // Declared before meter_ and so destroyed after it: the meter reads from this source at each
  // getcputime.
  vk::FakeSource source_;
  std::unique_ptr<CPUMeter> meter_;
};

TEST_F(CPU, IsNamedAfterItsLine) {
  make("cpu10", fixture("twelvecpu.stat"));
  EXPECT_EQ(meter_->numfields(), 4);
  // The summed line is 0 and cpu0 is 1, so cpu10 is at 11.
  EXPECT_EQ(meter_->statLine(), 11);
  EXPECT_EQ(meter_->usedformat(), USED_PERCENT);
  EXPECT_EQ(meter_->total(), 0) << "no sample at construction";
}

TEST_F(CPU, ReadsItsOwnLineOfTheFile) {
  make("cpu1", fixture("twocpu.stat"));
  sample(fixture("twocpu.stat"));
  expectFields(2352, 178, 292, 1850);
}

TEST_F(CPU, FirstSampleIsSinceBootThenDifferences) {
  make("cpu", "cpu 0 0 0 0\n");
  // Against zeros the counters themselves are the fields: 100 + 20 + 80 busy of 1000 is 20
  // percent. The next sample leaves 30, 0, 10 and 60, so 40 of 100. The columns after the fourth
  // play no part in a meter of four fields.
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
  // All differences are 0, which leaves no total to divide by, so the percentage stays at 50. The
  // next sample is measured from 150 and 150, giving 10 busy and 90 idle.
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
  // nice falls from 50 to 40 and counts 0 instead of -10. The total is then 10 + 0 + 10 + 90 =
  // 110, which is why the percentage is not an even 20.
  sample("cpu 110 40 60 890\n");
  expectFields(10, 0, 10, 90);
  EXPECT_FLOAT_EQ(meter_->usedvalue(), 20.0f / 110 * 100);
}

TEST_F(CPU, AnUnreadableSampleKeepsTheLastSplit) {
  make("cpu", "cpu 0 0 0 0\n");
  sample("cpu 100 0 0 100\n");
  sample("cpu 150 0 0 150\n");
  // No line, a letter in second place, too few numbers, and a different line. None may become the
  // new baseline: the good sample after them gives 160 - 150 = 10 and 190 - 150 = 40, while a
  // stored 170 would have made the user counter go backwards.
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
  // The counters moved by 10, 0, 5 and 85. Subtracting must come before any narrowing to float, or
  // these steps would vanish in the rounding.
  sample("cpu 1099511627786 7 1099511627781 1099511627861\n");
  expectFields(10, 0, 5, 85);
  EXPECT_FLOAT_EQ(meter_->usedvalue(), 15);
}

// The meter's line by name at every sample: cpu2 going offline neither
// moves cpu4's reading nor gives cpu2 another processor's; back online,
// cpu2 goes on from its last reading.
TEST_F(CPU, FollowsItsLineWhenProcessorsGoOfflineAndOnline) {
  const std::string all = fixture("offline.stat");
  std::unique_ptr<CPUMeter> cpu2, cpu4;
  source_.given.processors = parseProcessorLines(all);
  cpu2.reset(new CPUMeter(app_, source_, "cpu2"));
  cpu4.reset(new CPUMeter(app_, source_, "cpu4"));
  vk::placeMeter(*cpu2);
  vk::placeMeter(*cpu4);
  EXPECT_STREQ(cpu2->title(), "CPU2");
  EXPECT_EQ(cpu4->statLine(), 3);
  // Hides the fixture's sample(), which drives only meter_. Both meters here read the same table,
  // as they would in one round of updates.
  auto sample = [&](const std::string &text) {
    source_.given.processors = parseProcessorLines(text);
    cpu2->getcputime();
    cpu4->getcputime();
  };
  sample(all);
  EXPECT_FLOAT_EQ(cpu2->usedvalue(), 60);
  EXPECT_FLOAT_EQ(cpu4->usedvalue(), 40);

  // Without cpu2, cpu4 moves up from index 3 to 2 and cpu5 takes index 3. cpu4's idle counter goes
  // from 600 to 700, so field 3 is 100; cpu5's 800 would have made it 200.
  sample("cpu  2000 0 0 2000\ncpu0 800 0 0 200\n"
         "cpu4 400 0 0 700\ncpu5 300 0 0 800\nintr 1\n");
  EXPECT_FLOAT_EQ(cpu4->field(3), 100);
  EXPECT_FLOAT_EQ(cpu4->usedvalue(), 0) << "cpu4 read cpu5's line";
  EXPECT_FLOAT_EQ(cpu2->field(0), 600) << "an absent line changes nothing";
  EXPECT_FLOAT_EQ(cpu2->usedvalue(), 60);

  // cpu2's last reading was 600 user and 400 idle, from before it went away. 650 and 450 therefore
  // give 50 and 50, where a baseline reset to 0 would show 650 and 450.
  sample("cpu  2000 0 0 2000\ncpu0 800 0 0 200\ncpu2 650 0 0 450\n"
         "cpu4 400 0 0 700\ncpu5 300 0 0 800\nintr 1\n");
  EXPECT_FLOAT_EQ(cpu2->field(0), 50);
  EXPECT_FLOAT_EQ(cpu2->field(3), 50);
  EXPECT_FLOAT_EQ(cpu2->usedvalue(), 50);
  EXPECT_FLOAT_EQ(cpu4->usedvalue(), 0) << "standing still";
}

TEST_F(CPU, FindsItsLineByNameBeyondTheProcessorLines) {
  make("cpu0", "intr 5 6 7 8\ncpu0 1 2 3 4\n");
  EXPECT_EQ(meter_->statLine(), 1);
  sample("intr 5 6 7 8\ncpu0 10 20 30 40\n");
  expectFields(10, 20, 30, 40);
  sample("intr 5 6 7 8\nctxt 9\ncpu0 20 20 30 50\n");
  expectFields(10, 0, 0, 10);
}

// With cpuAllTimes: USR/NICE/SYS/INT/WAIT/STEAL/FREE from user, nice,
// system, irq + softirq, iowait, steal and idle; guest time is inside user
// and nice already.  Busy is everything but idle and iowait.
TEST_F(CPU, AllTimesShowsSevenFields) {
  make("cpu0", fixture("alltimes.stat"), true);
  EXPECT_STREQ(meter_->legend(), "USR/NICE/SYS/INT/WAIT/STEAL/FREE");
  ASSERT_EQ(meter_->numfields(), 7);
  // Each case is measured against the one before it, so they must stay in this order. In the
  // first, 400 + 200 + 200 + 200 + 200 is busy, 1200 of 1980. The line of four reads its lacking
  // columns as 0, which counts as going backwards and shows 0. When the columns return they are
  // measured from that 0, so INT is 105 + 110 = 215, WAIT 270 and STEAL 210, and 425 of 695 is
  // busy.
  struct Case {
    const char *what;
    std::string line;
    std::vector<float> fields;
    float used;
  } cases[] = {
      {"ten columns, since boot", "cpu0 400 200 200 580 200 100 100 200 100 0\n",
       {400, 200, 200, 200, 200, 200, 580}, 1200.0f / 1980 * 100},
      {"guest time moves no field of its own", "cpu0 500 210 200 580 200 100 100 200 190 10\n",
       {100, 10, 0, 0, 0, 0, 0}, 100},
      {"iowait is not busy", "cpu0 500 210 200 620 260 100 100 200 190 10\n",
       {0, 0, 0, 0, 60, 0, 40}, 0},
      {"a line of four: no INT, WAIT, STEAL", "cpu0 530 210 210 680\n",
       {30, 0, 10, 0, 0, 0, 60}, 40},
      {"the columns back", "cpu0 530 210 210 680 270 105 110 210 190 10\n",
       {0, 0, 0, 215, 270, 210, 0}, 425.0f / 695 * 100},
      {"a counter going back counts 0", "cpu0 540 210 210 690 260 105 110 220 190 10\n",
       {10, 0, 0, 0, 0, 10, 10}, 20.0f / 30 * 100},
  };
  for (const Case &c : cases) {
    sample(c.line);
    float total = 0;
    for (int i = 0; i < 7; i++) {
      EXPECT_FLOAT_EQ(meter_->field(i), c.fields[i]) << c.what << ", field " << i;
      total += c.fields[i];
    }
    EXPECT_FLOAT_EQ(meter_->total(), total) << c.what;
    EXPECT_FLOAT_EQ(meter_->usedvalue(), c.used) << c.what;
  }
}

TEST_F(CPU, UnmatchedNameReadsTheFirstLine) {
  // A name with no line when the meter is built makes it read the first line of the table, here
  // the summed one. This differs from a line that was found and later goes missing, where the
  // meter keeps its last values.
  make("cpu7", fixture("twocpu.stat"));
  EXPECT_EQ(meter_->statLine(), -1);
  sample(fixture("twocpu.stat"));
  expectFields(4705, 356, 584, 3699);
}

} // namespace
