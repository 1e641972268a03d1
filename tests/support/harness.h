#ifndef VORKELL_TEST_HARNESS_H
#define VORKELL_TEST_HARNESS_H

// What the tests share: a private X server, running the real binary, fixture
// trees over /proc, and reading back what the window shows.

// Xlib's None and Bool macros spoil gtest's headers when X was included
// first; keep them out of the way while gtest comes in.
#pragma push_macro("None")
#pragma push_macro("Bool")
#undef None
#undef Bool
#include <gtest/gtest.h>
#pragma pop_macro("Bool")
#pragma pop_macro("None")

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

namespace vk {

// ---- X server ---------------------------------------------------------
// One Xvfb per test process, started on first use on a free display
// ("Xvfb -displayfd"), 1024x768x24, killed when the process exits.
const std::string &testDisplay(); // e.g. ":12"
Display *openTestDisplay();       // a new connection to it; fatal on failure
// Another screen ("3840x2160x24") and resolution in dots per inch (0: the
// server's own) for the server: false once it has been asked for.
bool configureTestServer(const std::string &screen, int dpi);

// ---- environment --------------------------------------------------------
// A fresh empty directory under the build tree's test area, removed at exit.
std::string makeTempDir(const std::string &tag);
// Puts this process in a clean resource environment: HOME is a fresh empty
// directory, XENVIRONMENT and XAPPLRESDIR are unset.  Returns the new HOME.
std::string isolateEnvironment();
void writeFile(const std::string &path, const std::string &text);
std::string readFile(const std::string &path);
std::string hostName(); // as gethostname gives it

// ---- processes ----------------------------------------------------------
struct RunResult {
  int status = -1;    // exit status, or 128 + signal number
  bool timedOut = false;
  std::string err;    // everything written to standard error
  std::string out;    // everything written to standard output
};

// A child process with its standard output and error captured into files.
// env entries are "KEY=VALUE" added to (or replacing in) the child's
// environment; "KEY=" with nothing after unsets KEY.
class Process {
public:
  Process(const std::vector<std::string> &argv,
          const std::vector<std::string> &env = {});
  // A forked copy of this process that runs body and exits with its value
  // (for code that may run only once per process, or that ends it).
  explicit Process(const std::function<int()> &body);
  ~Process(); // kills the child if still running
  int pid() const { return pid_; }
  bool running();
  // Waits for the end; returns false when it did not end in time.
  bool wait(double timeoutSec = 60);
  void kill(int sig = 15);
  RunResult result(); // after wait(): status and captured text
  std::string errSoFar() const;

private:
  int pid_ = -1;
  int status_ = -1;
  bool ended_ = false;
  std::string outPath_, errPath_;

