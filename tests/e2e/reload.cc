// Reading the configuration again while the program runs: SIGHUP, and a
// change of the server's resources (xrdb -merge), rebuild the meters in the
// same window of the same process; a configuration that would stop the
// program at start is reported and the running one kept.

#include "support/harness.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

int runs = 0;

// The binary with a load meter only, its title, background and label
// colour from the file XENVIRONMENT names.
class Reloading : public vk::DisplayTest {
protected:
  void SetUp() override {
    vk::DisplayTest::SetUp();
    dir_ = vk::makeTempDir("reload");
    file_ = dir_ + "/resources";
  }
  void TearDown() override {
    if (proc_ && proc_->running()) {
      proc_->kill(SIGTERM);
      proc_->wait(30);
    }
    vk::DisplayTest::TearDown();
  }

  static std::string resources(const std::string &title, const std::string &background,
                               const std::string &extra = "") {
    return "vorkell*title: " + title + "\nvorkell*background: " + background +
           "\nvorkell*meterLabelColor: black\nvorkell*geometry: 184x158\n" + extra;
  }

  // Starts the program; false when its window does not show.
  bool start(const std::string &title, const std::string &background,
             const std::vector<std::string> &more = {}, const std::string &extra = "",
             const std::string &shownTitle = "") {
    vk::writeFile(file_, resources(title, background, extra));
    // The usual pinned window, without its title, size and font (6x10 too
    // by default): the file names them, and may name them anew.
    std::vector<std::string> args = vk::pinnedWindowArgs("", {"+load"});
    for (const char *option : {"-font", "-geometry"})
      args.erase(std::find(args.begin(), args.end(), option),
                 std::find(args.begin(), args.end(), option) + 2);
    args.erase(args.begin(), args.begin() + 2);
    args.insert(args.end(), more.begin(), more.end());
    proc_.reset(new vk::Process(vk::vorkellArgv(args), vk::cleanEnv({"XENVIRONMENT=" + file_})));
    win_ = vk::waitForWindow(dpy_, shownTitle.empty() ? title : shownTitle, *proc_);
    return win_ != 0;
  }

  // One signal, to the program alone (Process::kill signals its group too,
  // which could give two reloads).
  void hangup() { ::kill(proc_->pid(), SIGHUP); }

  // The window's name, read afresh.
  std::string name() {
    char *n = nullptr;
    std::string out;
    if (XFetchName(dpy_, win_, &n) && n)
      out = n;
    if (n)
      XFree(n);
    return out;
  }

  bool waitForSize(int width, int height) {
    return vk::waitUntil([&] {
      XWindowAttributes wa;
      return XGetWindowAttributes(dpy_, win_, &wa) && wa.width == width &&
             wa.height == height;
    });
  }

  bool waitForName(const std::string &title) {
    return vk::waitUntil([&] { return name() == title; });
  }

  // A corner inside the margin shows the window's background.
  bool waitForBackground(const char *colour) {
    return vk::waitForPixel(dpy_, win_, 1, 1, px(colour));
  }

  std::string uniqueTitle(const char *what) {
    return "vorkell-reload-" + std::string(what) + "-" + std::to_string(++runs);
  }

  std::string dir_, file_;
  std::unique_ptr<vk::Process> proc_;
  Window win_ = 0;
};

TEST_F(Reloading, HangupTakesTheChangedFileInTheSameWindowAndProcess) {
  const std::string before = uniqueTitle("before"), after = uniqueTitle("after");
  ASSERT_TRUE(start(before, "red")) << proc_->errSoFar();
  ASSERT_TRUE(waitForBackground("red"));
  int pid = proc_->pid();
  EXPECT_EQ(vk::countPixels(dpy_, win_, 0, 0, 184, 158, px("magenta")), 0);

  vk::writeFile(file_, resources(after, "blue") + "vorkell*meterLabelColor: magenta\n");
  hangup();

  EXPECT_TRUE(waitForName(after)) << name();
  EXPECT_TRUE(waitForBackground("blue"));
  // The meter's title is drawn in the new label colour.
  EXPECT_TRUE(vk::waitUntil(
      [&] { return vk::countPixels(dpy_, win_, 0, 0, 184, 158, px("magenta")) > 0; }));
  EXPECT_EQ(vk::waitForWindow(dpy_, after, *proc_), win_);
  EXPECT_TRUE(proc_->running());
  EXPECT_EQ(proc_->pid(), pid);

  // A second reload works as the first did.
  const std::string again = uniqueTitle("again");
  vk::writeFile(file_, resources(again, "yellow"));
  hangup();
  EXPECT_TRUE(waitForName(again)) << name();
  EXPECT_TRUE(waitForBackground("yellow"));
  quit(*proc_, win_);
}

