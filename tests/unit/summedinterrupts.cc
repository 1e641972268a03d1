// The row of all processors from the intr line of /proc/stat: the line
// found and read, the table's list of IRQs, when the table is read again,
// and which trees the line is trusted on.

#include <gtest/gtest.h>

#include "source/kernel/interrupts.h"
#include "source/kernel/summedinterrupts.h"

#include <string>
#include <vector>

namespace {

const char *const kTable = "           CPU0       CPU1\n"
                           "  0:         20          5   IO-APIC   2-edge      timer\n"
                           "  1:          9          3   IO-APIC   1-edge      i8042\n"
                           "  8:          0          1   IO-APIC   8-edge      rtc0\n"
                           "NMI:          0          0   Non-maskable interrupts\n";

// A stat whose intr line holds counts after its grand total.
std::string stat(const std::string &counts) {
  return "cpu  1 2 3 4\ncpu0 1 2 3 4\ncpu1 0 0 0 0\nintr 999 " + counts + "\nctxt 5\n";
}

TEST(IntrLine, IsFoundAndReadAfterItsTotal) {
  struct Case {
    const char *what;
    std::string text;
    bool found;
    std::vector<uint64_t> counts;
  } cases[] = {
      {"after the processor lines", stat("25 12 0 0"), true, {25, 12, 0, 0}},
      {"the first line", "intr 7 1 2\ncpu  1 2 3 4\n", true, {1, 2}},
      {"without its newline", "cpu  1 2 3 4\nintr 7 1 2", true, {1, 2}},
      {"only the total", "intr 7\n", true, {}},
      {"no line", "cpu  1 2 3 4\nctxt 5\n", false, {}},
      {"intr inside another line is none", "cpu  1 2 intr 3 4\n", false, {}},
      {"a word ends the counts", "intr 7 1 x 2\n", true, {1}},
      {"a longer name is another line", "intrs 7 1 2\n", false, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    size_t hint = 0;
    std::vector<uint64_t> counts;
    EXPECT_EQ(parseIntrCounts(c.text, hint, counts), c.found);
    EXPECT_EQ(counts, c.counts);
  }
}

// The place of the line last time is tried first, and a text where it moved
// is searched again.
TEST(IntrLine, AHintThatNoLongerFitsIsSearchedAgain) {
  size_t hint = 0;
  std::vector<uint64_t> counts;
  ASSERT_TRUE(parseIntrCounts(stat("1 2"), hint, counts));
  EXPECT_GT(hint, 0u);
  ASSERT_TRUE(parseIntrCounts("cpu  1 2 3 4\nintr 3 4 5\n", hint, counts));
  EXPECT_EQ(counts, (std::vector<uint64_t>{4, 5}));
}

TEST(InterruptLines, AreListedAsTheParserTakesThem) {
  std::vector<int> irqs;
  listInterruptLines(kTable, false, irqs);
  EXPECT_EQ(irqs, (std::vector<int>{0, 1, 8}));
  InterruptReadings parsed = parseInterrupts(kTable, false, 2);
  ASSERT_EQ(parsed.rows.size(), 3u);
  // An IRQ number too large is no line; the old format has no header.
  listInterruptLines("  3: 1\n99999999999: 2\n  4: 5\nNMI: 0\n", true, irqs);
  EXPECT_EQ(irqs, (std::vector<int>{3, 4}));
  listInterruptLines("", false, irqs);
  EXPECT_TRUE(irqs.empty());
}

// The totals are trusted only where they are the sums of the table's
// columns, the kernel's 32 bits of them.
TEST(SummedInterrupts, TrustsOnlyALineThatAgreesWithTheTable) {
  InterruptReadings table = parseInterrupts(kTable, false, 2);
  struct Case {
    const char *what;
    std::string counts;
    bool trusted;
  } cases[] = {
      {"the sums", "25 12 0 0 0 0 0 0 1", true},
      {"one line off", "25 12 0 0 0 0 0 0 2", false},
      {"too short for IRQ 8", "25 12 0", false},
      {"zeros, as a tree written by hand", "0 0 0 0 0 0 0 0 0", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SummedInterrupts s;
    ASSERT_TRUE(s.takeStat(stat(c.counts)));
    EXPECT_TRUE(s.wantsTable(0));
    s.check(table, 0);
    EXPECT_TRUE(s.known());
    EXPECT_EQ(s.trusted(), c.trusted);
  }
  // Read again after the table, the line may have moved on past the sums,
  // across a wrap too; a sum outside the two counts is not trusted.
  struct Between {
    const char *what, *before, *after;
    bool trusted;
  } between[] = {
      {"moved on", "24 11 0 0 0 0 0 0 1", "27 12 0 0 0 0 0 0 1", true},
      {"not yet as far", "20 12 0 0 0 0 0 0 1", "24 12 0 0 0 0 0 0 1", false},
      {"past it before", "26 12 0 0 0 0 0 0 1", "27 12 0 0 0 0 0 0 1", false},
      {"no line after", "25 12 0 0 0 0 0 0 1", "", true},
  };
  for (const Between &c : between) {
    SCOPED_TRACE(c.what);
    SummedInterrupts s;
    ASSERT_TRUE(s.takeStat(stat(c.before)));
    s.takeStatAfter(*c.after ? stat(c.after) : std::string("cpu  1 2 3 4\n"));
    s.check(table, 0);
    EXPECT_EQ(s.trusted(), c.trusted);
  }
  {
    SummedInterrupts s;
    ASSERT_TRUE(s.takeStat(stat("4294967294")));
    s.takeStatAfter(stat("5"));
    std::string table32 = "           CPU0       CPU1\n  0: 4294967295 2\n"; // 1 in 32 bits
    s.check(parseInterrupts(table32, false, 2), 0);
    EXPECT_TRUE(s.trusted());
  }
  // A line that did not agree is checked again a second later, and taken
  // once it does; a kernel without the line is never asked again.
  {
    SummedInterrupts s;
    ASSERT_TRUE(s.takeStat(stat("25 12 0 0 0 0 0 0 2")));
    EXPECT_TRUE(s.checkDue(0));
    s.check(table, 0);
    EXPECT_FALSE(s.trusted());
    EXPECT_FALSE(s.checkDue(999999));
    EXPECT_TRUE(s.checkDue(1000000));
    ASSERT_TRUE(s.takeStat(stat("25 12 0 0 0 0 0 0 1")));
    s.check(table, 1000000);
    EXPECT_TRUE(s.trusted());
    EXPECT_FALSE(s.checkDue(5000000));
    SummedInterrupts none;
    none.refuse();
    EXPECT_FALSE(none.checkDue(5000000));
  }
  uint64_t big = 4294967295u; // two counts whose sum wraps in 32 bits
  std::string wrapped = "           CPU0       CPU1\n  0: " + std::to_string(big) + " 3\n";
  SummedInterrupts s;
  ASSERT_TRUE(s.takeStat(stat("2")));
  s.check(parseInterrupts(wrapped, false, 2), 0);
  EXPECT_TRUE(s.trusted());
}

TEST(SummedInterrupts, HandsOutTheListedLinesTotalsWithANumberThatMovesWithThem) {
  SummedInterrupts s;
  ASSERT_TRUE(s.takeStat(stat("25 12 0 0 0 0 0 0 1 7")));
  s.check(parseInterrupts(kTable, false, 2), 0);
  ASSERT_TRUE(s.trusted());
  InterruptTotals out;
  s.fill(out);
  ASSERT_EQ(out.rows.size(), 3u);
  EXPECT_EQ(out.rows[0].irq, 0);
  EXPECT_EQ(out.rows[0].total, 25u);
  EXPECT_EQ(out.rows[2].irq, 8);
  EXPECT_EQ(out.rows[2].total, 1u);
  EXPECT_EQ(out.highest, 8);
  unsigned long first = out.serial;
  EXPECT_NE(first, 0u);

  // Nothing moved: the same number.  IRQ 1 moved: a new one.
  ASSERT_TRUE(s.takeStat(stat("25 12 0 0 0 0 0 0 1 7")));
  s.fill(out);
  EXPECT_EQ(out.serial, first);
  ASSERT_TRUE(s.takeStat(stat("25 13 0 0 0 0 0 0 1 7")));
  s.fill(out);
  EXPECT_NE(out.serial, first);
  EXPECT_EQ(out.rows[1].total, 13u);
}

// The table is read again a second after the last time, and at once when a
// line it did not list counts; a line still not listed then (a chained one)
// waits for the next second.
TEST(SummedInterrupts, ReadsTheTableAgainWhenItMayHaveChanged) {
  SummedInterrupts s;
  ASSERT_TRUE(s.takeStat(stat("25 12 0 0 0 0 0 0 1 7")));
  s.check(parseInterrupts(kTable, false, 2), 1000);
  ASSERT_TRUE(s.trusted());
  ASSERT_TRUE(s.takeStat(stat("30 12 0 0 0 0 0 0 1 7")));
  EXPECT_FALSE(s.wantsTable(1000 + 999999)) << "a listed line moved";
  EXPECT_TRUE(s.wantsTable(1000 + 1000000)) << "a second on";
  EXPECT_TRUE(s.wantsTable(999)) << "a clock that went back";

  ASSERT_TRUE(s.takeStat(stat("30 12 0 0 0 0 0 0 1 9")));
  EXPECT_TRUE(s.wantsTable(2000)) << "IRQ 9 is not listed and counted";
  s.relist(kTable, false, 2000);
  EXPECT_FALSE(s.wantsTable(2000));
  ASSERT_TRUE(s.takeStat(stat("30 12 0 0 0 0 0 0 1 11")));
  EXPECT_FALSE(s.wantsTable(3000)) << "IRQ 9 was looked for and is not there";

  // Now the table lists it.
  std::string withNine = kTable;
  withNine.insert(withNine.find("NMI"), "  9:          4          7   IO-APIC   9-fasteoi acpi\n");
  s.relist(withNine, false, 1003000);
  ASSERT_TRUE(s.takeStat(stat("30 12 0 0 0 0 0 0 1 11")));
  InterruptTotals out;
  s.fill(out);
  ASSERT_EQ(out.rows.size(), 4u);
  EXPECT_EQ(out.rows[3].irq, 9);
  EXPECT_EQ(out.rows[3].total, 11u);
  EXPECT_EQ(out.highest, 9);
}

} // namespace
