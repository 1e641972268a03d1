// The decaying bar: current values in the upper half, the smoothed history
// in the lower half.

#include "frame.h"

using namespace vk;

namespace {

// Width 171 with labels and used labels gives a bar at x 66, 100 wide; the
// height is the window's less 22 (legend line and margins).
const int X = 66, Y = 17, W = 100;

struct DecayApp {
  TestFieldMeter *m = nullptr;
  TestApp t;
  explicit DecayApp(int height)
      : t({"-geometry", "171x" + std::to_string(height + 22)},
          [this](Vorkell *app, MeterMaker &mm) {
            TestStyle s;
            s.colors = {"red", "green"};
            s.decay = true;
            mm.push(m = new TestFieldMeter(app, 2, s));
          }) {}
  void sample(float f0, float f1) {
    m->setValues({f0, f1}, 100);
    t->tick();
  }
};

} // namespace

class DecayHalves : public testing::TestWithParam<int> {};

TEST_P(DecayHalves, UpperHalfShowsTheSampleLowerHalfItsHistory) {
  const int h = GetParam();
  DecayApp d(h);
  ASSERT_TRUE(d.t.waitExposed());
  ASSERT_EQ(d.m->height(), h);
  d.sample(0, 100);  // seeds the history with "all free"
  d.sample(100, 0);  // a jump: the upper half follows at once
  Snapshot s(d.t);
  const int half = h / 2;
  EXPECT_EQ(runs(s.column(X + 50, Y - 1, Y + h + 1)),
            "k1 r" + std::to_string(half + 1) + " g" + std::to_string(h - half) +
                " k1");
  // The first field equals the total: it fills the upper half but for the
  // end column, which the last field (width 0) still paints.
  EXPECT_EQ(runs(s.row(Y, X, X + W)), "r100 g1");
}

INSTANTIATE_TEST_SUITE_P(Heights, DecayHalves, testing::Values(10, 9));

TEST(Decay, AStepDecaysByThreeThenSixPixels) {
  DecayApp d(20);
  ASSERT_TRUE(d.t.waitExposed());
  const int lower = Y + 15;
  d.sample(0, 100);
  d.sample(100, 0);
  {
    Snapshot s(d.t);
    EXPECT_EQ(runs(s.row(lower, X, X + W)), "r3 g98");
  }
  d.sample(100, 0);
  Snapshot s(d.t);
  EXPECT_EQ(runs(s.row(lower, X, X + W)), "r6 g95");
  EXPECT_EQ(runs(s.row(Y + 2, X, X + W)), "r100 g1");
}

TEST(Decay, WidthsAreRoundedWhereThePlainBarTruncates) {
  DecayApp d(20);
  ASSERT_TRUE(d.t.waitExposed());
  d.sample(20.5f, 79.5f);
  {
    Snapshot s(d.t);
    EXPECT_EQ(runs(s.row(Y + 2, X, X + W)), "r21 g80");
    EXPECT_EQ(runs(s.row(Y + 15, X, X + W)), "r21 g80");
  }
  d.m->setDecay(false);
  d.t->draw();
  Snapshot s(d.t);
  EXPECT_EQ(runs(s.row(Y + 2, X, X + W)), "r20 g81");
  EXPECT_EQ(runs(s.row(Y + 15, X, X + W)), "r20 g81");
}

TEST(Decay, HistoryIsSeededAtTheFirstNonZeroTotal) {
  DecayApp d(20);
  ASSERT_TRUE(d.t.waitExposed());
  d.t.paint("yellow", X, Y, W + 1, 21);
  d.m->setValues({30, 70}, 0);
  d.t->tick();
  {
    Snapshot s(d.t);
    EXPECT_EQ(s.count(X, Y, W + 1, 21, 'y'), (W + 1) * 21);
  }
  // Without the seed the lower half would start from "all free" (2 pixels).
  d.sample(50, 50);
  Snapshot s(d.t);
  EXPECT_EQ(runs(s.row(Y + 2, X, X + W)), "r50 g51");
  EXPECT_EQ(runs(s.row(Y + 15, X, X + W)), "r50 g51");
}

// A span out of the bar is reported once per meter, with its location:
// a meter that draws wrong does so at every sample, and a report each time
// would flood standard error.
TEST(Decay, SpansOutsideTheBarAreReportedOnceWithTheirLocation) {
  DecayApp d(20);
  ASSERT_TRUE(d.t.waitExposed());
  testing::internal::CaptureStderr();
  d.sample(-10, 110);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Error:  FieldMeterDecay TestField:  decaytwidth of -9, "
                     "width of 100, decay_[0] of -0.1\n"),
            0u)
      << err;
  // The first span is out of the bar in both halves: one report of it.
  const std::string report = "FieldMeter::checkX() : bad horiz values for "
                             "meter : TestField\nvalue 66, width -9, total_ = "
                             "100\nfields_[0] = -10,fields_[1] = 110,\n";
  size_t upper = err.find(report);
  ASSERT_NE(upper, std::string::npos) << err;
  EXPECT_EQ(err.find(report, upper + report.size()), std::string::npos) << err;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 5; i++)
    d.sample(-10 - i, 110 + i);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The history is drawn again only where its pixels move; a new colour
// repaints both halves of its field, and the field after it keeps the
// column the new colour's span reaches into.
TEST(Decay, AStandingHistoryIsNotRedrawnButANewColourIs) {
  DecayApp d(20);
  ASSERT_TRUE(d.t.waitExposed());
  d.sample(50, 50);
  d.t.paint("yellow", X, Y + 11, W + 1, 10);
  d.sample(50, 50);
  {
    Snapshot s(d.t);
    EXPECT_EQ(runs(s.row(Y + 15, X, X + W)), "y101");
    EXPECT_EQ(runs(s.row(Y + 2, X, X + W)), "r50 g51");
  }
  d.m->setfieldcolor(0, "blue");
  d.sample(50, 50);
  Snapshot s(d.t);
  EXPECT_EQ(runs(s.row(Y + 2, X, X + W)), "b50 g51");
  EXPECT_EQ(runs(s.row(Y + 15, X, X + W)), "b50 g51");
}
