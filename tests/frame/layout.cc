// The column of rows: title column, legend lines, row heights, and the
// window's initial size from the number of meters.

#include "frame.h"

using namespace vk;

namespace {

std::vector<TestFieldMeter *> meters;

std::function<void(Vorkell *, MeterMaker &)> redMeters(int n) {
  meters.clear();
  return [n](Vorkell *app, MeterMaker &mm) {
    TestStyle s;
    s.colors = {"red"};
    for (int i = 0; i < n; i++) {
      meters.push_back(new TestFieldMeter(app, 1, s));
      mm.push(meters.back());
    }
  };
}

void fillAll(TestApp &t) {
  for (TestFieldMeter *m : meters)
    m->setValues({1}, 1);
  t->tick();
}

} // namespace

TEST(Layout, SixMetersInTheDefaultWindow) {
  TestApp t({"-geometry", "184x158"}, redMeters(6));
  ASSERT_TRUE(t.waitExposed());
  EXPECT_EQ(t->winWidth(), 184);
  EXPECT_EQ(t->winHeight(), 158);
  EXPECT_EQ(t->xOffset(), 66);
  EXPECT_EQ(t->yOffset(), 12);
  fillAll(t);
  Snapshot s(t);
  const int ys[] = {17, 42, 67, 92, 117, 142};
  for (int i = 0; i < 6; i++) {
    TestFieldMeter *m = meters[i];
    EXPECT_EQ(m->x(), 66);
    EXPECT_EQ(m->y(), ys[i]) << i;
    EXPECT_EQ(m->height(), 7);
    EXPECT_EQ(m->width(), 112); // 113 made even
    // Outline, 8 rows of bar, outline.
    EXPECT_EQ(runs(s.column(116, ys[i] - 1, ys[i] + 8)), "k1 r8 k1") << i;
    EXPECT_EQ(runs(s.row(ys[i] + 3, 65, 179)), "k1 r113 k1") << i;
  }
}

TEST(Layout, OneMeterFillsTheWindowBetweenTheMargins) {
  TestApp t({"-geometry", "184x158"}, redMeters(1));
  ASSERT_TRUE(t.waitExposed());
  EXPECT_EQ(meters[0]->y(), 17);
  EXPECT_EQ(meters[0]->height(), 158 - 12 - 10);
  fillAll(t);
  Snapshot s(t);
  EXPECT_EQ(runs(s.column(100, 16, 154)), "k1 r137 k1");
}

// A window too short for the rows at their least bar height: the legend
// lines go first, then the bars shrink to a pixel, then the spacing and
// the margins; every row stays inside, below the one above (the two
// frames sharing a line at the least), and the first
// title (its baseline on the bar's bottom edge, 8 pixels of 6x10 above it)
// starts inside too.  One window per process: a case each.
struct ShortCase {
  const char *geometry;
  int meters;
  bool legends;
  int height; // of every bar
};

class ShortWindow : public testing::TestWithParam<ShortCase> {};