TEST_F(Reloading, TheCommandLineGivenAtStartStillWins) {
  const std::string given = uniqueTitle("given");
  ASSERT_TRUE(start(uniqueTitle("file"), "red", {"-title", given}, "", given))
      << proc_->errSoFar();
  ASSERT_TRUE(waitForBackground("red"));
  vk::writeFile(file_, resources(uniqueTitle("file"), "blue"));
  hangup();
  EXPECT_TRUE(waitForBackground("blue"));
  EXPECT_EQ(name(), given);
  quit(*proc_, win_);
}

TEST_F(Reloading, ASizeNamedAnewResizesTheWindowAndOtherwiseItKeepsItsOwn) {
  const std::string title = uniqueTitle("size");
  ASSERT_TRUE(start(title, "red")) << proc_->errSoFar();
  ASSERT_TRUE(waitForSize(184, 158));

  vk::writeFile(file_, resources(title, "red", "vorkell*geometry: 200x170\n"));
  hangup();
  EXPECT_TRUE(waitForSize(200, 170));

  // Resized by hand: a reload that names the same size again leaves it.
  XResizeWindow(dpy_, win_, 190, 160);
  XSync(dpy_, False);
  ASSERT_TRUE(waitForSize(190, 160));
  vk::writeFile(file_, resources(title, "blue", "vorkell*geometry: 200x170\n"));
  hangup();
  EXPECT_TRUE(waitForBackground("blue"));
  EXPECT_TRUE(waitForSize(190, 160));
  quit(*proc_, win_);
}

TEST_F(Reloading, XrdbMergeOfABackgroundRepaintsTheWindow) {
  // The server's resources rank below the user's files: the background
  // comes from xrdb only.
  const std::string title = uniqueTitle("xrdb");
  ASSERT_TRUE(start(title, "red")) << proc_->errSoFar();
  vk::writeFile(file_, "vorkell*title: " + title + "\n");
  ASSERT_TRUE(waitForBackground("red"));

  const std::string merged = dir_ + "/merged";
  vk::writeFile(merged, "vorkell*background: green\n");
  vk::RunResult r = vk::runToEnd({"xrdb", "-display", vk::testDisplay(), "-nocpp",
                                  "-merge", merged});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(waitForBackground("green"));
  EXPECT_EQ(vk::waitForWindow(dpy_, title, *proc_), win_);
  EXPECT_TRUE(proc_->running());
  // The server keeps its resources for the other tests of this process.
  vk::runToEnd({"xrdb", "-display", vk::testDisplay(), "-remove"});
  EXPECT_TRUE(waitForBackground("grey77"));
  quit(*proc_, win_);
}

