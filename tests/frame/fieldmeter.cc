// The field bar as the window shows it: field widths, incremental redraw,
// the used label, the legend line and the warnings of a field meter.

#include "frame.h"

#include "draw/fieldmeter.h"

using namespace vk;

namespace {

// 171x42 with labels, captions and used labels (font 6x10) gives one bar
// at x 66, y 17, 100 wide and 20 high.
const int X = 66, Y = 17, W = 100, H = 20;

TestStyle rgb() {
  TestStyle s;
  s.colors = {"red", "green", "blue", "magenta"};
  return s;
}

} // namespace

TEST(FieldBar, FieldWidthsFollowTheValuesAndTheLastFieldTakesTheRest) {
  TestFieldMeter *three = nullptr, *two = nullptr;
  // Two rows of 20: 80 = 2 * 20 + 6 (spacing) + 2 * 12 (legends) + 10.
  TestApp t({"-geometry", "171x80"}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(three = new TestFieldMeter(app, 3, rgb(), "TST", "AB/CD"));
    mm.push(two = new TestFieldMeter(app, 2, rgb()));
  });
  ASSERT_TRUE(t.waitExposed());
  ASSERT_EQ(three->width(), W);
  ASSERT_EQ(two->y(), 55);

  three->setValues({33.3f, 33.3f, 33.4f}, 100);
  two->setValues({10, 20}, 100); // sum below the total
  t->tick();
  Snapshot s(t);
  // Each field covers one column more than its width; the next field
  // paints the shared column, and the outline closes the row.
  EXPECT_EQ(runs(s.row(Y + 10, X - 1, X + W + 1)), "k1 r33 g33 b35 k1");
  EXPECT_EQ(runs(s.row(55 + 10, X - 1, X + W + 1)), "k1 r10 g91 k1");
  EXPECT_EQ(runs(s.column(X + 50, Y - 1, Y + H + 1)), "k1 g21 k1");

  // Legend "AB/CD" for three fields: the third name is empty.
  EXPECT_GT(s.count(X, Y - 15, 12, 11, 'r'), 0);
  EXPECT_GT(s.count(X + 18, Y - 15, 12, 11, 'g'), 0);
  EXPECT_EQ(s.count(X, Y - 15, W, 11, 'b'), 0);
}

TEST(FieldBar, ZeroTotalDrawsNothingEvenWhenMandatory) {
  TestFieldMeter *m = nullptr;
  TestApp t({"-geometry", "171x42"}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(m = new TestFieldMeter(app, 3, rgb()));
  });
  ASSERT_TRUE(t.waitExposed());
  t.paint("yellow", X, Y, W + 1, H + 1);
  m->setValues({1, 2, 3}, 0);
  m->drawfields(1);
  m->draw();
  Snapshot s(t);
  EXPECT_EQ(s.count(X, Y, W + 1, H + 1, 'y'), (W + 1) * (H + 1));
  EXPECT_EQ(s.at(X - 1, Y + 5), 'k'); // draw still gives the outline
}

TEST(FieldBar, UnchangedValuesAreNotRedrawnUntilReset) {
  TestFieldMeter *m = nullptr;
  TestApp t({"-geometry", "171x42"}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(m = new TestFieldMeter(app, 3, rgb()));
  });
  ASSERT_TRUE(t.waitExposed());
  m->setValues({20, 30, 50}, 100);
  t->tick();
  t.paint("yellow", X, Y, W + 1, H + 1);
  t->tick(); // same values: nothing to draw
  {
    Snapshot s(t);
    EXPECT_EQ(runs(s.row(Y + 10, X, X + W)), "y101");
  }
  m->setValues({20, 40, 40}, 100); // only the second and third moved
  t->tick();
  {
    Snapshot s(t);
    EXPECT_EQ(runs(s.row(Y + 10, X, X + W)), "y20 g40 b41");
  }
  m->reset();
  t->tick();
  Snapshot s(t);
  EXPECT_EQ(runs(s.row(Y + 10, X, X + W)), "r20 g40 b41");
}

