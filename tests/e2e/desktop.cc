// What a desktop reads off the window besides the classic properties: the
// process, the UTF-8 title, the icon, the window type and state, and the
// gravity a geometry asks for; the signals that end the program; and the
// version and help without a display.

#include "support/harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <memory>
#include <set>

namespace {

// Starts the real binary with chosen options and checks what it leaves on the X server: window
// properties, size hints and position. Each Shown owns one process and a separate display
// connection, so the tests read the server's state and not the program's. A test builds a Shown,
// asserts that win() is not 0, and only then reads properties or sends signals. The version and
// help tests open no display and compare exit status and output instead. This counter numbers the
// default titles, so windows of successive runs can't be mistaken for each other.
int runs = 0;

// One run of the binary with a load meter only, and its window.
class Shown {
public:
  // A title given by the test is used as it stands, without a number. The constructor can't fail
  // the test itself, so callers must check win() before they use the window.
  explicit Shown(const std::vector<std::string> &more, const std::string &title = "")
      : title_(title.empty() ? "vorkell-desktop-" + std::to_string(++runs) : title) {
    // The test's own options follow +load, so the command line keeps the order in which the test
    // wrote them.
    std::vector<std::string> more2 = {"+load"};
    more2.insert(more2.end(), more.begin(), more.end());
    proc_.reset(new vk::Process(vk::vorkellArgv(vk::pinnedWindowArgs(title_, more2)),
                                vk::cleanEnv()));
    dpy_ = vk::openTestDisplay();
    win_ = vk::waitForWindow(dpy_, title_, *proc_);
  }
  // The process is ended only if its window came up and it still runs; a test that has already
  // ended it skips the signal and the wait. The connection is closed last.
  ~Shown() {
    if (win_ && proc_->running()) {
      proc_->kill(SIGTERM);
      proc_->wait(30);
    }
    XCloseDisplay(dpy_);
  }
  Window win() const { return win_; }
  const std::string &title() const { return title_; }
  Display *dpy() const { return dpy_; }
  vk::Process &process() { return *proc_; }