TEST_F(Reloading, AConfigurationThatWouldStopTheStartKeepsTheOldOne) {
  struct Case {
    const char *lines;
    const char *message;
    std::vector<std::string> args;
  };
  std::vector<Case> cases = {
    {"vorkell*loadUsedFormat: bogus\n",
     "vorkell: reload: could not parse format of 'bogus'\n"
     "  I understand percent, autoscale and float\n"
     "  (Case-insensitive)\n"
     "vorkell: loadUsedFormat: 'bogus' is no used format\n", {}},
    // A meter per processor: each would report it.
    {"vorkell*cpuUsedFormat: bogus\n", "could not parse format of 'bogus'\n", {"+cpu"}},
    // A meter that asks for the end when it is made.
    {"vorkell*lmstemp: True\nvorkell*lmstemp1: no-such-sensor-here\n",
     "Can not find file : ", {}},
    {"vorkell*font: no-such-font-here\n", "cannot load font no-such-font-here\n", {}},
    {"vorkell*faceName: No Such Face Here\n", "cannot load font face No Such Face Here\n",
     {}},
  };
  // A new meter whose kernel file is missing, where this machine lacks it.
  std::error_code ec;
  if (access("/proc/apm", F_OK) != 0 &&
      std::filesystem::is_empty("/sys/class/power_supply", ec))
    cases.push_back({"vorkell*battery: True\n", "Can not open file : /proc/apm\n", {}});
  if (access("/proc/mdstat", F_OK) != 0)
    cases.push_back({"vorkell*RAID: True\n", "Can not open file : /proc/mdstat\n", {}});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lines);
    const std::string title = uniqueTitle("kept");
    ASSERT_TRUE(start(title, "red", c.args)) << proc_->errSoFar();
    ASSERT_TRUE(waitForBackground("red"));

    vk::writeFile(file_, resources(uniqueTitle("refused"), "blue", c.lines));
    hangup();
    ASSERT_TRUE(vk::waitUntil(
        [&] { return proc_->errSoFar().find(c.message) != std::string::npos; }))
        << proc_->errSoFar();
    std::string err = proc_->errSoFar();
    EXPECT_EQ(err.find("vorkell: reload: "), 0u) << err;
    // Once, though the message may stand for more than one meter.
    EXPECT_EQ(err.find("vorkell: reload: ", 1), std::string::npos) << err;

    // The old picture stays: the next reload shows whether the refused one
    // was still pending.
    EXPECT_TRUE(proc_->running());
    EXPECT_EQ(name(), title);
    EXPECT_EQ(vk::pixelAt(dpy_, win_, 1, 1), px("red"));

    // And the program still takes a good configuration after it.
    const std::string fixed = uniqueTitle("fixed");
    vk::writeFile(file_, resources(fixed, "blue"));
    hangup();
    EXPECT_TRUE(waitForName(fixed)) << name();
    EXPECT_TRUE(waitForBackground("blue"));
    vk::sendKey(dpy_, win_, "q");
    vk::expectCleanEnd(*proc_, err);
    proc_.reset();
  }
}

} // namespace

namespace {

// A reload's message begins with the reload's prefix once: neither the
// program's name nor the word Warning or Error follows it again.
TEST_F(Reloading, AReloadsMessageCarriesItsPrefixOnce) {
  const std::string title = uniqueTitle("prefix");
  ASSERT_TRUE(start(title, "red")) << proc_->errSoFar();
  ASSERT_TRUE(waitForBackground("red"));

  // A warning: the reload goes through.
  const std::string warned = uniqueTitle("warned");
  vk::writeFile(file_, resources(warned, "blue", "vorkell*samplesPerSec: 5000\n"));
  hangup();
  EXPECT_TRUE(waitForName(warned)) << name();
  const std::string warning =
      "vorkell: reload: samplesPerSec 5000 is outside 0.0001 to 1000.  Using 1000.\n";
  EXPECT_EQ(proc_->errSoFar(), warning);

  // An error: the reload is refused.
  vk::writeFile(file_, resources(uniqueTitle("refused"), "green",
                                 "vorkell*font: no-such-font-here\n"));
  hangup();
  const std::string refused = "vorkell: reload: display " + vk::testDisplay() +
                              " cannot load font no-such-font-here\n"
                              "vorkell: font: no font named 'no-such-font-here' on this "
                              "display (xlsfonts lists them)\n";
  EXPECT_TRUE(vk::waitUntil([&] { return proc_->errSoFar() == warning + refused; }))
      << proc_->errSoFar();
  EXPECT_EQ(name(), warned);
  vk::sendKey(dpy_, win_, "q");
  vk::expectCleanEnd(*proc_, warning + refused);
  proc_.reset();
}

} // namespace
