// The history graph: columns, scrolling, stacked fields, clamping and the
// column count resource.

#include "frame.h"

using namespace vk;

namespace {

const int X = 66, Y = 17;

TestFieldMeter *graphMeter(Vorkell *app) {
  TestStyle s;
  s.colors = {"red", "green"};
  s.graph = true;
  return new TestFieldMeter(app, 2, s);
}

struct GraphApp {
  TestFieldMeter *m = nullptr;
  TestApp t;
  explicit GraphApp(const std::vector<std::string> &options)
      : t(options, [this](Vorkell *app, MeterMaker &mm) {
          mm.push(m = graphMeter(app));
        }) {}
  void sample(float f0, float f1) {
    m->setValues({f0, f1}, 100);
    t->tick();
  }
};

} // namespace

TEST(Graph, TwoPixelColumnsScrollByTwoWhileTheWindowIsClear) {
  // 327 = 66 + 256 + 5: a bar 256 wide, 128 columns by default.
  GraphApp g({"-geometry", "327x42"});
  ASSERT_TRUE(g.t.waitExposed());
  ASSERT_EQ(g.m->width(), 256);
  ASSERT_EQ(g.m->numcols(), 128);
  const int row = Y + 10, end = X + 256;

  g.sample(100, 0); // the first graph draw: every other column is all free
  {
    Snapshot s(g.t);
    EXPECT_EQ(runs(s.row(row, X, end)), "g254 r3");
  }
  g.sample(0, 100);
  {
    Snapshot s(g.t);
    EXPECT_EQ(runs(s.row(row, X, end)), "g252 r2 g3");
  }
  // What scrolls is the window's picture, marker included.
  g.t.paint("yellow", X + 100, Y, 10, 21);
  g.sample(100, 0);
  Snapshot s(g.t);
  EXPECT_EQ(runs(s.row(row, X, end)), "g98 y10 g142 r2 g2 r3");
}

TEST(Graph, PartlyObscuredWindowGetsWholeRedrawsInsteadOfScrolling) {
  GraphApp g({"-geometry", "171x42"});
  ASSERT_TRUE(g.t.waitExposed());
  const int row = Y + 10;
  g.sample(50, 50);
  g.t.paint("yellow", X + 40, Y, 10, 21);
  g.sample(50, 50);
  {
    Snapshot s(g.t);
    EXPECT_EQ(s.count(X + 39, row, 10, 1, 'y'), 10); // scrolled by one
  }

  // Another client's window over the title corner.
  Display *other = openTestDisplay();
  Window cover = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 20,
                                     20, 0, 0, 0);
  XMapWindow(other, cover);
  XSync(other, False);
  ASSERT_TRUE(waitUntil([&] {
    g.t->checkevent();
    return g.t->partlyObscured();
  }));
  g.t.paint("yellow", X + 40, Y, 10, 21);
  g.sample(50, 50);
  {
    Snapshot s(g.t);
    EXPECT_EQ(s.count(X, row, 101, 1, 'y'), 0);
  }

  XUnmapWindow(other, cover);
  XSync(other, False);
  ASSERT_TRUE(waitUntil([&] {
    g.t->checkevent();
    return !g.t->partlyObscured();
  }));
  g.t.drain();
  g.sample(50, 50);
  g.t.paint("yellow", X + 40, Y, 10, 21);
  g.sample(50, 50);
  Snapshot s(g.t);
  EXPECT_EQ(s.count(X + 39, row, 10, 1, 'y'), 10);
  XDestroyWindow(other, cover);
  XCloseDisplay(other);
}

TEST(Graph, NarrowColumnsStackedFieldsAndClamping) {
  // A bar 100 wide, 20 high, 128 columns: the scroll step 0 becomes 1.
  GraphApp g({"-geometry", "171x42"});
  ASSERT_TRUE(g.t.waitExposed());
  const int end = X + 100;
  g.sample(100, 0);
  {
    Snapshot s(g.t);
    EXPECT_EQ(runs(s.row(Y + 10, X, end)), "g99 r2");
  }
  g.sample(0, 100);
  {
    Snapshot s(g.t);
    EXPECT_EQ(runs(s.row(Y + 10, X, end)), "g98 r1 g2");
  }
  // 30/70 of a 20-pixel column: the first field 6 rows at the bottom, the
  // last field up to the top; they share the row y + 14, which the last
  // field paints.
  g.sample(30, 70);
  {
    Snapshot s(g.t);
    EXPECT_EQ(runs(s.column(end, Y - 1, Y + 21)), "k1 g15 r6 k1");
  }
  g.sample(150, -20); // recorded as 1 and 0
  {
    Snapshot s(g.t);
    EXPECT_EQ(runs(s.column(end, Y - 1, Y + 21)), "k1 r21 k1");
  }
  g.sample(-20, 150);
  Snapshot s(g.t);
  EXPECT_EQ(runs(s.column(end, Y - 1, Y + 21)), "k1 g21 k1");
}

TEST(Graph, NonPositiveTotalRecordsNothing) {
  GraphApp g({"-geometry", "171x42"});
  ASSERT_TRUE(g.t.waitExposed());
  g.sample(100, 0);
  int newest = g.m->newestCol();
  g.m->setValues({0, 100}, -5);
  g.t->tick();
  g.m->setValues({0, 100}, 0);
  g.t->tick();
  EXPECT_EQ(g.m->newestCol(), newest);
  Snapshot s(g.t);
  EXPECT_EQ(runs(s.row(Y + 10, X, X + 100)), "g99 r2");
}

struct ColumnsCase {
  const char *text;
  int columns;
};

class GraphColumns : public testing::TestWithParam<ColumnsCase> {};

TEST_P(GraphColumns, ResourceSetsTheCountOnlyWhenPositive) {
  GraphApp g({"-xrm", std::string("*graphNumCols: ") + GetParam().text});
  EXPECT_EQ(g.m->numcols(), GetParam().columns);
}

INSTANTIATE_TEST_SUITE_P(Texts, GraphColumns,
                         testing::Values(ColumnsCase{"0", 100},
                                         ColumnsCase{"abc", 100},
                                         ColumnsCase{"-5", 100},
                                         ColumnsCase{"99999999999", 100},
                                         ColumnsCase{"64 columns", 64},
                                         ColumnsCase{"7", 7},
                                         // X coordinates end at 65535.
                                         ColumnsCase{"65536", 65536},
                                         ColumnsCase{"65537", 100},
                                         ColumnsCase{"2000000000", 100}));
