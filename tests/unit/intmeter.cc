// The interrupt meter: the kernel version, sizing the row from
// /proc/interrupts, reading one processor's column and lighting the lines
// that fired.

#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "meters/intmeter.h"
#include "source/kernel/interrupts.h"
#include "source/kernel/procsource.h"
#include "source/kernel/version.h"
#include "support/fakesource.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string fixture(const std::string &name) {
  return vk::readFile(std::string(VORKELL_FIXTURES) + "/int/" + name);
}

TEST(ReadLinuxVersion, CutsTheReleaseAtItsLastDot) {
  struct {
    std::string text;
    float version;
  } cases[] = {
      {fixture("version-2.4"), 2.4f},
      {fixture("version-2.6"), 2.6f}, // 2.6.9-1.667 becomes 2.6.9-1
      {fixture("version-2.0"), 2.0f},
      {fixture("version-6.1"), 6.1f},
      {"Linux version 5\n", 5.0f},
      {"", 0},
      {"Linux version\n", 0},
      {"Linux version abc.def\n", 0},
      {"Linux version 2.6." + std::string(300, '7') + "\n", 2.6f},
      {std::string(300, 'L') + " version 3.10.0\n", 3.1f},
  };
  for (const auto &c : cases)
    EXPECT_FLOAT_EQ(parseVersion(c.text).number, c.version) << c.text.substr(0, 40);
}

TEST(ReadHighestIrq, SizesTheRowFromTheNumberedLines) {
  struct {
    const char *name;
    std::string text;
    bool oldFormat;
    int highest;
  } cases[] = {
      {"2.4 uniprocessor", fixture("interrupts-up16"), false, 15},
      {"two processors", fixture("interrupts-smp"), false, 19},
      {"2.0 without header", fixture("interrupts-2.0"), true, 14},
      {"header read as a line", fixture("interrupts-up16"), true, -1},
      {"header skipped on 2.0", fixture("interrupts-2.0"), false, 14},
      {"odd lines", fixture("interrupts-odd"), false, 6},
      {"empty", "", false, -1},
      {"header only", "           CPU0\n", false, -1},
      {"header longer than 1024 characters",
       std::string(2000, ' ') + "CPU0\n  3:  1  x\n  9:  2  y\n", false, 9},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parseInterrupts(c.text, c.oldFormat, 1).highest, c.highest) << c.name;
}

// The IRQ of each row with the count of column cpu, "-" where it has none.
std::string counts(const std::string &text, bool oldFormat, int cpu) {
  InterruptReadings r = parseInterrupts(text, oldFormat, cpu + 1);
  std::ostringstream out;
  for (const InterruptReadings::Row &row : r.rows) {
    out << row.irq << ':';
    uint64_t count;
    if (r.count(row, cpu, count))
      out << count;
    else
      out << '-';
    out << ' ';
  }
  return out.str();
}

TEST(ReadIrqCounts, ReadsTheColumnOfItsProcessor) {
  EXPECT_EQ(counts(fixture("interrupts-smp"), false, 0),
            "0:12345678 1:100 8:1 9:0 14:56789 19:4000 ");
  EXPECT_EQ(counts(fixture("interrupts-smp"), false, 1),
            "0:0 1:200 8:0 9:0 14:98765 19:7000 ");
  // A processor beyond the listed ones has no count on any line.
  EXPECT_EQ(counts(fixture("interrupts-smp"), false, 2),
            "0:- 1:- 8:- 9:- 14:- 19:- ");
}

TEST(ReadIrqCounts, OldKernelsHaveNoHeaderLine) {
  EXPECT_EQ(counts(fixture("interrupts-2.0"), true, 0),
            "0:3423543 1:11021 2:0 4:213 8:1 10:40960 13:1 14:126411 ");
  // Read as a new kernel, the first IRQ line is lost as the header.
  EXPECT_EQ(counts(fixture("interrupts-2.0"), false, 0),
            "1:11021 2:0 4:213 8:1 10:40960 13:1 14:126411 ");
}

