// What the program says when something is wrong, through the binary: each
// message names what it is about (the resource a bad value came from, the
// switch that is none), a default font the server lacks is replaced, a
// window another client destroys ends the program, and a figure too wide
// for its column stays in it.

#include "support/exporter.h"
#include "support/harness.h"

#include <X11/Xlib.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every meter the default resources switch on, switched off again.
const std::vector<std::string> noMeters = {"-load", "-cpu", "-mem", "-swap",
                                           "-page", "-int", "-wireless"};
const char noMetersMessage[] = "No meters were enabled!  Exiting...\n";

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Messages : public vk::DisplayTest {};

// A bad value names the resource it came from, on a line after the one
// the program has always written.
TEST_F(Messages, ABadColourFormatOrFontNamesItsResource) {
  vk::Process p(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "vk-bad-colour", {"+load", "-xrm", "*loadIdleColor: bluee"})),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-bad-colour", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  vk::sendKey(dpy_, w, "q");
  vk::expectCleanEnd(p, "XWin::allocColor() : failed to alloc : bluee\n"
                        "vorkell: loadIdleColor: no colour named 'bluee'\n");

  vk::RunResult r = vk::runToEnd(
      vk::vorkellArgv(vk::pinnedWindowArgs("vk-bad-format", {"+load", "-xrm",
                                                             "*loadUsedFormat: bluee"})),
      vk::cleanEnv());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error:  could not parse format of 'bluee'\n"
                   "  I understand percent, autoscale and float\n"
                   "  (Case-insensitive)\n"
                   "vorkell: loadUsedFormat: 'bluee' is no used format\n");

  const std::string fontLines = "vorkell: display " + vk::testDisplay() +
                                " cannot load font nosuch\n"
                                "vorkell: font: no font named 'nosuch' on this display "
                                "(xlsfonts lists them)\n";
  r = vk::runToEnd(vk::vorkellArgv(with(noMeters, {"-font", "nosuch"})), vk::cleanEnv());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, fontLines);
  std::string home = vk::makeTempDir("bad-font");
  vk::writeFile(home + "/.Xdefaults", "vorkell*font: nosuch\n");
  r = vk::runToEnd(vk::vorkellArgv(noMeters), vk::cleanEnv({"HOME=" + home}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, fontLines);
}

// "+nett" is a switch mistyped, reported as "-bogus" is; a boolean that is
// neither True nor False is warned about once and reads as False.
TEST_F(Messages, MistypedSwitchesAndBooleansAreReported) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"+nett"}, "Ignoring unknown option '+nett'.\n"},
      {{"+nett", "-bogus"},
       "Ignoring unknown option '+nett'.\nIgnoring unknown option '-bogus'.\n"},
      // True and False in any case are no mistake
      {{"-xrm", "*captions: TRUE", "-xrm", "*usedlabels: false"}, ""},
      // read as False: the load meter stays off
      {{"-xrm", "vorkell*load: yes"},
       "vorkell: load: 'yes' is neither True nor False, and is read as False\n"},
      {{"-xrm", "*labels: on", "-xrm", "*captions: 1"},
       "vorkell: captions: '1' is neither True nor False, and is read as False\n"
       "vorkell: labels: 'on' is neither True nor False, and is read as False\n"},
      // a remark is part of the value
      {{"-xrm", "*labels: True ! shown"},
       "vorkell: labels: 'True ! shown' is neither True nor False, and is read as False\n"},
  };
  for (const Case &c : cases) {
    std::string shown;
    for (const std::string &a : c.args)
      shown += a + " ";
    vk::RunResult r = vk::runToEnd(vk::vorkellArgv(with(noMeters, c.args)), vk::cleanEnv());
    EXPECT_EQ(r.status, 0) << shown;
    EXPECT_EQ(r.err, c.err + noMetersMessage) << shown;
  }
}

