// The load meter: reading /proc/loadavg, the colour states and the scale
// that follows the load.

#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "meters/loadmeter.h"
#include "source/kernel/loadavg.h"
#include "source/kernel/procsource.h"
#include "support/fakesource.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(ReadLoad, TakesTheFirstNumberOnly) {
  struct {
    const char *text;
    bool read;
    float load;
  } cases[] = {
      {"0.52 0.41 0.30 2/187 4242\n", true, 0.52f},
      {"  \n 3.25 9.0 9.0 1/1 1\n", true, 3.25f},
      {"12 0.41", true, 12},
      {"", false, 42},                  // empty file
      {"load 0.5 0.4", false, 42},      // letters where the number belongs
      {"1e999 0.4 0.3 1/1 1", false, 42}, // beyond a float
  };
  for (const auto &c : cases) {
    LoadReadings r = parseLoadAvg(c.text);
    EXPECT_EQ(r.readable, c.read) << '"' << c.text << '"';
    EXPECT_FLOAT_EQ(r.readable ? r.load1 : 42, c.load) << '"' << c.text << '"';
  }
}

// ---- the meter on a real window ----------------------------------------

// The application makes only the load and page meters, which read nothing
// when they are made.
Vorkell *makeMeterApp(const std::vector<std::string> &extra) {
  std::vector<std::string> args = {"-cpu", "-mem", "-swap", "-int", "-wireless"};
  args.insert(args.end(), extra.begin(), extra.end());
  return vk::newInProcessApp(args);
}

class Load : public vk::AppSuite {
protected:
  static void SetUpTestSuite() {
    vk::isolateEnvironment();
    app_ = makeMeterApp({});
  }

  void SetUp() override {
    meter_.reset(new LoadMeter(app_, source_));
    vk::placeMeter(*meter_);
  }

  void take(const std::string &text) {
    LoadReadings r = parseLoadAvg(text);
    meter_->takeSample(&r);
  }

  vk::FakeSource source_;
  std::unique_ptr<LoadMeter> meter_;
};

// A meter whose priority is set here.
struct Counted : LoadMeter {
  using LoadMeter::LoadMeter;
  void setPriority(const char *p) { takeCommonResource(PRIORITY, p); }
};

// Passes counted at once, as a loop that slept through ticks counts them,
// give the turns and the count that one pass at a time would.
TEST_F(Load, PassesCountedAtOnceGiveTheTurnsOfEachInTurn) {
  for (const char *priority : {"1", "3", "20"})
    for (long start : {0, 1, 2, 19})
      for (long ticks : {0L, 1L, 2L, 3L, 19L, 20L, 21L, 61L, 100000L}) {
        Counted stepped(app_, source_), counted(app_, source_);
        stepped.setPriority(priority);
        counted.setPriority(priority);
        for (long i = 0; i < start; i++) {
          stepped.due();
          counted.due();
        }
        bool any = false;
        for (long i = 0; i < ticks; i++)
          any = stepped.due() || any;
        EXPECT_EQ(counted.dueWithin(ticks), any)
            << "priority " << priority << " from " << start << ", " << ticks << " passes";
        EXPECT_EQ(counted.counter(), stepped.counter())
            << "priority " << priority << " from " << start << ", " << ticks << " passes";
      }
}

TEST_F(Load, IsMadeFromItsResources) {
  EXPECT_EQ(meter_->numfields(), 2);
  EXPECT_EQ(meter_->usedformat(), USED_FLOAT);
  EXPECT_EQ(meter_->warnLevel(), 2);
  EXPECT_EQ(meter_->critLevel(), 5);
  EXPECT_EQ(meter_->dodecay(), 0);
  EXPECT_EQ(meter_->procColor(), meter_->normalPixel());
  EXPECT_EQ(meter_->normalPixel(), app_->allocColor("blue"));
  EXPECT_EQ(meter_->warnPixel(), app_->allocColor("orange"));
  EXPECT_EQ(meter_->critPixel(), app_->allocColor("red"));
  EXPECT_FLOAT_EQ(meter_->total(), 2.0f);
}

TEST_F(Load, ThresholdsChooseTheColourOfTheLoad) {
  struct {
    const char *text;
    int state;
  } cases[] = {
      {"1.99", 0}, {"2.0", 1}, {"4.99", 1}, {"5.0", 2}, {"0.10", 0}, {"7.5", 2},
  };
  const unsigned long pixels[3] = {meter_->normalPixel(), meter_->warnPixel(),
                                   meter_->critPixel()};
  for (const auto &c : cases) {
    take(c.text);
    EXPECT_EQ(meter_->loadState(), c.state) << c.text;
    EXPECT_EQ(meter_->procColor(), pixels[c.state]) << c.text;
  }
}

TEST_F(Load, BarTakesTheNewColourEvenAtTheSameWidth) {
  meter_->draw();
  // 4.99 of 24.95 and 5.0 of 24.95 are both 22 pixels of 112.
  take("4.99");
  meter_->drawfields(0);
  XSync(app_->display(), False);
  EXPECT_EQ(vk::pixelAt(app_->display(), app_->window(), 66 + 5, 17 + 10),
            meter_->warnPixel());
  take("5.0");
  EXPECT_FLOAT_EQ(meter_->total(), 24.95f);
  meter_->drawfields(0);
  XSync(app_->display(), False);
  EXPECT_EQ(vk::pixelAt(app_->display(), app_->window(), 66 + 5, 17 + 10),
            meter_->critPixel());
}

