// The pressure meter: the some avg10 share of each pressure file, three
// fields on a scale of 300.

#include "support/harness.h"
#include "support/inprocess.h"

#include "app/vorkell.h"
#include "meters/pressuremeter.h"
#include "source/kernel/pressure.h"
#include "source/kernel/procsource.h"

#include <algorithm>

#include <memory>
#include <string>

namespace {

std::string dir(const std::string &name) {
  return std::string(VORKELL_FIXTURES) + "/pressure/" + name;
}

TEST(ReadSomeAvg10, TakesTheFirstAverageOfTheSomeLine) {
  struct {
    const char *text;
    bool read;
    float avg10;
  } cases[] = {
      {"some avg10=0.06 avg60=0.12 avg300=0.12 total=4033792\n"
       "full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n",
       true, 0.06f},
      // The full line alone, or first, is not the some line.
      {"full avg10=9.00 avg60=0.00 avg300=0.00 total=0\n"
       "some avg10=1.25 avg60=0.12 avg300=0.12 total=1\n",
       true, 1.25f},
      {"full avg10=9.00 avg60=0.00 avg300=0.00 total=0\n", false, 42},
      {"", false, 42},
      {"some avg10= avg60=0.12\n", false, 42},
      {"some avg10=1.5x avg60=0.12\n", false, 42},
      {"some avg10=nan avg60=0.12\n", false, 42},
      {"some avg60=0.12 avg300=0.12\n", false, 42},
      // Beyond what a share can be: held to 0 to 100.
      {"some avg10=250.00\n", true, 100},
      {"some avg10=-3\n", true, 0},
      {"someavg10=5\n", false, 42},
  };
  for (auto &c : cases) {
    // parsePressure hands back the number as written, so the loop applies the limits itself:
    // 250.00 becomes 100 and -3 becomes 0, both still counting as read.
    PressureLine some = parsePressure(c.text).some;
    EXPECT_EQ(some.have, c.read) << c.text;
    // Held to a share by the meter.
    float avg10 = some.have ? std::min(100.0f, std::max(0.0f, some.avg10)) : 42;
    EXPECT_FLOAT_EQ(avg10, c.avg10) << c.text;
  }
}

// The two lines carry different averages and totals, so a parser that mixed up some and full would
// fail here.
TEST(ParsePressure, ReadsBothLinesWithTheirTotals) {
  PressureReadings::Resource r = parsePressure(
      "some avg10=0.06 avg60=0.12 avg300=0.12 total=4033792\n"
      "full avg10=0.50 avg60=0.00 avg300=0.00 total=17\n");
  EXPECT_TRUE(r.readable);
  EXPECT_FLOAT_EQ(r.some.avg10, 0.06f);
  EXPECT_EQ(r.some.total, 4033792);
  ASSERT_TRUE(r.full.have);
  EXPECT_FLOAT_EQ(r.full.avg10, 0.5f);
  EXPECT_EQ(r.full.total, 17);
}

// The static is filled on the first call, and every later test gets the same application. The
// environment is isolated before the application is made, so that the user's own settings cannot
// reach it.
Vorkell *application() {
  static Vorkell *app = [] {
    vk::isolateEnvironment();
    return vk::newInProcessApp(
        {"-load", "-cpu", "-mem", "-swap", "-page", "-int", "-wireless", "+pressure"});
  }();
  return app;
}

class PressureView : public PressureMeter {
public:
  using PressureMeter::PressureMeter;
  unsigned long color(int i) const { return colors_[i]; }
  int graph() const { return useGraph_; }
  int decay() const { return dodecay_; }
};

// The application outlives each test, so its done flag is cleared before and after; a value left
// by one test would otherwise show up in the next one's check of done().
class Pressure : public testing::Test {
protected:
  void SetUp() override {
    app_ = application();
    app_->done(0);
  }
  void TearDown() override { app_->done(0); }
  // A meter on the pressure files of directory d.
  std::unique_ptr<PressureView> make(const std::string &d) {
    ProcSource::Paths paths;
    paths.pressure = d;
    // The fixture owns the source the meter is given. A second call destroys the previous source,
    // so a meter from an earlier call must not be sampled afterwards; make one at a time.
    source_.reset(new ProcSource(paths));
    std::unique_ptr<PressureView> m(new PressureView(app_, *source_));
    vk::placeMeter(*m);
    return m;
  }
  Vorkell *app_ = nullptr;
  std::unique_ptr<ProcSource> source_;
};

TEST_F(Pressure, IsMadeFromItsResources) {
  auto m = make(dir("full"));
  EXPECT_EQ(m->numfields(), 4);
  EXPECT_EQ(m->usedformat(), USED_PERCENT);
  EXPECT_EQ(m->graph(), 0);
  EXPECT_EQ(m->decay(), 0);
  // In field order: cpu, memory, io, then the rest of the scale.
  const char *colours[] = {"blue", "DarkOrange", "red", "green2"};
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(m->color(i), app_->allocColor(colours[i])) << i;
}

TEST_F(Pressure, ThreeSharesAndTheRestOf300) {
  struct {
    const char *dir;
    float cpu, mem, io;
  } cases[] = {{"full", 12.5f, 30, 60}, {"someonly", 0.06f, 0, 1.5f}};
  // For "full" the shares add up to 102.5, leaving 197.5 in the last field and a used value of
  // about 34.17 percent. The meter of one round is gone before the next replaces its source.
  for (auto &c : cases) {
    auto m = make(dir(c.dir));
    m->checkevent();
    EXPECT_FALSE(app_->done());
    EXPECT_FLOAT_EQ(m->field(0), c.cpu) << c.dir;
    EXPECT_FLOAT_EQ(m->field(1), c.mem) << c.dir;
    EXPECT_FLOAT_EQ(m->field(2), c.io) << c.dir;
    EXPECT_FLOAT_EQ(m->field(3), 300 - c.cpu - c.mem - c.io) << c.dir;
    EXPECT_FLOAT_EQ(m->total(), 300) << c.dir;
    // The used label tells how full the bar is.
    EXPECT_FLOAT_EQ(m->usedvalue(), 100 * (c.cpu + c.mem + c.io) / 300) << c.dir;
  }
}

TEST_F(Pressure, AGarbledFileKeepsItsField) {
  auto m = make(dir("full"));
  // This first sample sets the fields to 12.5, 30 and 60, giving the unreadable memory and io
  // below something to keep.
  m->checkevent();
  PressureReadings r;
  r.cpu = parsePressure("some avg10=1.00 avg60=0 avg300=0 total=0\n");
  r.memory = parsePressure("garbage");
  r.io = parsePressure("");
  m->takeSample(r);
  EXPECT_FLOAT_EQ(m->field(0), 1);
  EXPECT_FLOAT_EQ(m->field(1), 30);
  EXPECT_FLOAT_EQ(m->field(2), 60);
  // The rest is worked out from kept and new values together: 300 - 1 - 30 - 60.
  EXPECT_FLOAT_EQ(m->field(3), 209);
}

// Without the files the meter is not made (the source says where the first
// one would be); files gone while the program runs leave the row waiting.
TEST_F(Pressure, WithoutPressureFilesTheRowWaits) {
  std::string dir = vk::makeTempDir("nopressure");
  auto m = make(dir);
  EXPECT_EQ(source_->absent(Reading::Pressure), dir + "/cpu");
  testing::internal::CaptureStderr();
  m->checkevent();
  // The second check shows that the message is printed once, not at each sample.
  m->checkevent();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vorkell: " + dir + ": gone; the pressure meter waits for it\n");
  EXPECT_FALSE(app_->done());
  EXPECT_FALSE(m->tookReading());
}

} // namespace