TEST(ReadIrqCounts, OddInputKeepsWhatCanBeRead) {
  // junk and an empty line give no count, a count beyond 64 bits is held at
  // the largest, an IRQ number beyond any real one is passed over, and a
  // line that does not begin with a number ends the reading.
  EXPECT_EQ(counts(fixture("interrupts-odd"), false, 0),
            "0:500 1:- 2:18446744073709551615 3:- 4:40 6:60 ");
  const struct {
    const char *name;
    std::string text;
    std::string lines;
  } cases[] = {
      {"empty", "", ""},
      {"header only", "   CPU0   CPU1\n", ""},
      {"cut after the number", "   CPU0\n  0:   5\n  7", "0:5 7:- "},
      {"cut after the colon", "   CPU0\n  0:   5\n  7:", "0:5 7:- "},
      {"cut inside the count", "   CPU0\n  0:   5\n  7:   12", "0:5 7:12 "},
      {"letters first", "   CPU0\nNMI: 4\n  0:  5\n", ""},
      {"long header", std::string(5000, 'C') + "\n 1: 2 x\n", "1:2 "},
      {"long line", "  CPU0\n 1: 2 " + std::string(5000, 'x') + "\n 2: 3 x\n",
       "1:2 2:3 "},
  };
  for (const auto &c : cases)
    EXPECT_EQ(counts(c.text, false, 0), c.lines) << c.name;
}

// ---- the meter on a real window ----------------------------------------

class Interrupts : public vk::AppSuite {
protected:
  static void SetUpTestSuite() {
    // The width the columns below are counted in.
    start({"-geometry", "184x158", "-load", "-cpu", "-mem", "-swap", "-page", "-wireless",
           "+int"});
  }

  std::unique_ptr<IntMeter> make(const std::string &version,
                                 const std::string &interrupts, int cpu = 0) {
    return makeFrom(fixture(version), fixture(interrupts), cpu);
  }
  // A meter made on these copies of /proc/version and /proc/interrupts.
  std::unique_ptr<IntMeter> makeFrom(const std::string &version,
                                     const std::string &interrupts, int cpu = 0) {
    source_.given.version = parseVersion(version);
    source_.given.interrupts =
        parseInterrupts(interrupts, !(source_.given.version->number > 2.0f), cpu + 1);
    std::unique_ptr<IntMeter> m(new IntMeter(app_, source_, cpu));
    vk::placeMeter(*m);
    return m;
  }

  static void sample(IntMeter &m, const std::string &text) {
    m.takeSample(parseInterrupts(text, m.oldFormat(), m.cpu() + 1));
  }

  vk::FakeSource source_;

  static std::string lit(const IntMeter &m) {
    std::string bits;
    for (int i = 0; i < m.numbits(); i++)
      bits += m.bit(i) ? '1' : '0';
    return bits;
  }

};

TEST_F(Interrupts, IsMadeFromItsResources) {
  auto m = make("version-2.4", "interrupts-up16");
  EXPECT_EQ(m->numbits(), 16);
  EXPECT_FALSE(m->oldFormat());
  EXPECT_EQ(m->cpu(), 0);
}

TEST_F(Interrupts, LinesThatFiredAreLit) {
  auto m = make("version-2.4", "interrupts-up16");
  // First sample: every line with a count is lit.
  sample(*m, fixture("interrupts-up16"));
  EXPECT_EQ(lit(*m), "1100010010001011");
  // Unchanged counts are dark.
  sample(*m, fixture("interrupts-up16"));
  EXPECT_EQ(lit(*m), "0000000000000000");
  std::string text = fixture("interrupts-up16");
  text.replace(text.find("88"), 2, "89");
  sample(*m, text);
  EXPECT_EQ(lit(*m), "0000010000000000");
}