  // A property as its items (format 32, as longs), or nothing when unset.
  bool property(const char *name, std::vector<long> *items, std::string *type = nullptr) {
    // Returns true for a property of any type, but items stays empty unless its format is 32. On
    // false, items is left as it was, so a caller that reuses the vector must look at the result
    // first.
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    // An unset property is no error to Xlib: the call returns Success with type None, so both are
    // tested. The length counts 32-bit units, and 1L << 20 of them leaves ample room for the 3590
    // items of the icon.
    if (XGetWindowProperty(dpy_, win_, XInternAtom(dpy_, name, False), 0, 1L << 20, False,
                           AnyPropertyType, &actual, &format, &count, &after,
                           &data) != Success || actual == None) {
      if (data)
        XFree(data);
      return false;
    }
    items->clear();
    // Xlib hands over format 32 data as an array of C longs, even where a long has 64 bits, so the
    // cast must be to long and not to a 32-bit type.
    if (format == 32)
      items->assign((long *)data, (long *)data + count);
    if (type) {
      char *n = XGetAtomName(dpy_, actual);
      *type = n;
      XFree(n);
    }
    XFree(data);
    return true;
  }
  // Asks for the type UTF8_STRING only. A property stored with another type yields no items, so it
  // reads as an empty string, just like an unset one, and the caller's comparison fails.
  std::string text(const char *name) {
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    std::string out;
    if (XGetWindowProperty(dpy_, win_, XInternAtom(dpy_, name, False), 0, 1L << 16, False,
                           XInternAtom(dpy_, "UTF8_STRING", False), &actual, &format, &count,
                           &after, &data) == Success && data && format == 8)
      out.assign((char *)data, count);
    if (data)
      XFree(data);
    return out;
  }
  // A set, because the order of the atoms in a property carries no meaning here. An unset property
  // gives the empty set, which is how a case expects no state at all.
  std::set<std::string> atoms(const char *name) {
    std::vector<long> items;
    std::set<std::string> out;
    if (property(name, &items))
      for (long a : items) {
        char *n = XGetAtomName(dpy_, (Atom)a);
        out.insert(n);
        XFree(n);
      }
    return out;
  }

private:
  std::string title_;
  std::unique_ptr<vk::Process> proc_;
  Display *dpy_ = nullptr;
  Window win_ = 0;
};

TEST(DesktopHints, ProcessTitleIconAndANormalWindowByDefault) {
  // The two accented letters are c3 a9 each in UTF-8, and the title must come back byte for byte.
  Shown s({}, "vorkell-desktop-\xc3\xa9t\xc3\xa9");
  ASSERT_NE(s.win(), 0u) << s.process().errSoFar();
  std::vector<long> items;
  ASSERT_TRUE(s.property("_NET_WM_PID", &items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], s.process().pid());

  EXPECT_EQ(s.text("_NET_WM_NAME"), "vorkell-desktop-\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(s.text("_NET_WM_ICON_NAME"), "vorkell-desktop-\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(s.atoms("_NET_WM_WINDOW_TYPE"), std::set<std::string>{"_NET_WM_WINDOW_TYPE_NORMAL"});
  // Nothing asked for, nothing set.
  EXPECT_FALSE(s.property("_NET_WM_STATE", &items));
  EXPECT_FALSE(s.property("_MOTIF_WM_HINTS", &items));
  EXPECT_FALSE(s.property("_NET_WM_DESKTOP", &items));

  // The icon: width, height and that many pixels, three times over, with
  // opaque pixels of more than one colour in each.
  ASSERT_TRUE(s.property("_NET_WM_ICON", &items));
  std::vector<long> sizes;
  size_t at = 0;
  // Walks the images one after another: 16x16 takes 2 + 256 items, so the next begins at 258, then
  // at 1284, and the last ends at 3590. The condition makes sure that both width and height are
  // there to read.
  while (at + 2 <= items.size()) {
    long w = items[at], h = items[at + 1];
    ASSERT_GT(w, 0);
    // Checked before the pixels are read, so a wrong size ends the test instead of indexing past
    // the end of items.
    ASSERT_LE(at + 2 + (size_t)(w * h), items.size());
    std::set<unsigned long> opaque;
    for (long i = 0; i < w * h; i++) {
      // A pixel with its top bit set can arrive sign-extended in a 64-bit long. Without the mask
      // the shift below would leave more than 0xFF, and no opaque pixel would be counted.
      unsigned long argb = (unsigned long)items[at + 2 + i] & 0xFFFFFFFFUL;
      if ((argb >> 24) == 0xFF)
        opaque.insert(argb);
    }
    EXPECT_GE(opaque.size(), 4u) << w << "x" << h;
    sizes.push_back(w);
    EXPECT_EQ(w, h);
    at += 2 + w * h;
  }
  // Fails when a stray item follows the last image, which the loop would leave unread.
  EXPECT_EQ(at, items.size());
  EXPECT_EQ(sizes, (std::vector<long>{16, 32, 48}));
}

TEST(DesktopHints, ATitleThatIsNotUtf8IsTakenAsLatin1) {
  // The byte e9 is an accented e in Latin-1, but alone at the end of a string it is not valid
  // UTF-8. The expected title has it converted to c3 a9.
  Shown s({}, "vorkell-desktop-latin\xe9");
  ASSERT_NE(s.win(), 0u) << s.process().errSoFar();
  EXPECT_EQ(s.text("_NET_WM_NAME"), "vorkell-desktop-latin\xc3\xa9");
}

TEST(DesktopHints, EachWindowType) {
  struct Case {
    const char *value;
    const char *atom;
    const char *warning;
  };
  const Case cases[] = {
      {"normal", "_NET_WM_WINDOW_TYPE_NORMAL", ""},
      {"dock", "_NET_WM_WINDOW_TYPE_DOCK", ""},
      {"desktop", "_NET_WM_WINDOW_TYPE_DESKTOP", ""},
      {"utility", "_NET_WM_WINDOW_TYPE_UTILITY", ""},
      {"panel", "_NET_WM_WINDOW_TYPE_NORMAL", "Warning:  unknown windowType 'panel', using normal.\n"},
  };
  // Each value gets a process of its own, ended at the close of the iteration. The whole of stderr
  // is compared, so a known type must say nothing and the unknown one must give exactly its one
  // warning.
  for (const Case &c : cases) {
    Shown s({"-xrm", std::string("*windowType: ") + c.value});
    ASSERT_NE(s.win(), 0u) << c.value << s.process().errSoFar();
    EXPECT_EQ(s.atoms("_NET_WM_WINDOW_TYPE"), std::set<std::string>{c.atom}) << c.value;
    EXPECT_EQ(s.process().errSoFar(), c.warning) << c.value;
  }
}

TEST(DesktopHints, EachWindowHintsWord) {
  struct Case {
    const char *value;
    // The exact set of states expected, so a state that was not asked for fails the case too. The
    // two flags below stand for separate properties: undecorated for _MOTIF_WM_HINTS, everyDesktop
    // for _NET_WM_DESKTOP. The word sticky therefore shows up twice, as a state and as a desktop.
    std::set<std::string> states;
    bool undecorated, everyDesktop;
    const char *warning;
  };
  const Case cases[] = {
      {"undecorated", {}, true, false, ""},
      {"below", {"_NET_WM_STATE_BELOW"}, false, false, ""},
      {"above", {"_NET_WM_STATE_ABOVE"}, false, false, ""},
      {"sticky", {"_NET_WM_STATE_STICKY"}, false, true, ""},
      {"skip_taskbar", {"_NET_WM_STATE_SKIP_TASKBAR"}, false, false, ""},
      {"skip_pager", {"_NET_WM_STATE_SKIP_PAGER"}, false, false, ""},
      // the desktop widget: every word at once, blanks and a stray comma
      {" undecorated ,below,sticky, skip_taskbar,skip_pager,",
       {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
        "_NET_WM_STATE_SKIP_PAGER"},
       true, true, ""},
      {"below,floating", {"_NET_WM_STATE_BELOW"}, false, false,
       "Warning:  unknown windowHints word 'floating' ignored.\n"},
  };
  for (const Case &c : cases) {
    Shown s({"-xrm", std::string("*windowHints: ") + c.value});
    ASSERT_NE(s.win(), 0u) << c.value << s.process().errSoFar();
    EXPECT_EQ(s.atoms("_NET_WM_STATE"), c.states) << c.value;
    std::vector<long> motif;
    std::string type;
    bool hasMotif = s.property("_MOTIF_WM_HINTS", &motif, &type);
    EXPECT_EQ(hasMotif, c.undecorated) << c.value;
    if (hasMotif) {
      EXPECT_EQ(type, "_MOTIF_WM_HINTS");
      // The five items are flags, functions, decorations, input mode and status, which is why the
      // checks look at items 0 and 2.
      ASSERT_EQ(motif.size(), 5u);
      EXPECT_EQ(motif[0], 2) << "the decorations field is given";
      EXPECT_EQ(motif[2], 0) << "no decorations";
    }
    std::vector<long> desktop;
    EXPECT_EQ(s.property("_NET_WM_DESKTOP", &desktop), c.everyDesktop) << c.value;
    if (c.everyDesktop) {
      ASSERT_EQ(desktop.size(), 1u);
      // All 32 bits set means every desktop. Both sides are cut to 32 bits because the value may
      // read as -1 in a longer long.
      EXPECT_EQ((unsigned long)desktop[0] & 0xFFFFFFFFUL, 0xFFFFFFFFUL);
    }
    EXPECT_EQ(s.process().errSoFar(), c.warning) << c.value;
  }
}

TEST(Placement, NegativeOffsetsSetTheMatchingGravity) {
  struct Case {
    const char *geometry;
    bool hasGravity;
    int gravity;
    bool fromRight, fromBottom;
  };
  // An explicit +10+10 must set the gravity flag even though north-west is the usual default; only
  // a geometry without offsets leaves the flag out.
  const Case cases[] = {
      {"184x158-0-0", true, SouthEastGravity, true, true},
      {"184x158+10+10", true, NorthWestGravity, false, false},
      {"184x158-0+10", true, NorthEastGravity, true, false},
      {"184x158+10-0", true, SouthWestGravity, false, true},
      {"184x158", false, 0, false, false},
  };
  for (const Case &c : cases) {
    Shown s({"-geometry", c.geometry});
    ASSERT_NE(s.win(), 0u) << c.geometry << s.process().errSoFar();
    XSizeHints hints;
    long supplied;
    // Asserted because hints is not filled in when the window has no such property.
    ASSERT_TRUE(XGetWMNormalHints(s.dpy(), s.win(), &hints, &supplied)) << c.geometry;
    EXPECT_EQ((hints.flags & PWinGravity) != 0, c.hasGravity) << c.geometry;
    if (c.hasGravity) {
      EXPECT_EQ(hints.win_gravity, c.gravity) << c.geometry;
    }
    // Without a window manager the window lands where the hint says: its
    // outer edge, border included, on the screen's edge.
    int screenW = DisplayWidth(s.dpy(), DefaultScreen(s.dpy()));
    int screenH = DisplayHeight(s.dpy(), DefaultScreen(s.dpy()));
    XWindowAttributes wa;
    ASSERT_TRUE(XGetWindowAttributes(s.dpy(), s.win(), &wa));
    int outerW = wa.width + 2 * wa.border_width, outerH = wa.height + 2 * wa.border_width;
    if (c.hasGravity) {
      // From the right, the outer right edge must meet the screen's: with a border of 1 on a
      // screen 1000 wide, x is 814, as 814 + 184 + 2 = 1000. From the left, x itself must be the
      // offset of 10.
      EXPECT_EQ(c.fromRight ? wa.x + outerW : wa.x, c.fromRight ? screenW : 10) << c.geometry;
      EXPECT_EQ(c.fromBottom ? wa.y + outerH : wa.y, c.fromBottom ? screenH : 10) << c.geometry;
    }
  }
}

TEST(Signals, TermAndIntEndTheProgramAsQDoes) {
  // A sample every 100 seconds: the wait between samples is long, and only
  // the signal itself can end it in time.
  for (int sig : {SIGTERM, SIGINT}) {
    Shown s({"-samplesPerSec", "0.01"});
    ASSERT_NE(s.win(), 0u) << s.process().errSoFar();
    // Sent only once the window is up, so the signal meets a running program and not one still
    // starting.
    s.process().kill(sig);
    vk::expectCleanEnd(s.process());
    // Ended through the destructors: the window is gone with the process.
    EXPECT_FALSE(vk::windowExists(s.dpy(), s.title())) << sig;
  }
}

// ---- without a display -----------------------------------------------------

std::vector<std::string> noDisplay() { return vk::cleanEnv({"DISPLAY="}); }

TEST(VersionWithoutDisplay, EachRequestPrintsTheVersion) {
  const std::vector<std::vector<std::string>> cases = {
      {"-v"}, {"-version"}, {"--version"}, {"--VERSION"},
      {"-display", ":999", "-v"},      // the named display is never opened
      {"-vmargin", "3", "-version"},   // an option's value is not a request
      {"-name", "other", "-v"},
  };
  for (const auto &args : cases) {
    std::vector<std::string> argv = {VORKELL_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    vk::RunResult r = vk::runToEnd(argv, noDisplay());
    EXPECT_EQ(r.status, 0) << args.back();
    EXPECT_EQ(r.err, "vorkell version: 1.8.1\n") << args.back();
    EXPECT_EQ(r.out, "");
  }
  // Unknown options before the request are reported as with a display.
  vk::RunResult r = vk::runToEnd({VORKELL_BINARY, "--foo", "-v"}, noDisplay());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Ignoring unknown option '--foo'.\nvorkell version: 1.8.1\n");
  // Words that only look like it still need the display.
  for (const char *notARequest : {"-vm", "-name"}) {
    // The -v after either word must not count as a request, so the run goes on to need a display
    // and ends with status 1.
    std::vector<std::string> argv = {VORKELL_BINARY, notARequest, "-v"};
    r = vk::runToEnd(argv, noDisplay());
    EXPECT_EQ(r.status, 1) << notARequest;
    EXPECT_EQ(r.err, "Can't open display named \nvorkell: no display: DISPLAY is not set and "
                     "-display was not given\n")
        << notARequest;
  }
}

TEST(VersionWithoutDisplay, AFailedWriteIsAnError) {
  struct Case {
    const char *command;
    int status;
  };
  const std::string bin = VORKELL_BINARY;
  // Every write to /dev/full fails with "No space left on device". The help goes to stdout and the
  // version to stderr, hence the different redirections. The /dev/null rows show that redirecting
  // alone does not change the status.
  const Case cases[] = {
      {"--help >/dev/full", 1},
      {"-h >/dev/full", 1},
      {"-v 2>/dev/full", 1},
      {"--version 2>/dev/full", 1},
      {"--help >/dev/null", 0},
      {"-v 2>/dev/null", 0},
  };
  for (const Case &c : cases) {
    // With exec the program replaces the shell, so the status is its own. The single quotes keep a
    // path with blanks in one piece.
    vk::RunResult r = vk::runToEnd({"sh", "-c", "exec '" + bin + "' " + c.command}, noDisplay());
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.err;
  }
  // The message can be checked for the help only: there stderr is still captured, while in the
  // version cases it is the very stream that fails.
  vk::RunResult r = vk::runToEnd({"sh", "-c", "exec '" + bin + "' --help >/dev/full"}, noDisplay());
  EXPECT_EQ(r.err, "Error:  cannot write the help: No space left on device\n");
}

} // namespace
