// Start-up through the real binary, up to the point where a window would
// open: the version request, leftover arguments, the display connection and
// the stop when no meter is enabled.

#include "support/harness.h"

#include <sys/stat.h>

namespace {

// Every meter the default resources switch on, switched off again.
const std::vector<std::string> noMeters = {"-load", "-cpu", "-mem", "-swap",
                                           "-page", "-int", "-wireless"};
const char noMetersMessage[] = "No meters were enabled!  Exiting...\n";

std::vector<std::string> with(std::vector<std::string> a,
                              const std::vector<std::string> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string shown(const std::vector<std::string> &args) {
  std::string s;
  for (const std::string &a : args)
    s += "'" + a + "' ";
  return s;
}

TEST(Startup, VersionRequestPrintsTheVersionAndEnds) {
  const std::vector<std::string> requests[] = {
      {"-v"}, {"-version"}, {"--version"}, {"--VERSION"}, {"--Version"},
      {"-verbose"}, // any word whose second character is v
      {"-cpu", "-version", "--foo"}, // the walk stops at the request
  };
  for (const auto &args : requests) {
    vk::RunResult r = vk::runToEnd(vk::vorkellArgv(args), vk::cleanEnv());
    EXPECT_EQ(r.status, 0) << shown(args);
    EXPECT_EQ(r.err, "vorkell version: 1.8.1\n") << shown(args);
    EXPECT_EQ(r.out, "") << shown(args);
  }
}

TEST(Startup, UnknownOptionsAreReportedAndTheRunGoesOn) {
  struct Case {
    std::vector<std::string> args;
    std::string messages;
  };
  const Case cases[] = {
      {{"--foo"}, "Ignoring unknown option '--foo'.\n"},
      {{"--versions"}, "Ignoring unknown option '--versions'.\n"},
      {{"-foo", "+bar"},
       "Ignoring unknown option '-foo'.\nIgnoring unknown option '+bar'.\n"},
      {{"x"}, "Ignoring unknown option 'x'.\n"},
      {{"--foo", "--version"}, "Ignoring unknown option '--foo'.\n"},
      // second character n: passed over; "-name" in any case takes its value
      {{"-nothing"}, ""},
      {{"-nAME", "--bar"}, ""},
      {{"-nAmE", "--bar", "--baz"}, "Ignoring unknown option '--baz'.\n"},
      {{"-name", "other"}, ""},
      {{"-name"}, ""},
      // main takes only "-name" as it stands, but the check passes over the
      // option in capitals together with its value
      {{"-NAME", "--bar"}, ""},
      {{"-Nothing"}, "Ignoring unknown option '-Nothing'.\n"},
  };
  for (const Case &c : cases) {
    vk::RunResult r = vk::runToEnd(vk::vorkellArgv(with(noMeters, c.args)),
                                   vk::cleanEnv());
    std::string expected = c.messages;
    if (c.args.back() == "--version")
      expected += "vorkell version: 1.8.1\n";
    else
      expected += noMetersMessage;
    EXPECT_EQ(r.status, 0) << shown(c.args);
    EXPECT_EQ(r.err, expected) << shown(c.args);
    EXPECT_EQ(r.out, "") << shown(c.args);
  }
}

TEST(Startup, NoMetersEnabledEndsWithStatusZeroBeforeAnyWindow) {
  Display *dpy = vk::openTestDisplay();
  vk::RunResult r = vk::runToEnd(vk::vorkellArgv(noMeters), vk::cleanEnv());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, noMetersMessage);
  EXPECT_FALSE(vk::windowExists(dpy, "vorkell@" + vk::hostName()));
  XCloseDisplay(dpy);
}

TEST(Startup, MetersSwitchedOffInTheUsersFile) {
  std::string home = vk::makeTempDir("home");
  vk::writeFile(home + "/.Xdefaults",
                "*load: false\n*cpu: FALSE\n*mem: no\n*swap: 0\n"
                "*page: off\n*interrupts: False\n*wireless: False\n");
  vk::RunResult r = vk::runToEnd(vk::vorkellArgv(), vk::cleanEnv({"HOME=" + home}));
  EXPECT_EQ(r.status, 0);
  // Words other than True and False read as False, with a warning each.
  EXPECT_EQ(r.err, "vorkell: mem: 'no' is neither True nor False, and is read as False\n"
                   "vorkell: swap: '0' is neither True nor False, and is read as False\n"
                   "vorkell: page: 'off' is neither True nor False, and is read as False\n" +
                       std::string(noMetersMessage));
}

TEST(Startup, DisplayThatCannotBeOpened) {
  struct stat st;
  if (stat("/tmp/.X11-unix/X999", &st) == 0)
    GTEST_SKIP() << "display :999 is served on this machine";
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string name;
    std::string why; // the line after it
  };
  const std::string test = vk::testDisplay();
  const std::string unreachable = "vorkell: cannot connect to the display :999\n";
  const Case cases[] = {
      {{"-display", ":999"}, {}, ":999", unreachable},
      {{"-DISPLAY", ":999"}, {}, ":999", unreachable},
      {{"-Display", ":999", "-display", test}, {}, ":999", unreachable},
      // without the option the connection follows DISPLAY, and the first
      // line names what the command line named: nothing; the second names
      // the display tried, or says that none was named
      {{}, {"DISPLAY=:999"}, "", unreachable},
      // (the harness takes DISPLAY out of the environment)
      {{}, {"DISPLAY="}, "",
       "vorkell: no display: DISPLAY is not set and -display was not given\n"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> argv = with({VORKELL_BINARY}, c.args);
    vk::RunResult r = vk::runToEnd(argv, vk::cleanEnv(c.env));
    EXPECT_EQ(r.status, 1) << shown(c.args);
    EXPECT_EQ(r.err, "Can't open display named " + c.name + "\n" + c.why) << shown(c.args);
  }
  // An option after -display is no display's name: it is read as the
  // option it is, and the display is DISPLAY's.
  vk::RunResult r =
      vk::runToEnd({VORKELL_BINARY, "-display", "-cpu"}, vk::cleanEnv({"DISPLAY="}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vorkell: -display needs a display name: '-cpu' is read as an option\n"
                   "Can't open display named \n"
                   "vorkell: no display: DISPLAY is not set and -display was not given\n");
}

TEST(Startup, DisplayOptionOnlyWhenWholeAndFollowedByAName) {
  struct Case {
    std::vector<std::string> args;
    std::string messages;
  };
  // DISPLAY names the test server; these runs reach it, so the option
  // did not name another display.
  const Case cases[] = {
      {{"-display"}, "Ignoring unknown option '-display'.\n"},
      {{"-displayfoo", ":999"},
       "Ignoring unknown option '-displayfoo'.\nIgnoring unknown option ':999'.\n"},
      // an option is no display name, and is still read as the option
      {{"-display", "-load"},
       "vorkell: -display needs a display name: '-load' is read as an option\n"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> argv = with(with({VORKELL_BINARY}, noMeters), c.args);
    vk::RunResult r = vk::runToEnd(argv, vk::cleanEnv());
    EXPECT_EQ(r.status, 0) << shown(c.args);
    EXPECT_EQ(r.err, c.messages + noMetersMessage) << shown(c.args);
  }
}

// The fixture tree replaces /proc for the run, while the process still sees
// its own entries; a sanitizer build needs them and reports nothing.
TEST(Startup, RunsUnderAProcFixture) {
  VK_REQUIRE_PROC_FIXTURE();
  vk::ProcFixture proc("basic");
  proc.write("extra", "written by the test\n");

  vk::RunResult cat = vk::runToEnd(
      proc.wrap({"sh", "-c", "cat /proc/loadavg /proc/extra && test -r /proc/self/maps"}));
  EXPECT_EQ(cat.status, 0) << cat.err;
  EXPECT_EQ(cat.out, "0.52 0.41 0.30 2/187 4242\nwritten by the test\n");

  vk::RunResult r = vk::runToEnd(proc.wrap(vk::vorkellArgv({"-version"})), vk::cleanEnv());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "vorkell version: 1.8.1\n");

  r = vk::runToEnd(proc.wrap(vk::vorkellArgv(noMeters)), vk::cleanEnv());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, noMetersMessage);
}

} // namespace