TEST_F(Interrupts, RowGrowsForANewLineAndKeepsTheCounts) {
  auto m = make("version-2.4", "interrupts-up16");
  sample(*m, fixture("interrupts-up16"));
  sample(*m, fixture("interrupts-up24"));
  EXPECT_EQ(m->numbits(), 24);
  EXPECT_STREQ(m->legend(), "INTs (0-23)");
  // Only the timer and the new line changed.
  EXPECT_EQ(lit(*m), "100000000000000000000001");
  EXPECT_EQ(m->lastCount(14), 123456u);
  EXPECT_EQ(m->lastCount(23), 3u);
  // Lines that disappear keep their bits, dark from then on.
  sample(*m, fixture("interrupts-up16"));
  EXPECT_EQ(m->numbits(), 24);
  EXPECT_EQ(lit(*m), "100000000000000000000000");
}

TEST_F(Interrupts, OldKernelsReadTheFirstLineAsAnIrq) {
  auto m = make("version-2.0", "interrupts-2.0");
  EXPECT_TRUE(m->oldFormat());
  EXPECT_EQ(m->numbits(), 15);
  EXPECT_STREQ(m->legend(), "INTs (0-14)");
  sample(*m, fixture("interrupts-2.0"));
  EXPECT_EQ(m->count(0), 3423543u);
  EXPECT_EQ(lit(*m), "110010001010011");
}

TEST_F(Interrupts, EachProcessorReadsItsOwnColumn) {
  auto first = make("version-2.6", "interrupts-smp", 0);
  auto second = make("version-2.6", "interrupts-smp", 1);
  EXPECT_STREQ(first->title(), "INTS");
  EXPECT_STREQ(second->title(), "INTS");
  EXPECT_EQ(second->numbits(), 20);
  sample(*first, fixture("interrupts-smp"));
  sample(*second, fixture("interrupts-smp"));
  EXPECT_EQ(first->count(14), 56789u);
  EXPECT_EQ(second->count(14), 98765u);
  EXPECT_EQ(lit(*first), "11000000100000100001");
  EXPECT_EQ(lit(*second), "01000000000000100001");
}

// The row of all processors lights a line when any of them took it, and
// looks at the table again whenever any column changed.
TEST_F(Interrupts, TheRowOfAllProcessorsLightsALineAnyOfThemTook) {
  InterruptParser parser;
  std::string text = fixture("interrupts-smp");
  source_.given.version = parseVersion(fixture("version-2.6"));
  source_.given.interrupts.emplace();
  parser.parse(text, false, 2, *source_.given.interrupts);
  IntMeter all(app_, source_, IntMeter::ALL_PROCESSORS);
  IntMeter first(app_, source_, 0, "INT0");
  vk::placeMeter(all);
  vk::placeMeter(first);
  EXPECT_STREQ(all.title(), "INTS");
  EXPECT_STREQ(first.title(), "INT0");
  EXPECT_EQ(all.numbits(), 20);
  all.checkevent();
  first.checkevent();
  EXPECT_EQ(lit(all), "11000000100000100001");
  EXPECT_EQ(all.count(14), 56789u + 98765u);
  // Nothing changed: every cell dark.
  parser.parse(text, false, 2, *source_.given.interrupts);
  all.checkevent();
  first.checkevent();
  EXPECT_EQ(lit(all), "00000000000000000000");
  // IRQ 9 on the second processor only.
  text.replace(text.find("0          0   IO-APIC-level  acpi"), 34,
               "0          5   IO-APIC-level  acpi");
  parser.parse(text, false, 2, *source_.given.interrupts);
  all.checkevent();
  first.checkevent();
  EXPECT_EQ(lit(all), "00000000010000000000");
  EXPECT_EQ(lit(first), "00000000000000000000");
}