TEST(FieldBar, UsedLabelIsDrawnLeftOfTheBarAndReplacedWhole) {
  TestFieldMeter *m = nullptr;
  TestApp t({"-geometry", "171x42"}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(m = new TestFieldMeter(app, 2, rgb()));
  });
  ASSERT_TRUE(t.waitExposed());
  // The label's rows: baseline at the bar's bottom row, 10 rows of font.
  const int top = Y + H - 10, rows = 11;
  m->setValues({50, 50}, 100);
  m->setUsed(100, 100); // "100%", four cells ending 4 pixels left of the bar
  t->tick();
  {
    Snapshot s(t);
    EXPECT_GT(s.count(X - 28, top, 12, rows, 'k'), 0); // "10"
    EXPECT_GT(s.count(X - 16, top, 12, rows, 'k'), 0); // "0%"
    EXPECT_EQ(s.count(X - 4, top, 3, rows, 'k'), 0);
  }
  m->setValues({40, 60}, 100);
  m->setUsed(5, 100); // "5%": the cleared area takes the old "10" away
  t->tick();
  Snapshot s(t);
  EXPECT_EQ(s.count(X - 28, top, 12, rows, 'k'), 0);
  EXPECT_GT(s.count(X - 16, top, 12, rows, 'k'), 0);
  EXPECT_EQ(s.count(X - 4, top, 3, rows, 'k'), 0);
  // The title stays where it was, eleven cells left of the bar.
  EXPECT_GT(s.count(X - 65, top, 18, rows, 'k'), 0);
}

TEST(FieldBar, DisableMeterShowsOneGrayFieldUnderTheLegendDisabled) {
  TestFieldMeter *m = nullptr;
  TestApp t({"-geometry", "171x42"}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(m = new TestFieldMeter(app, 4, rgb(), "TST", "A/B/C/D"));
  });
  ASSERT_TRUE(t.waitExposed());
  m->setValues({10, 20, 30, 40}, 100);
  t->tick();
  m->disableMeter();
  t->draw();
  Snapshot s(t);
  EXPECT_EQ(m->numfields(), 1);
  EXPECT_STREQ(m->legend(), "Disabled");
  EXPECT_EQ(runs(s.row(Y + 10, X - 1, X + W + 1)), "k1 e101 k1");
  // "Disabled" is 8 cells of gray text above the bar.
  EXPECT_GT(s.count(X, Y - 15, 48, 11, 'e'), 0);
  EXPECT_EQ(s.count(X, Y - 15, W, 11, 'r'), 0);
}

TEST(FieldMeterWarnings, NegativeValuesWarnFourTimesThenOnceMoreThenNever) {
  TestFieldMeter *m = nullptr;
  TestApp t({"-geometry", "171x42"}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(m = new TestFieldMeter(app, 2, rgb()));
  });
  ASSERT_TRUE(t.waitExposed());
  testing::internal::CaptureStderr();
  for (int i = 0; i < 6; i++) {
    m->setValues({-1.5f - i, 50}, 100);
    m->drawfields(0);
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "Warning:  meter TestField had a negative value of -1.500000 for field 0\n"
            "Warning:  meter TestField had a negative value of -2.500000 for field 0\n"
            "Warning:  meter TestField had a negative value of -3.500000 for field 0\n"
            "Warning:  meter TestField had a negative value of -4.500000 for field 0\n"
            "Future warnings from the TestField meter will not be displayed.\n");
}

TEST(FieldMeterWarnings, ZeroTotalInPercentWarnsOnceAndShowsZero) {
  TestFieldMeter *m = nullptr;
  TestApp t({"-geometry", "171x42"}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(m = new TestFieldMeter(app, 2, rgb()));
  });
  ASSERT_TRUE(t.waitExposed());
  testing::internal::CaptureStderr();
  m->setUsed(3, 0);
  EXPECT_EQ(m->usedvalue(), 0);
  m->setUsed(3, 0);
  EXPECT_EQ(m->usedvalue(), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Warning:  TestField meter had a zero total field!  Would have "
                 "caused a div-by-zero exception.\n");
  m->setUsed(3, 4);
  EXPECT_FLOAT_EQ(m->usedvalue(), 75);
}

TEST(FieldMeterWarningsDeathTest, UnknownUsedTypeEndsWithStatus1) {
  TestFieldMeter *m = nullptr;
  TestApp t({"-geometry", "171x42"}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(m = new TestFieldMeter(app, 2, rgb()));
  });
  m->forceUsedFormat(7);
  EXPECT_EXIT(m->setUsed(1, 2), testing::ExitedWithCode(1),
              "^Error in TestField:  I can't handle a UsedType enum value of 7!\n$");
}
