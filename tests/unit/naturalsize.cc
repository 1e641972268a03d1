// The natural height of a column of rows, from text metrics and spacing
// alone, and what counts as fontconfig finding a face.

#include <gtest/gtest.h>

#include "app/naturalsize.h"
#include "x11/textfont.h"

namespace {

RowMetrics metrics(int textHeight, bool labels = true, bool captions = true,
                   int margin = 5, int spacing = 5) {
  RowMetrics m;
  m.textHeight = textHeight;
  m.labels = labels;
  m.captions = captions;
  m.vMargin = margin;
  m.vSpacing = spacing;
  return m;
}

// The rows the layout gives a window of that height, as it divides it.
int rowHeight(int height, int rows, const RowMetrics &m) {
  return (height - (m.vSpacing + 1) * (rows - 1) - rows * legendLine(m) - 2 * m.vMargin) / rows;
}

TEST(NaturalHeight, EveryRowGetsItsLegendLineAndAReadableBar) {
  struct Case {
    const char *what;
    int rows;
    RowMetrics m;
    int height;
  };
  const Case cases[] = {
      // 2 x 10 x 4 + 10 = 90 would leave bars of 3 pixels.
      {"4 rows of 6x10 with legends", 4, metrics(10), 10 + 4 * (12 + 5) + 3 * 6},
      {"34 rows: 15 processors", 34, metrics(10), 10 + 34 * 17 + 33 * 6},
      // The plain count already gives bars of 5.
      {"legends off", 4, metrics(10, true, false), 4 * 10 + 10},
      {"labels off: 15 pixels a row", 10, metrics(10, false, true), 150},
      {"no margins", 3, metrics(10, true, true, 0, 0), 2 * 10 * 3 + 10},
      // Tall text: two lines a row give more than the bars need.
      {"a 24-pixel face", 4, metrics(24), 2 * 24 * 4 + 10},
      {"no rows counts as one", 0, metrics(10), 2 * 10 + 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int h = naturalHeight(c.rows, c.m);
    EXPECT_EQ(h, c.height);
    if (c.rows > 0) {
      EXPECT_GE(rowHeight(h, c.rows, c.m), 4);
    }
  }
  EXPECT_EQ(naturalHeight(100000, metrics(10)), 32767);
}

TEST(NaturalHeight, AskedForABarHeightGivesRowsOfThatHeight) {
  RowMetrics m = metrics(10);
  m.minBar = 9;
  EXPECT_EQ(rowHeight(naturalHeight(20, m), 20, m), 9);
}

TEST(NaturalHeight, FitsOnAScreenWithTheBorder) {
  RowMetrics m = metrics(10);
  int h = naturalHeight(34, m); // 796
  EXPECT_TRUE(rowsFit(34, m, h + 2));
  EXPECT_FALSE(rowsFit(34, m, h + 1));
  EXPECT_FALSE(rowsFit(132, m, 2160)); // 64 processors on a 4K screen
  EXPECT_EQ(heightOnScreen(h, 768), 766);
  EXPECT_EQ(heightOnScreen(h, 1080), h);
}

TEST(FaceMatch, TheFamilyNamedOrAGenericOne) {
  struct Case {
    std::vector<std::string> requested, matched;
    bool found;
  };
  const Case cases[] = {
      {{"DejaVu Sans Mono"}, {"DejaVu Sans Mono"}, true},
      {{"dejavu sans mono"}, {"DejaVu Sans Mono"}, true},
      {{"Nosuch"}, {"DejaVu Sans"}, false},
      {{"Nosuch", "DejaVu Sans"}, {"DejaVu Sans"}, true},
      {{"Nosuch", "Monospace"}, {"DejaVu Sans Mono"}, true},
      {{"Sans-Serif"}, {"Liberation Sans"}, true},
      {{"Bitstream Vera"}, {"Nimbus", "Bitstream Vera"}, true}, // a second family name
      {{"DejaVu"}, {"DejaVu Sans"}, false}, // a part of a name is not the name
  };
  for (const Case &c : cases)
    EXPECT_EQ(faceMatchesRequest(c.requested, c.matched), c.found) << c.requested[0];
}

} // namespace