  void openOutputs(int *outFd, int *errFd);
  Process(const Process &) = delete;
  Process &operator=(const Process &) = delete;
};

RunResult runToEnd(const std::vector<std::string> &argv,
                   const std::vector<std::string> &env = {},
                   double timeoutSec = 60);

// Runs body in a forked child (see Process) and waits for its end.
RunResult runInChild(const std::function<int()> &body, double timeoutSec = 60);

// {VORKELL_BINARY, "-display", testDisplay(), args...}
std::vector<std::string> vorkellArgv(const std::vector<std::string> &args = {});
// The environment every binary run starts with: HOME a fresh empty
// directory, XENVIRONMENT and XAPPLRESDIR unset, DISPLAY the test display.
std::vector<std::string> cleanEnv(const std::vector<std::string> &extra = {});

// "-title title -geometry 184x158 -font 6x10", the meters shown by default
// (load, cpu, mem, swap, page, int) switched off, then more: only the meters
// under test, whose rows land where the layout arithmetic puts them.  With
// the 6x10 font the title column is 66 pixels, each legend line 12, and
// bars are 112 wide.
std::vector<std::string> pinnedWindowArgs(const std::string &title,
                                          const std::vector<std::string> &more);

// Waits for p's end and expects a gentle one: status 0, err on standard
// error, nothing on standard output.
void expectCleanEnd(Process &p, const std::string &err = "");

// The first /dev/ttyS0 to 9 with a UART behind it, its I/O base in *base
// when asked for; -1 when there is none.
int serialPortWithUart(unsigned short *base = nullptr);

// One line of /proc/diskstats for a device whose read and written sector
// counts are both sectors.
std::string diskStatsLine(const char *major, const char *minor, const char *name,
                          unsigned long long sectors);

// ---- a fixture tree over /proc -----------------------------------------
// Copies tests/fixtures/proc/<name> (or an empty tree when name is empty)
// to a temporary directory that a test may change further, and wraps a
// command so that it runs in a private mount namespace with that tree
// bind-mounted over /proc.  /proc/self and /proc/thread-self still lead to
// the real process entries, so sanitizers and the C library work.
class ProcFixture {
public:
  explicit ProcFixture(const std::string &name = "");
  const std::string &root() const { return root_; }
  void write(const std::string &rel, const std::string &text);
  void remove(const std::string &rel);
  // Replaces a file in one step, so that a running binary never finds it
  // missing or half written.
  void replace(const std::string &rel, const std::string &text) const;
  std::vector<std::string> wrap(const std::vector<std::string> &argv) const;
  // Puts a copy of tests/fixtures/sys/<name> (an empty tree when name is
  // empty) over /sys as well, for the command that wrap gives from then on.
  void overSys(const std::string &name = "");
  const std::string &sysRoot() const { return sysRoot_; } // "" without one
  // True when this process can make the namespace (root, unshare present);
  // otherwise why says what is missing.
  static bool available(std::string *why = nullptr);

private:
  std::string root_;
  std::string sysRoot_;
};
#define VK_REQUIRE_PROC_FIXTURE()                                           \
  do {                                                                       \
    std::string why_;                                                        \
    if (!vk::ProcFixture::available(&why_))                                  \
      GTEST_SKIP() << "needs a private mount namespace: " << why_;           \
  } while (0)

// ---- waiting ---------------------------------------------------------------
// Polls cond every 20 ms until it holds or timeoutSec passes.
bool waitUntil(const std::function<bool()> &cond, double timeoutSec = 30);

// ---- windows -------------------------------------------------------------
// The top-level window (child of the root) whose WM_NAME is name, waited for
// until it is mapped and viewable; 0 when it does not appear in time.
Window waitForWindow(Display *dpy, const std::string &name,
                     double timeoutSec = 30);
// The same, but gives up at once when app has ended without showing it.
Window waitForWindow(Display *dpy, const std::string &name, Process &app,
                     double timeoutSec = 30);
bool windowExists(Display *dpy, const std::string &name);
// Output of "xprop -display D -id W prop" (empty when it fails).
std::string xprop(Window w, const std::string &prop);
// Output of "xwininfo -display D -id W".
std::string xwininfo(Window w);
unsigned long pixelAt(Display *dpy, Window w, int x, int y);
// Every pixel of the window, row by row; empty when it cannot be read.
std::vector<unsigned long> windowPixels(Display *dpy, Window w);
unsigned long namedPixel(Display *dpy, const char *colour);
// Polls until the pixel at (x, y) equals pixel.
bool waitForPixel(Display *dpy, Window w, int x, int y, unsigned long pixel,
                  double timeoutSec = 30);
// Count of pixels equal to pixel in the rectangle.
int countPixels(Display *dpy, Window w, int x, int y, int width, int height,
                unsigned long pixel);
// Writes the window's picture as PNG (through xwd and ImageMagick).
bool savePNG(Window w, const std::string &path);
void sendKey(Display *dpy, Window w, const char *keysymName);
void sendDeleteWindow(Display *dpy, Window w);
// An Expose event of a 10x10 area with the given count, as the server sends.
void sendExpose(Display *dpy, Window w, int count);
void sendClientMessage(Display *dpy, Window w, const char *type, long data0);

// A test with its own connection to the test display in dpy_, closed at the
// end.  A SetUp of its own that may skip calls DisplayTest::SetUp last.
class DisplayTest : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  unsigned long px(const char *colour);
  // Pixels of a colour in the 6x10 text line whose baseline is at y.
  int inText(Window w, int x, int baseline, int width, const char *colour);
  // Quits the program with the key q and expects a clean end.
  void quit(Process &p, Window w);

  Display *dpy_ = nullptr;
};

} // namespace vk

#endif
