#include <gtest/gtest.h>

#include "source/kernel/interrupts.h"

#include <string>
#include <vector>

namespace {

// Copies of /proc/interrupts as one table may see them tick after tick:
// counts that change in place, widen, lines that come and go, a last line
// without its newline, a line whose number runs into the next line.
const char *const HEAD = "           CPU0       CPU1       CPU2\n";
const std::vector<std::string> COPIES = {
    "  0:         10         20         30   IO-APIC   2-edge   timer\n"
    "  1:          3          4          5   IO-APIC   1-edge   i8042\n"
    "NMI:          0          0          0   Non-maskable interrupts\n",
    "  0:         10         20         30   IO-APIC   2-edge   timer\n"
    "  1:          3          9          5   IO-APIC   1-edge   i8042\n"
    "NMI:          0          0          0   Non-maskable interrupts\n",
    "  0: 10000000000         20         30   IO-APIC   2-edge   timer\n"
    "  1:          3          9          5   IO-APIC   1-edge   i8042\n",
    "  0:         10         20         30   IO-APIC   2-edge   timer\n"
    "  1:          3          4          5   IO-APIC   1-edge   i8042\n"
    "  5:          7          8          9   eth0\n",
    "  0:         10         20         30   IO-APIC   2-edge   timer\n",
    "  0:         10         20         30   IO-APIC   2-edge   timer\n"
    "  1:          3          4",
    "  0:         10         20         30   IO-APIC   2-edge   timer\n"
    "  1:          3          4          5   IO-APIC   1-edge   i8042\n",
    "  0:         10         20\n  2:          1\n",
    "  0:         10         20\n  2:          1          1          1\n",
    "  5\n  6:          1          2\n  7:          3          4\n",
    "  5\n  6:          1          9\n  7:          3          4\n",
    "  5\n",
    "  5\n  6:          1          2\n",
    "  99999999:          1          2\n  1:          3          4\n",
    "  9:          3          4          5\n",
    "",
};

// A parser with the reading it fills, as the source keeps them.
struct IrqTable {
  InterruptParser parser;
  InterruptReadings readings;
  void parse(const std::string &text, bool oldFormat, int columns) {
    parser.parse(text, oldFormat, columns, readings);
  }
  unsigned long columnSerial(int column) const { return readings.columnSerial(column); }
};

struct Picture {
  std::vector<int> irqs, widths;
  std::vector<std::vector<unsigned long long>> counts;
  bool operator==(const Picture &o) const {
    return irqs == o.irqs && widths == o.widths && counts == o.counts;
  }
};

Picture pictureOf(const IrqTable &t, int columns) {
  Picture p;
  for (const InterruptReadings::Row &row : t.readings.rows) {
    p.irqs.push_back(row.irq);
    p.widths.push_back(row.columns);
    std::vector<unsigned long long> line;
    for (int c = 0; c < columns; c++) {
      uint64_t v = 0;
      line.push_back(t.readings.count(row, c, v) ? v : ~0ull);
    }
    p.counts.push_back(line);
  }
  return p;
}

// Whether column c reads the same in both: same rows, same counts there.
bool sameColumn(const Picture &a, const Picture &b, int c) {
  if (a.irqs != b.irqs || a.widths != b.widths)
    return false;
  for (size_t r = 0; r < a.counts.size(); r++)
    if (a.counts[r][(size_t)c] != b.counts[r][(size_t)c])
      return false;
  return true;
}

// A table that parsed one copy and then another holds what a fresh table
// holds for the second, and a column whose reading changed has a new number.
TEST(IrqTable, ASecondCopyReadsAsAFreshOneAndMarksWhatChanged) {
  for (bool oldFormat : {false, true}) {
    for (int columns : {1, 2, 3}) {
      for (const std::string &a : COPIES) {
        for (const std::string &b : COPIES) {
          std::string ta = (oldFormat ? "" : HEAD) + a;
          std::string tb = (oldFormat ? "" : HEAD) + b;
          IrqTable fa, fb, t;
          fa.parse(ta, oldFormat, columns);
          fb.parse(tb, oldFormat, columns);
          t.parse(ta, oldFormat, columns);
          std::vector<unsigned long> before;
          for (int c = 0; c < columns; c++)
            before.push_back(t.columnSerial(c));
          t.parse(tb, oldFormat, columns);
          std::string what = "from [" + a + "] to [" + b + "], " +
                             std::to_string(columns) + " columns" +
                             (oldFormat ? ", old format" : "");
          ASSERT_TRUE(pictureOf(t, columns) == pictureOf(fb, columns)) << what;
          for (int c = 0; c < columns; c++) {
            if (!sameColumn(pictureOf(fa, columns), pictureOf(fb, columns), c)) {
              EXPECT_NE(t.columnSerial(c), before[(size_t)c]) << what << ", column " << c;
            }
            if (a == b) {
              EXPECT_EQ(t.columnSerial(c), before[(size_t)c]) << what << ", column " << c;
            }
          }
        }
      }
    }
  }
}

// Numbers never repeat across tables, so a reading taken from one table is
// never mistaken for one of another.
TEST(IrqTable, ColumnNumbersDifferBetweenTables) {
  std::string text = std::string(HEAD) + COPIES[0];
  IrqTable a, b;
  a.parse(text, false, 3);
  b.parse(text, false, 3);
  for (int c = 0; c < 3; c++)
    EXPECT_NE(a.columnSerial(c), b.columnSerial(c));
  // A column past the table's width is never taken to stand still.
  unsigned long past = a.columnSerial(5);
  a.parse(text, false, 3);
  EXPECT_NE(a.columnSerial(5), past);
}

} // namespace