TEST_F(Load, ScaleFollowsTheLoad) {
  struct {
    const char *text;
    float total;
    float idle;
  } walk[] = {
      {"0.3", 1.0f, 0.7f},   // 2.0 > 1.5: down to 0.3, then up to the floor
      {"2.5", 12.5f, 10.0f}, // above the scale: five times the load
      {"3.0", 12.5f, 9.5f},  // 12.5 is neither above 15 nor below 3
      {"2.0", 2.0f, 0.0f},   // 12.5 > 10: the scale drops to the load
      {"2.1", 10.5f, 8.4f},  // just above it again
      {"0.0", 1.0f, 1.0f},   // an idle system: the floor
  };
  for (const auto &s : walk) {
    take(s.text);
    EXPECT_FLOAT_EQ(meter_->total(), s.total) << s.text;
    EXPECT_FLOAT_EQ(meter_->field(1), s.idle) << s.text;
    EXPECT_FLOAT_EQ(meter_->field(0), std::stof(s.text)) << s.text;
    EXPECT_FLOAT_EQ(meter_->usedvalue(), std::stof(s.text)) << s.text;
  }
}

TEST_F(Load, BadInputKeepsTheLastPicture) {
  take("7.5 1 1 1/1 1");
  const char *bad[] = {"", "abc", "1e999", "-", "\n\n"};
  for (const char *text : bad) {
    take(text);
    EXPECT_FLOAT_EQ(meter_->field(0), 7.5f) << '"' << text << '"';
    EXPECT_FLOAT_EQ(meter_->total(), 37.5f) << '"' << text << '"';
    EXPECT_EQ(meter_->loadState(), 2) << '"' << text << '"';
  }
  EXPECT_EQ(app_->done(), 0);
}

TEST_F(Load, AFileGoneWhileRunningLeavesTheRowWaiting) {
  take("3.0");
  testing::internal::CaptureStderr();
  meter_->takeSample(nullptr);
  meter_->takeSample(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vorkell: /proc/loadavg: gone; the load meter waits for it\n");
  EXPECT_EQ(app_->done(), 0);
  EXPECT_FALSE(meter_->tookReading());
  EXPECT_FLOAT_EQ(meter_->field(0), 3.0f);
  EXPECT_FLOAT_EQ(meter_->total(), 15.0f);
  meter_->beginTurn();
  take("2.0");
  EXPECT_TRUE(meter_->tookReading());
}

TEST_F(Load, ReadsTheRealFile) {
  ProcSource machine;
  meter_.reset(new LoadMeter(app_, machine));
  vk::placeMeter(*meter_);
  meter_->getloadinfo();
  EXPECT_GE(meter_->total(), 1.0f);
  EXPECT_GE(meter_->field(0), 0.0f);
  EXPECT_EQ(app_->done(), 0);
}

// Resources are merged once per process, so a different set of them needs a
// process of its own.
TEST(LoadResources, FractionalThresholdIsCutAndDecayIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        vk::isolateEnvironment();
        std::unique_ptr<Vorkell> app(makeMeterApp(
            {"-page", "-xrm", "*loadWarnThreshold: 1.5", "-xrm",
             "*loadCritThreshold: 3.9", "-xrm", "*loadDecay: true"}));
        vk::FakeSource source;
        LoadMeter meter(app.get(), source);
        meter.checkResources();
        LoadReadings r = parseLoadAvg("1.0");
        meter.takeSample(&r);
        std::fprintf(stderr, "decay %d, levels %d %d, state %d\n",
                     meter.dodecay(), meter.warnLevel(), meter.critLevel(),
                     meter.loadState());
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "Warning:  The loadmeter can not be configured as a decay\n"
      "  meter\\.  See the source code \\(loadmeter\\) for further\n"
      "  details\\.\n"
      "(.|\n)*decay 0, levels 1 3, state 1\n");
}

// Numbers beyond an int are held at its ends: a huge threshold is never
// reached, and does not wrap round to a negative one that every load passes.
TEST(LoadResources, HugeThresholdsAndPriorityDoNotWrap) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        vk::isolateEnvironment();
        std::unique_ptr<Vorkell> app(makeMeterApp(
            {"-page", "-xrm", "*loadWarnThreshold: 3000000000", "-xrm",
             "*loadCritThreshold: 4294967298", "-xrm",
             "*loadPriority: 99999999999"}));
        vk::FakeSource source;
        LoadMeter meter(app.get(), source);
        meter.checkResources();
        LoadReadings r = parseLoadAvg("3.0");
        meter.takeSample(&r);
        std::fprintf(stderr, "levels %d %d, priority %d, state %d\n",
                     meter.warnLevel(), meter.critLevel(), meter.priority(),
                     meter.loadState());
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "levels 2147483647 2147483647, priority 2147483647, state 0\n");
}

} // namespace
