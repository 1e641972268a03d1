// Choosing between a row per processor and the summed row: the words of
// the format keys, and what "auto" makes of the window and the screen.

#include <gtest/gtest.h>

#include "app/metertable.h"
#include "app/naturalsize.h"

#include <string>
#include <vector>

namespace {

TEST(ProcessorFormat, ReadsTheFourWordsInAnyCase) {
  struct Case {
    const char *value;
    bool known;
    ProcessorFormat format;
  };
  const Case cases[] = {
      {"single", true, ProcessorFormat::Single},
      {"all", true, ProcessorFormat::All},
      {"auto", true, ProcessorFormat::Auto},
      {"both", true, ProcessorFormat::Both},
      {"SINGLE", true, ProcessorFormat::Single},
      {"Both", true, ProcessorFormat::Both},
      // The default text's line, remark and all.
      {"auto   ! single, all, auto or both", true, ProcessorFormat::Auto},
      {"  all\t", true, ProcessorFormat::All},
      {"all!", true, ProcessorFormat::All},
      {"", true, ProcessorFormat::Auto},
      {"   ! nothing but a remark", true, ProcessorFormat::Auto},
      {"sinlge", false, ProcessorFormat::Auto},
      {"al", false, ProcessorFormat::Auto},
      {"alll", false, ProcessorFormat::Auto},
      {"single,", false, ProcessorFormat::Auto},
      {"per-processor", false, ProcessorFormat::Auto},
  };
  for (const Case &c : cases) {
    ProcessorFormat format = ProcessorFormat::Auto;
    EXPECT_EQ(readProcessorFormat(c.value, format), c.known) << "'" << c.value << "'";
    if (c.known) {
      EXPECT_EQ(format, c.format) << "'" << c.value << "'";
    }
  }
}

// The default meters in 6x10 with legends, margins and spacing of 5: load,
// memory, swap and paging, then CPU and interrupt rows.
RowMetrics defaultMetrics() {
  RowMetrics m;
  m.textHeight = 10;
  m.vMargin = 5;
  m.vSpacing = 5;
  m.minBar = defaultFontBar(1);
  return m;
}

TEST(ChooseRows, TheCPURowsChooseFirstAndTheInterruptRowsWithWhatIsLeft) {
  struct Case {
    int processors, screenHeight;
    bool cpuEach, intEach;
  };
  const Case cases[] = {
      {1, 768, true, true},
      {4, 768, true, true},
      {14, 768, true, true},    // 32 rows: 740 pixels
      {15, 768, true, false},   // 34 rows would be 786
      {28, 768, true, false},   // 33 rows: 763
      {29, 768, false, false},  // 34 rows again; summed, the interrupts too
      {64, 768, false, false},
      {15, 1024, true, true},
      {64, 2160, true, false},  // 69 rows fit a 4K screen, 132 do not
      {200, 2160, false, false},
  };
  for (const Case &c : cases) {
    std::vector<RowChoice> choices = {{1, c.processors}, {1, c.processors}};
    chooseRows(4, choices, defaultMetrics(), c.screenHeight);
    EXPECT_EQ(choices[0].perProcessor, c.cpuEach)
        << c.processors << " processors, " << c.screenHeight << " pixels";
    EXPECT_EQ(choices[1].perProcessor, c.intEach)
        << c.processors << " processors, " << c.screenHeight << " pixels";
  }
}

TEST(ChooseRows, EveryOtherRowCounts) {
  RowMetrics m = defaultMetrics();
  // 15 processors: a row each fits beside the summed interrupt row, but not
  // beside 15 more rows of another meter.
  std::vector<RowChoice> alone = {{1, 15}};
  chooseRows(5, alone, m, 768);
  EXPECT_TRUE(alone[0].perProcessor);
  std::vector<RowChoice> crowded = {{1, 15}};
  chooseRows(5 + 15, crowded, m, 768);
  EXPECT_FALSE(crowded[0].perProcessor);
  // Rows that alone overflow the screen leave every meter summed.
  std::vector<RowChoice> none = {{1, 1}, {1, 1}};
  chooseRows(100, none, m, 768);
  EXPECT_FALSE(none[0].perProcessor);
  EXPECT_FALSE(none[1].perProcessor);
  // A first choice per processor is counted so by the second.
  std::vector<RowChoice> second = {{1, 10}, {1, 10}};
  chooseRows(4, second, m, 500); // 15 rows fit, 24 do not
  EXPECT_TRUE(second[0].perProcessor);
  EXPECT_FALSE(second[1].perProcessor);
}

TEST(ChooseRows, BarsAsTallAsAtTheDefaultFont) {
  // A larger font's legend lines count, its larger bars do not: 23 rows of
  // 16-pixel text fit 768 pixels with bars of 5, not with its own of 8.
  RowMetrics big = defaultMetrics();
  big.textHeight = 16;
  std::vector<RowChoice> cpu = {{1, 19}};
  chooseRows(4, cpu, big, 768);
  EXPECT_TRUE(cpu[0].perProcessor);
  big.minBar = minimumBar(16);
  chooseRows(4, cpu, big, 768);
  EXPECT_FALSE(cpu[0].perProcessor);

  EXPECT_EQ(defaultFontBar(1), 5);
  EXPECT_EQ(defaultFontBar(2), 10); // 192 dots per inch
  EXPECT_EQ(defaultFontBar(0), 5);  // no scale known
}

} // namespace
