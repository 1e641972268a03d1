// Incremental repaints: after any change of values a bar painted field by
// field where it changed shows exactly the pixels of a whole redraw.  Each
// field's rectangle reaches one column into the next field's, so a field
// that is painted again must take every field after it along.

#include "frame.h"

using namespace vk;

namespace {

// 171x42 with labels, captions and used labels (font 6x10) gives one bar
// at x 66, y 17, 100 wide and 20 high.
const int X = 66, Y = 17, W = 100, H = 20;

// The first two fields' widths in pixels before and after; the third takes
// the rest of the bar.  Every case fits the bit-field meter's bar, 46 wide.
struct Change {
  int before[2], after[2];
};

const Change changes[] = {
    {{10, 10}, {11, 9}},  // the first grows into the second, the third stays
    {{10, 10}, {9, 11}},  // the first shrinks, the second grows over it
    {{20, 15}, {20, 20}}, // only later fields move
    {{15, 15}, {15, 10}}, // the middle shrinks, the last moves left
    {{15, 16}, {16, 15}},
    {{12, 12}, {11, 13}},
    {{0, 0}, {0, 25}},  // empty fields gain width
    {{25, 0}, {0, 0}},  // and lose it
    {{46, 0}, {45, 1}}, // at the right edge
    {{10, 10}, {10, 10}},
};

std::string describe(const Change &c) {
  return std::to_string(c.before[0]) + "/" + std::to_string(c.before[1]) +
         " -> " + std::to_string(c.after[0]) + "/" + std::to_string(c.after[1]);
}

// Three fields whose widths come out in whole pixels on a bar span pixels
// wide: the total is the span.
std::vector<float> fieldsOf(const int (&first)[2], int span) {
  return {(float)first[0], (float)first[1],
          (float)(span - first[0] - first[1])};
}

// The same as fractions of the whole, for a decaying bar's history.
std::vector<float> fractionsOf(const int (&first)[2], int span) {
  std::vector<float> f = fieldsOf(first, span);
  for (float &v : f)
    v /= span;
  return f;
}

// The rectangle's rows top to bottom, equal neighbours as one band:
// "11 rows r11 g9 b81".
std::vector<std::string> picture(TestApp &t, int x0, int x1, int y0, int y1) {
  Snapshot s(t);
  std::vector<std::string> bands;
  std::string last;
  int count = 0;
  for (int y = y0; y <= y1 + 1; y++) {
    std::string row = y <= y1 ? runs(s.row(y, x0, x1)) : "";
    if (row == last && y <= y1) {
      count++;
      continue;
    }
    if (count > 0)
      bands.push_back(std::to_string(count) + " rows " + last);
    last = row;
    count = 1;
  }
  return bands;
}

TestStyle rgb(bool decay) {
  TestStyle s;
  s.colors = {"red", "green", "blue"};
  s.decay = decay;
  return s;
}

} // namespace

TEST(Repaint, PlainBarAfterAnyChangeShowsWhatAWholeRedrawShows) {
  TestFieldMeter *m = nullptr;
  TestApp t({"-geometry", "171x42"}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(m = new TestFieldMeter(app, 3, rgb(false)));
  });
  ASSERT_TRUE(t.waitExposed());
  ASSERT_EQ(m->width(), W);
  for (const Change &c : changes) {
    SCOPED_TRACE(describe(c));
    m->setValues(fieldsOf(c.before, W), W);
    t->draw();
    m->setValues(fieldsOf(c.after, W), W);
    t->tick();
    std::vector<std::string> incremental = picture(t, X, X + W, Y, Y + H);
    t->draw();
    EXPECT_EQ(incremental, picture(t, X, X + W, Y, Y + H));
  }
  // 10/10/80 to 11/9/80: the second field's last column belongs to the
  // third, which did not move.
  m->setValues({10, 10, 80}, W);
  t->draw();
  m->setValues({11, 9, 80}, W);
  t->tick();
  Snapshot s(t);
  EXPECT_EQ(runs(s.row(Y + 10, X, X + W)), "r11 g9 b81");
}

// Both halves of a decaying bar: the upper half shows the sample, the lower
// the history, and either may move without the other.
TEST(Repaint, DecayingBarAfterAnyChangeShowsWhatAWholeRedrawShows) {
  TestFieldMeter *m = nullptr;
  TestApp t({"-geometry", "171x42"}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(m = new TestFieldMeter(app, 3, rgb(true)));
  });
  ASSERT_TRUE(t.waitExposed());
  ASSERT_EQ(m->width(), W);
  // A history equal to the sample stays where it is, so that the whole
  // redraw, which takes a sample of its own, shows the same history.
  const struct {
    const char *name;
    bool sampleMoves, historyMoves;
  } modes[] = {{"both halves move", true, true},
               {"the upper half moves", true, false},
               {"the lower half moves", false, true}};
  for (const auto &mode : modes)
    for (const Change &c : changes) {
      SCOPED_TRACE(std::string(mode.name) + ": " + describe(c));
      const int(&sample)[2] = mode.sampleMoves ? c.after : c.before;
      const int(&history)[2] = mode.historyMoves ? c.after : c.before;
      m->setValues(fieldsOf(c.before, W), W);
      m->setHistory(fractionsOf(c.before, W));
      t->draw();
      m->setValues(fieldsOf(sample, W), W);
      m->setHistory(fractionsOf(history, W));
      t->tick();
      std::vector<std::string> incremental = picture(t, X, X + W, Y, Y + H);
      m->setHistory(fractionsOf(history, W));
      t->draw();
      EXPECT_EQ(incremental, picture(t, X, X + W, Y, Y + H));
    }
}

TEST(Repaint, BitFieldBarAfterAnyChangeShowsWhatAWholeRedrawShows) {
  TestBitFieldMeter *m = nullptr;
  TestApp t({"-geometry", "171x42"}, [&](Vorkell *app, MeterMaker &mm) {
    TestStyle s = rgb(false);
    mm.push(m = new TestBitFieldMeter(app, 2, 3, s));
  });
  ASSERT_TRUE(t.waitExposed());
  ASSERT_EQ(m->width(), W);
  // The bar runs from 54 pixels right of the meter's left edge to its
  // right edge; its fields scale to 47 pixels.
  const int left = X + W / 2 + 4, span = W / 2 - 3;
  for (const Change &c : changes) {
    SCOPED_TRACE(describe(c));
    m->setValues(fieldsOf(c.before, span), span);
    t->draw();
    m->setValues(fieldsOf(c.after, span), span);
    t->tick();
    std::vector<std::string> incremental = picture(t, left, X + W, Y, Y + H);
    t->draw();
    EXPECT_EQ(incremental, picture(t, left, X + W, Y, Y + H));
  }
}