TEST_P(ShortWindow, KeepsEveryRowInside) {
  const ShortCase &c = GetParam();
  TestApp t({"-geometry", c.geometry}, redMeters(c.meters));
  ASSERT_TRUE(t.waitExposed());
  int height = t->winHeight();
  for (int i = 0; i < c.meters; i++) {
    TestFieldMeter *m = meters[i];
    EXPECT_EQ(m->height(), c.height) << i;
    EXPECT_GE(m->y() - 1, 0) << i;
    EXPECT_LE(m->y() + m->height() + 1, height - 1) << i; // the frame's last row
    if (i > 0) {
      EXPECT_GE(m->y() - 1, meters[i - 1]->y() + meters[i - 1]->height() + 1) << i;
    }
  }
  if (height >= 20) {
    EXPECT_GE(meters[0]->y() + meters[0]->height(), 8);
  }
  if (!c.legends) {
    EXPECT_LT(meters[1]->y() - meters[0]->y(), 12 + c.height + 6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ShortWindow,
    testing::Values(ShortCase{"184x158", 6, true, 7},  // legend lines and bars of 7
                    ShortCase{"184x100", 6, false, 10}, // no legends: bars of 5 with them
                    ShortCase{"184x60", 6, false, 3},  // bars shrink
                    ShortCase{"184x30", 6, false, 1},  // and the spacing goes
                    // and the margins, with no room left for a whole title
                    ShortCase{"184x13", 4, false, 1}));

TEST(Layout, LabelsOffStartsTheBarsAtTheMarginWithoutLegendLines) {
  TestApp t({"-geometry", "184x158", "-labels"}, redMeters(6));
  ASSERT_TRUE(t.waitExposed());
  EXPECT_EQ(t->xOffset(), 5);
  EXPECT_EQ(t->yOffset(), 0);
  fillAll(t);
  Snapshot s(t);
  for (int i = 0; i < 6; i++) {
    TestFieldMeter *m = meters[i];
    EXPECT_EQ(m->x(), 5);
    EXPECT_EQ(m->width(), 174);
    EXPECT_EQ(m->height(), 19); // (158 - 30 - 10) / 6
    EXPECT_EQ(m->y(), 5 + i * 25) << i;
    EXPECT_EQ(runs(s.row(m->y() + 5, 4, 180)), "k1 r175 k1") << i;
  }
}

struct SizeCase {
  std::vector<std::string> options;
  int meters;
  int width, height, x, y;
};

class InitialSize : public testing::TestWithParam<SizeCase> {};

TEST_P(InitialSize, FollowsTheMeterCountWhenTheGeometryGivesNoSize) {
  const SizeCase &c = GetParam();
  TestApp t(c.options, redMeters(c.meters));
  ASSERT_TRUE(t.waitExposed());
  Display *other = openTestDisplay();
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(other, t.window(), &a));
  EXPECT_EQ(a.width, c.width);
  EXPECT_EQ(a.height, c.height);
  int rx = -1, ry = -1;
  Window child;
  XTranslateCoordinates(other, t.window(), DefaultRootWindow(other), 0, 0, &rx,
                        &ry, &child);
  EXPECT_EQ(rx - a.border_width, c.x);
  EXPECT_EQ(ry - a.border_width, c.y);
  XCloseDisplay(other);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitialSize,
    testing::Values(
        // Labels off: 80 wide, 15 pixels per meter.
        SizeCase{{"-geometry", "+10+20", "-labels"}, 10, 80, 150, 10, 20},
        // Labels on, used labels and captions off: 24 cells, one text line
        // per meter plus 10.
        SizeCase{{"-geometry", "+0+0", "-usedlabels", "-captions"}, 4, 144, 50,
                 0, 0},
        // Everything on: 29 cells; two text lines per meter plus 10 would
        // leave bars of 3 pixels, so each row gets its legend line, a bar
        // of 5 and the spacing between the margins.
        SizeCase{{"-geometry", "+0+0"}, 4, 174, 96, 0, 0},
        // Without a geometry at all the same, at 0, 0.
        SizeCase{{}, 4, 174, 96, 0, 0}));

TEST(MeterBase, ResizeKeepsWidthEvenAndSizesNonNegative) {
  TestApp t({}, redMeters(1));
  TestFieldMeter *m = meters[0];
  m->resize(5, 40, 101, 9);
  EXPECT_EQ(m->x(), 5);
  EXPECT_EQ(m->y(), 40);
  EXPECT_EQ(m->width(), 100);
  EXPECT_EQ(m->height(), 9);
  m->resize(5, 40, -3, -1);
  EXPECT_EQ(m->width(), 0);
  EXPECT_EQ(m->height(), 0);
  EXPECT_STREQ(m->title(), "TST");
  m->legend("first");
  m->legend("second");
  EXPECT_STREQ(m->legend(), "second");
  m->title("");
  EXPECT_STREQ(m->title(), "");
}
