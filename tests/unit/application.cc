// The application's settings from resources: the sampling period, margins,
// booleans and the window size, each read in a process of its own because
// resources merge once per process.

#include "support/inprocess.h"

#include "app/vorkell.h"

#include <cstdio>
#include <sstream>

namespace {

const std::vector<std::string> loadOnly = {"-cpu", "-mem", "-swap", "-page",
                                           "-int", "-wireless"};

std::vector<std::string> with(std::vector<std::string> extra) {
  std::vector<std::string> args = loadOnly;
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// "" when got equals want, else a line that says what differed.
template <class T> std::string expect(const char *what, T got, T want) {
  if (got == want)
    return "";
  std::ostringstream s;
  s << what << " is " << got << ", not " << want << "\n";
  return s.str();
}

// Builds the application in a child process and runs check on it, which
// returns what differed ("" when all held).  Returns that, or how the child
// ended when the program stopped on its own, with its diagnostics.
std::string inChild(const std::vector<std::string> &args,
                    const std::function<std::string(Vorkell &)> &check) {
  vk::RunResult r = vk::runInChild([&] {
    vk::isolateEnvironment();
    Vorkell *app = vk::newInProcessApp(args);
    std::string differs = check(*app);
    std::fputs(differs.c_str(), stdout);
    std::fflush(stdout);
    return differs.empty() ? 0 : 1;
  });
  if (r.timedOut)
    return "the child timed out";
  if (r.status == 0)
    return "";
  if (r.status == 1 && !r.out.empty())
    return r.out;
  return "the child ended with status " + std::to_string(r.status) + ": " + r.err;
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
      {"1000", 0, 1000, 1000},    {"0.0001", 4294, 967295, 0.0001},
      {"1000000", 0, 1000, 1000}, {"inf", 0, 1000, 1000},
      {"1e-9", 4294, 967295, 0.0001}, {"nan", 0, 100000, 10},
      {"25 ! remark", 0, 40000, 25}, {"-4", 0, 100000, 10},
  };
  for (const Case &c : cases) {
    std::string differs =
        inChild(with({"-samplesPerSec", c.rate}), [&](Vorkell &app) {
          return expect("sleepSec", app.sleepSec(), c.sec) +
                 expect("sleepUsec", app.sleepUsec(), c.usec) +
                 expect("MAX_SAMPLES_PER_SECOND", MAX_SAMPLES_PER_SECOND,
                        c.inEffect);
        });
    EXPECT_EQ(differs, "") << "samplesPerSec " << c.rate;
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
    std::string differs =
        inChild(with({"-hmargin", c.value, "-vmargin", c.value, "-vspacing",
                      c.value}),
                [&](Vorkell &app) {
                  app.resize();
                  return expect("hMargin", app.hMargin(), c.margin) +
                         expect("vMargin", app.vMargin(), c.margin) +
                         expect("vSpacing", app.vSpacing(), c.margin);
                });
    EXPECT_EQ(differs, "") << "margins " << c.value;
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
                    [](Vorkell &app) {
                      return expect("a title column beyond the margin",
                                    app.xOffset() > app.hMargin(), true);
                    }),
            "");
  EXPECT_EQ(inChild(with({"-xrm", "*labels: True ! on"}),
                    [](Vorkell &app) {
                      return expect("xOffset", app.xOffset(), app.hMargin());
                    }),
            "");
}

TEST(Application, AGeometryOfNoSizeStillGivesAWindow) {
  // X refuses a window of width or height 0.
  EXPECT_EQ(inChild(with({"-geometry", "0x0"}),
                    [](Vorkell &app) {
                      XSync(app.display(), False);
                      return expect("winWidth", app.winWidth(), 1) +
                             expect("winHeight", app.winHeight(), 1);
                    }),
            "");
}