// A boolean read by every processor's row is warned about once.
TEST_F(Messages, ABooleanIsWarnedAboutOnce) {
  vk::Process p(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "vk-bool-once", {"+cpu", "-xrm", "*cpuFormat: all", "-xrm",
                                     "*cpuDecay: on"})),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-bool-once", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  vk::sendKey(dpy_, w, "q");
  vk::expectCleanEnd(p, "vorkell: cpuDecay: 'on' is neither True nor False, and is read as "
                        "False\n");
}

// ---- a server without the misc fonts ----------------------------------------

// An Xvfb of its own whose only fonts are the server's built-in ones:
// fixed and cursor.  Stopped with the object.
class BareServer {
public:
  BareServer() {
    for (int n = 90; n < 190 && display_.empty(); n++) {
      struct stat st;
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      if (stat(socket.c_str(), &st) == 0 || stat(lock.c_str(), &st) == 0)
        continue;
      std::string name = ":" + std::to_string(n);
      server_.reset(new vk::Process(
          {"Xvfb", name, "-fp", "built-ins", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}));
      Display *d = nullptr;
      vk::waitUntil([&] { return !server_->running() || (d = XOpenDisplay(name.c_str())); }, 30);
      if (d) {
        display_ = name;
        dpy_ = d;
      } else {
        server_.reset();
      }
    }
  }
  ~BareServer() {
    if (dpy_)
      XCloseDisplay(dpy_);
    // Asked to end, the server takes its lock and socket with it, so the
    // next run finds the display free; killed outright it leaves them.
    if (server_) {
      server_->kill(SIGTERM);
      server_->wait(30);
    }
  }
  const std::string &name() const { return display_; }
  Display *dpy() const { return dpy_; }

private:
  std::unique_ptr<vk::Process> server_;
  std::string display_;
  Display *dpy_ = nullptr;
};

// The built-in default font missing, fixed takes its place with a warning;
// a font the user names and the server lacks still ends the program.
TEST(BareFonts, TheDefaultFontFallsBackToFixed) {
  BareServer server;
  if (server.name().empty())
    GTEST_SKIP() << "no Xvfb with only its built-in fonts could be started";
  const std::vector<std::string> loadOnly = {"-title", "vk-fixed", "-cpu", "-mem",
                                             "-swap",  "-page",    "-int", "-wireless"};
  std::vector<std::string> argv = {VORKELL_BINARY, "-display", server.name()};
  vk::Process p(with(argv, loadOnly), vk::cleanEnv());
  Window w = vk::waitForWindow(server.dpy(), "vk-fixed", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  // The title LOAD is drawn, in black, left of the bar.
  unsigned long black = BlackPixel(server.dpy(), DefaultScreen(server.dpy()));
  XWindowAttributes wa;
  ASSERT_TRUE(XGetWindowAttributes(server.dpy(), w, &wa));
  EXPECT_TRUE(vk::waitUntil([&] {
    return vk::countPixels(server.dpy(), w, 0, 0, 12, wa.height, black) > 0;
  }));
  vk::sendKey(server.dpy(), w, "q");
  vk::expectCleanEnd(p, "vorkell: display " + server.name() +
                            " cannot load font 6x10\n"
                            "vorkell: font: using fixed instead; the default font comes with "
                            "the misc fonts (Debian: xfonts-base)\n");

  vk::RunResult r = vk::runToEnd(with(with(argv, loadOnly), {"-font", "6x10"}), vk::cleanEnv());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vorkell: display " + server.name() +
                       " cannot load font 6x10\n"
                       "vorkell: font: no font named '6x10' on this display (xlsfonts lists "
                       "them)\n");
}

// ---- the window destroyed ------------------------------------------------------