// The row of all processors takes the lines' totals once the source has
// them and the table's counts while it has not; going from one to the
// other lights nothing by itself (a table's sum beyond 32 bits is the
// total's 32 bits), and a change is seen at once on either.
TEST_F(Interrupts, TheRowOfAllProcessorsGoesBetweenTotalsAndTheTable) {
  const std::string table = "           CPU0       CPU1\n"
                            "  0:         10         20   IO-APIC-edge  timer\n"
                            "  1: 4294967295          3   IO-APIC-edge  i8042\n";
  source_.given.version = parseVersion(fixture("version-2.6"));
  source_.given.interrupts = parseInterrupts(table, false, 2);
  source_.given.interruptTotals.reset();
  IntMeter all(app_, source_, IntMeter::ALL_PROCESSORS);
  vk::placeMeter(all);
  all.checkevent();
  EXPECT_EQ(lit(all), "11");
  all.checkevent();
  EXPECT_EQ(lit(all), "00");

  InterruptTotals totals;
  totals.rows = {{0, 30}, {1, 2}}; // 4294967298 in the kernel's 32 bits
  totals.highest = 1;
  totals.serial = 1;
  source_.given.interruptTotals = totals;
  all.checkevent();
  EXPECT_EQ(lit(all), "00") << "the switch to the totals";
  source_.given.interruptTotals->rows[0].total = 31;
  source_.given.interruptTotals->serial = 2;
  all.checkevent();
  EXPECT_EQ(lit(all), "10");
  all.checkevent();
  EXPECT_EQ(lit(all), "00");

  source_.given.interruptTotals.reset();
  all.checkevent();
  EXPECT_EQ(lit(all), "00") << "the switch back to the table";
  source_.given.interrupts = parseInterrupts(
      "           CPU0       CPU1\n  0: 10 20\n  1: 4294967295 4\n", false, 2);
  all.checkevent();
  EXPECT_EQ(lit(all), "01");
}

TEST_F(Interrupts, NoNumberedLineGivesOneBit) {
  auto m = makeFrom("Linux version 6.1.0\n", "           CPU0\nNMI: 0\n");
  EXPECT_EQ(m->numbits(), 1);
  EXPECT_STREQ(m->legend(), "INTs (0-0)");
}

TEST_F(Interrupts, BadInputNeverLosesCounts) {
  auto m = make("version-2.4", "interrupts-up16");
  sample(*m, fixture("interrupts-up16"));
  const std::string bad[] = {
      "",
      "           CPU0\n",
      "           CPU0\n  0:    1234567\n  5:",
      "           CPU0\n  0:    1234567\n  1:  junk\n",
      "           CPU0\n 99999999999999999999:  4  huge\n  1:       4567  k\n",
      "           CPU0\n-1:  5\n",
  };
  for (const std::string &text : bad) {
    sample(*m, text);
    EXPECT_EQ(m->numbits(), 16) << text;
    EXPECT_EQ(m->count(5), 88u) << text;
    EXPECT_EQ(m->count(14), 123456u) << text;
    EXPECT_EQ(lit(*m), "0000000000000000") << text;
  }
}

TEST_F(Interrupts, GrownRowIsRedrawnWhole) {
  auto m = make("version-2.4", "interrupts-up16");
  m->docaptions(1);
  m->dolegends(1);
  m->draw();
  sample(*m, fixture("interrupts-up16")); // lights IRQ 14, at x_ + 99 to x_ + 104
  sample(*m, fixture("interrupts-up24"));
  XSync(app_->display(), False);
  Display *dpy = app_->display();
  Window w = app_->window();
  unsigned long on = app_->allocColor("red"), off = app_->allocColor("blue");
  // Those columns now belong to IRQs 21 and 22, which did not fire.
  EXPECT_EQ(vk::pixelAt(dpy, w, 66 + 100, 17 + 10), off);
  EXPECT_EQ(vk::pixelAt(dpy, w, 66 + 1, 17 + 10), on);   // the timer
  EXPECT_EQ(vk::pixelAt(dpy, w, 66 + 110, 17 + 10), on); // IRQ 23
}

TEST_F(Interrupts, CountsTheRealProcessors) {
  ProcSource machine;
  IntMeter m(app_, machine, 0);
  m.checkResources();
  EXPECT_GE(m.numbits(), 1);
  m.getirqs();
  m.updateBits();
}

} // namespace
