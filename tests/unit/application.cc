// The application's settings from resources: the sampling period, margins,
// booleans and the window size, each read in a process of its own because
// resources merge once per process.

#include "support/inprocess.h"

#include "app/vorkell.h"

namespace {

const std::vector<std::string> loadOnly = {"-cpu", "-mem", "-swap", "-page",
                                           "-int", "-wireless"};

std::vector<std::string> with(std::vector<std::string> extra) {
  std::vector<std::string> args = loadOnly;
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Builds the application in a child process and returns the child's status:
// 0 when check holds, 1 when it does not, whatever the program exits with
// when it stops on its own.
int inChild(const std::vector<std::string> &args,
            const std::function<bool(Vorkell &)> &check) {
  vk::RunResult r = vk::runInChild([&] {
    vk::isolateEnvironment();
    Vorkell *app = vk::newInProcessApp(args);
    return check(*app) ? 0 : 1;
  });
  return r.timedOut ? -1 : r.status;
}

} // namespace

TEST(Application, SamplingPeriodFromSamplesPerSec) {
  struct Case {
    const char *rate;
    unsigned sec, usec;
    double inEffect;
  };
  const Case cases[] = {
      {"10", 0, 100000, 10},      {"3", 0, 333333, 3},
      {"0.3", 3, 333333, 0.3},    {"0.5", 2, 0, 0.5},
      {"0", 0, 100000, 10},       {"abc", 0, 100000, 10},
      {"1000000", 0, 1, 1000000}, {"2000000", 0, 0, 2000000},
      {"25 ! remark", 0, 40000, 25}, {"-4", 0, 100000, 10},
  };
  for (const Case &c : cases) {
    int status = inChild(with({"-samplesPerSec", c.rate}), [&](Vorkell &app) {
      return app.sleepSec() == c.sec && app.sleepUsec() == c.usec &&
             MAX_SAMPLES_PER_SECOND == c.inEffect;
    });
    EXPECT_EQ(status, 0) << "samplesPerSec " << c.rate;
  }
}

TEST(Application, MarginsAreNeverNegativeAndNeverOverflowTheLayout) {
  struct Case {
    const char *value;
    int margin;
  };
  const Case cases[] = {{"7", 7}, {"-3", 0}, {"3000000000", 32767},
                        {"-3000000000", 0}, {"x", 0}};
  for (const Case &c : cases) {
    // A sanitized build stops on any overflow in the row arithmetic.
    int status = inChild(with({"-hmargin", c.value, "-vmargin", c.value,
                               "-vspacing", c.value}),
                         [&](Vorkell &app) {
                           app.resize();
                           return app.hMargin() == c.margin &&
                                  app.vMargin() == c.margin &&
                                  app.vSpacing() == c.margin;
                         });
    EXPECT_EQ(status, 0) << "margins " << c.value;
  }
}

TEST(Application, BooleansAreTrueOnlyForTheWholeWordTrue) {
  struct Case {
    const char *value;
    bool isTrue;
  };
  const Case cases[] = {{"True", true},   {"true", true},   {"TRUE", true},
                        {"tRuE", true},   {"False", false}, {"yes", false},
                        {"1", false},     {"", false},      {"True ", false},
                        {"True ! on", false}, {"Truely", false}, {nullptr, false}};
  for (const Case &c : cases)
    EXPECT_EQ(isTrueValue(c.value), c.isTrue) << (c.value ? c.value : "(null)");
}

TEST(Application, LabelsTrueInLowerCaseCountsAndTrueWithACommentDoesNot) {
  // Labels on widen the title column beyond the margin.
  EXPECT_EQ(inChild(with({"-xrm", "*labels: true"}),
                    [](Vorkell &app) { return app.xOffset() > app.hMargin(); }),
            0);
  EXPECT_EQ(inChild(with({"-xrm", "*labels: True ! on"}),
                    [](Vorkell &app) { return app.xOffset() == app.hMargin(); }),
            0);
}

TEST(Application, AGeometryOfNoSizeStillGivesAWindow) {
  // X refuses a window of width or height 0.
  EXPECT_EQ(inChild(with({"-geometry", "0x0"}),
                    [](Vorkell &app) {
                      XSync(app.display(), False);
                      return app.winWidth() == 1 && app.winHeight() == 1;
                    }),
            0);
}