// Another client destroys the window (as xdotool windowclose does): the
// program ends gently, also while it samples fast and requests for the
// window are still on their way.
TEST_F(Messages, AWindowDestroyedByAnotherClientEndsTheProgram) {
  for (const char *rate : {"10", "1000"}) {
    SCOPED_TRACE(rate);
    std::string title = std::string("vk-destroyed-") + rate;
    vk::Process p(vk::vorkellArgv(vk::pinnedWindowArgs(
                      title, {"+load", "+cpu", "+mem", "-samplesPerSec", rate})),
                  vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, title, p);
    ASSERT_NE(w, 0u) << p.errSoFar();
    vk::RunResult close = vk::runToEnd(
        {"xdotool", "windowclose", std::to_string(w)}, {"DISPLAY=" + vk::testDisplay()});
    ASSERT_EQ(close.status, 0) << close.err;
    ASSERT_TRUE(p.wait(30)) << "still running without its window";
    vk::RunResult r = p.result();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
}

// ---- figures wider than their column ------------------------------------------

// A processor clock of 1.8e19 Hz is a figure of nine characters, more than
// the used label's column holds: it is cut at the column's edge and leaves
// the title and the gap after it alone.  The row: the title FRQ from x 1
// to 18, the used label's column from x 30 to 63, the bar from x 66, its
// baseline at y 153.
TEST_F(Messages, AFigureWiderThanItsColumnStaysInIt) {
  VK_REQUIRE_PROC_FIXTURE();
  vk::ProcFixture fx;
  fx.overSys("cpufreq");
  for (const char *policy : {"policy0", "policy1"})
    vk::writeFile(fx.sysRoot() + "/devices/system/cpu/cpufreq/" + policy + "/scaling_cur_freq",
                  "18000000000000000\n");
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "vk-wide-figure", {"+freq", "-xrm", "*cpuFormat: single"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-wide-figure", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  // The figure is drawn: its last digits stand next to the bar.
  EXPECT_TRUE(vk::waitUntil([&] { return inText(w, 50, 153, 14, "black") > 0; }))
      << p.errSoFar();
  EXPECT_GT(inText(w, 1, 153, 18, "black"), 0); // the title
  EXPECT_EQ(inText(w, 19, 153, 11, "black"), 0) << "the figure reaches over its column";
  quit(p, w);
}

// A fan of 1e300 rpm, which no float holds, shows "--" rather than "infE":
// two characters next to the bar, none further left.  The figure comes
// from another machine's node exporter, which passes such a reading on.
TEST_F(Messages, AFigureThatIsNoNumberShowsDashes) {
  VK_REQUIRE_PROC_FIXTURE();
  VK_REQUIRE_EXPORTER();
  vk::ProcFixture fx;
  const std::string tree = std::string(VORKELL_FIXTURES) + "/exporter/tree/proc/";
  for (const char *f : {"loadavg", "vmstat", "diskstats", "stat", "meminfo", "net/dev"})
    fx.write(f, vk::readFile(tree + f));
  fx.overSys("fans");
  // The dell_smm chip's first fan alone, unlabelled: one row, FAN1.
  for (const char *other : {"hwmon0", "hwmon2", "hwmon3"})
    fs::remove(fx.sysRoot() + "/class/hwmon/" + other);
  const std::string chip = fs::canonical(fx.sysRoot() + "/class/hwmon/hwmon1").string();
  for (const char *gone : {"/fan1_label", "/fan2_input", "/fan2_label"})
    fs::remove(chip + gone);
  vk::writeFile(chip + "/fan1_input", "1e300\n");
  vk::Exporter exporter(fx.root(), fx.sysRoot());
  ASSERT_TRUE(exporter.ok()) << exporter.why();

  vk::Process p(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "vk-no-number", {"+fan", "-wireless", "-host", exporter.address()})),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-no-number", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_TRUE(vk::waitUntil([&] { return inText(w, 50, 153, 12, "black") > 0; }))
      << p.errSoFar();
  EXPECT_EQ(inText(w, 32, 153, 18, "black"), 0) << "more than two characters";
  quit(p, w);
}

} // namespace
