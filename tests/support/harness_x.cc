// The private X server and what the tests read back from windows.

#include "support/harness.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <ctime>
#include <random>
#include <set>

namespace vk {

namespace {

// Taken during static initialization, so a forked copy of the test process sees a different
// getpid() and leaves its parent's server running when it exits.
const pid_t ownerPid = getpid();
bool xvfbAsked = false;
// The string is created on first use and never destroyed, so neither initialization nor exit order
// matters to its users.
std::string &serverScreen() {
  static std::string &screen = *new std::string("1024x768x24");
  return screen;
}
int &serverDpi() {
  static int dpi = 0;
  return dpi;
}
pid_t xvfbPid = -1;
std::string *xvfbLog = new std::string;

// Runs both at exit and after a failed try. Setting xvfbPid back to -1 at the end makes a repeated
// call harmless, which matters because a process ID may be reused once the child has been waited
// for.
void stopXvfb() {
  if (getpid() != ownerPid || xvfbPid <= 0)
    return;
  kill(xvfbPid, SIGTERM);
  // A server now and then sleeps through its SIGTERM; the test process
  // must end all the same.
  int st;
  // The successful waitpid also reaps the child, so the SIGKILL branch is needed only when ten
  // seconds of polling have not collected it.
  bool ended = waitUntil([] { return waitpid(xvfbPid, nullptr, WNOHANG) == xvfbPid; }, 10);
  if (!ended) {
    kill(xvfbPid, SIGKILL);
    waitpid(xvfbPid, &st, 0);
  }
  xvfbPid = -1;
}

[[noreturn]] void xvfbFailed(const std::string &why, const std::string &log) {
  std::cerr << "vktest: cannot start Xvfb: " << why << "\n" << readFile(log);
  exit(1);
}

// Reads the display number that Xvfb writes once it accepts connections.
std::string readDisplayNumber(int fd, const std::string &log) {
  std::string number;
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The number counts as complete only at its newline: "12" alone may still become "123". A poll
  // that times out or is interrupted returns to the top, where the deadline decides.
  while (number.empty() || number.back() != '\n') {
    int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                   limit - std::chrono::steady_clock::now())
                   .count();
    if (left <= 0)
      xvfbFailed("no display number in time", log);
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0)
      continue;
    char c;
    // End of file can be seen here only because tryXvfb closes the parent's write end before
    // calling; with that end open, a dead server would look like a slow one until the time limit.
    ssize_t n = read(fd, &c, 1);
    if (n <= 0)
      return ""; // it ended: the display is taken
    number += c;
  }
  number.pop_back();
  return number;
}

// One try on display number n: the display Xvfb reports, or empty when it
// failed (the number taken, or no answer).
std::string tryXvfb(int n, const std::string &log) {
  int fds[2];
  if (pipe(fds) != 0)
    xvfbFailed("pipe", log);
  // Empties the stdio buffers before the fork, so the child does not inherit a copy of pending
  // output.
  fflush(nullptr);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    // Ties the server's life to the test process even when that is killed without running its exit
    // handlers. The parent may already have gone before prctl took effect, and then no signal
    // would come, so its process ID is compared afterwards.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
      _exit(127);
    close(fds[0]);
    int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(logFd, 1);
    dup2(logFd, 2);
    std::string fd = std::to_string(fds[1]);
    std::string display = ":" + std::to_string(n);
    std::vector<std::string> args = {"Xvfb", display, "-displayfd", fd, "-screen", "0",
                                     serverScreen(), "-nolisten", "tcp", "-ac", "-noreset"};
    if (serverDpi() > 0) {
      args.push_back("-dpi");
      args.push_back(std::to_string(serverDpi()));
    }
    // Built only once args is complete: the pointers lead into its strings, and a later push_back
    // could move them.
    std::vector<char *> argv;
    for (std::string &a : args)
      argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execvp("Xvfb", argv.data());
    perror("exec Xvfb");
    _exit(127);
  }
  // -noreset: a server that resets when its last client leaves refuses
  // connections for a moment, and the tests connect and leave all the time.
  close(fds[1]);
  if (pid < 0)
    xvfbFailed("fork", log);
  // Recorded before the wait for the number, so that if xvfbFailed calls exit, the handler
  // registered in startXvfb can still stop this server.
  xvfbPid = pid;
  std::string number = readDisplayNumber(fds[0], log);
  close(fds[0]);
  if (number.empty()) {
    stopXvfb();
    return "";
  }
  std::string display = ":" + number;
  // Other test processes start and stop servers at the same time; make sure
  // this one really answers before handing it out.
  Display *dpy = nullptr;
  waitUntil([&] { return (dpy = XOpenDisplay(display.c_str())) != nullptr; }, 5);
  if (dpy) {
    XCloseDisplay(dpy);
    return display;
  }
  stopXvfb();
  return "";
}

// Tries up to 20 display numbers. Each try appends to the same log, so the text printed on final
// failure covers them all.
std::string startXvfb() {
  std::string log = makeTempDir("xvfb") + "/xvfb.log";
  *xvfbLog = log;
  atexit(stopXvfb);
  // A random number well above the ones servers pick for themselves: a
  // server that has just ended and one that has just started on the same
  // number can spoil each other's socket, and many test processes start and
  // stop servers at once.
  std::mt19937 random((unsigned)getpid() ^ (unsigned)time(nullptr));
  // The seed mixes process ID and time, so test processes started within the same second still get
  // different seeds.
  std::uniform_int_distribution<int> pick(1000, 30000);
  for (int attempt = 0; attempt < 20; attempt++) {
    std::string display = tryXvfb(pick(random), log);
    if (!display.empty())
      return display;
  }
  xvfbFailed("it never answered", log);
}

// Errors on the test's own connections (a window gone between two
// requests) are expected; others go to the handler that was there before.
std::set<Display *> &ownDisplays() {
  static auto *displays = new std::set<Display *>;
  return *displays;
}
XErrorHandler previousHandler = nullptr;

// Returning 0 lets Xlib carry on, and the failed call then reports through its own result, such as
// a null image from XGetImage. Xlib's default handler would end the test process instead.
int quietErrors(Display *dpy, XErrorEvent *event) {
  if (ownDisplays().count(dpy) || !previousHandler)
    return 0;
  return previousHandler(dpy, event);
}

std::string hexId(Window w) {
  char buf[32];
  snprintf(buf, sizeof buf, "0x%lx", (unsigned long)w);
  return buf;
}

// A window without WM_NAME, or one that has vanished since it was listed, gives an empty string.
std::string windowName(Display *dpy, Window w) {
  char *name = nullptr;
  std::string out;
  if (XFetchName(dpy, w, &name) && name) {
    out = name;
    XFree(name);
  }
  return out;
}

// The top-level window named name; viewable only when asked.
Window findWindow(Display *dpy, const std::string &name, bool viewable) {
  Window root = DefaultRootWindow(dpy), parent, *children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  // Only direct children of the root are listed, so a window reparented into a frame would not be
  // found by its name.
  if (!XQueryTree(dpy, root, &root, &parent, &children, &count))
    return 0;
  // A namesake that is not yet viewable does not end the search; a later child with the same name
  // can still match.
  for (unsigned int i = 0; i < count && !found; i++) {
    if (windowName(dpy, children[i]) != name)
      continue;
    XWindowAttributes a;
    if (!viewable || (XGetWindowAttributes(dpy, children[i], &a) &&
                      a.map_state == IsViewable))
      found = children[i];
  }
  if (children)
    XFree(children);
  return found;
}

// Propagation is on: if no client selected this event type on w, the server offers it to the
// ancestors, much as it does for real keys.
void sendKeyEvent(Display *dpy, Window w, int type, unsigned int keycode,
                  unsigned int state) {
  XEvent ev;
  memset(&ev, 0, sizeof ev);
  XKeyEvent &k = ev.xkey;
  k.type = type;
  k.display = dpy;
  k.window = w;
  k.root = DefaultRootWindow(dpy);
  k.subwindow = None;
  k.time = CurrentTime;
  k.x = k.y = 1;
  k.same_screen = True;
  k.keycode = keycode;
  k.state = state;
  XSendEvent(dpy, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &ev);
}

} // namespace

// The settings are read only while the server is being started, so they must come before the first
// testDisplay or openTestDisplay call; later ones are refused rather than silently ignored.
bool configureTestServer(const std::string &screen, int dpi) {
  if (xvfbAsked)
    return false;
  serverScreen() = screen;
  serverDpi() = dpi;
  return true;
}

const std::string &testDisplay() {
  // Set before the static below is initialized, which starts the server on the first call; later
  // calls return the same string.
  xvfbAsked = true;
  static const std::string &display = *new std::string(startXvfb());
  return display;
}

Display *openTestDisplay() {
  Display *dpy = XOpenDisplay(testDisplay().c_str());
  if (!dpy) {
    std::cerr << "vktest: cannot open the test display " << testDisplay() << "\n"
              << readFile(*xvfbLog);
    exit(1);
  }
  ownDisplays().insert(dpy);
  // The handler is installed just once. A second installation would save quietErrors as its own
  // predecessor, and an error on a foreign connection would then recurse without end.
  static bool installed = false;
  if (!installed) {
    previousHandler = XSetErrorHandler(quietErrors);
    installed = true;
  }
  return dpy;
}

Window waitForWindow(Display *dpy, const std::string &name, double timeoutSec) {
  Window found = 0;
  waitUntil([&] { return (found = findWindow(dpy, name, true)) != 0; }, timeoutSec);
  return found;
}

Window waitForWindow(Display *dpy, const std::string &name, Process &app,
                     double timeoutSec) {
  Window found = 0;
  waitUntil([&] { return (found = findWindow(dpy, name, true)) != 0 || !app.running(); },
            timeoutSec);
  // Looks once more, for a window that became viewable between the last search and the end of the
  // wait.
  return found ? found : findWindow(dpy, name, true);
}

bool windowExists(Display *dpy, const std::string &name) {
  return findWindow(dpy, name, false) != 0;
}

std::string xprop(Window w, const std::string &prop) {
  RunResult r = runToEnd({"xprop", "-display", testDisplay(), "-id", hexId(w), prop});
  return r.status == 0 ? r.out : "";
}

std::string xwininfo(Window w) {
  RunResult r = runToEnd({"xwininfo", "-display", testDisplay(), "-id", hexId(w)});
  return r.status == 0 ? r.out : "";
}

// An unreadable pixel gives all bits set, which no pixel of a 24-bit screen can equal, so
// waitForPixel simply keeps polling while the window is not yet viewable.
unsigned long pixelAt(Display *dpy, Window w, int x, int y) {
  XImage *img = XGetImage(dpy, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img)
    return ~0UL;
  unsigned long p = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  return p;
}

std::vector<unsigned long> windowPixels(Display *dpy, Window w) {
  XWindowAttributes a;
  std::vector<unsigned long> out;
  if (!XGetWindowAttributes(dpy, w, &a))
    return out;
  // Pixel (x, y) ends up at index y * width + x: in a window 184 wide, (66, 17) is element 17 *
  // 184 + 66 = 3194.
  XImage *image = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image)
    return out;
  for (int y = 0; y < a.height; y++)
    for (int x = 0; x < a.width; x++)
      out.push_back(XGetPixel(image, x, y));
  XDestroyImage(image);
  return out;
}

unsigned long namedPixel(Display *dpy, const char *colour) {
  XColor screen, exact;
  Colormap cmap = DefaultColormap(dpy, DefaultScreen(dpy));
  if (!XAllocNamedColor(dpy, cmap, colour, &screen, &exact)) {
    std::cerr << "vktest: unknown colour " << colour << "\n";
    return ~0UL;
  }
  return screen.pixel;
}

bool waitForPixel(Display *dpy, Window w, int x, int y, unsigned long pixel,
                  double timeoutSec) {
  return waitUntil([&] { return pixelAt(dpy, w, x, y) == pixel; }, timeoutSec);
}

int countPixels(Display *dpy, Window w, int x, int y, int width, int height,
                unsigned long pixel) {
  // An unreadable rectangle, for instance one reaching outside the window, gives -1, which keeps
  // it apart from a true count of 0.
  XImage *img = XGetImage(dpy, w, x, y, width, height, AllPlanes, ZPixmap);
  if (!img)
    return -1;
  int n = 0;
  for (int j = 0; j < height; j++)
    for (int i = 0; i < width; i++)
      n += XGetPixel(img, i, j) == pixel;
  XDestroyImage(img);
  return n;
}

bool savePNG(Window w, const std::string &path) {
  // Display, window and path go in as $1 to $3, with "sh" filling $0, so the shell never parses
  // their text. The pipeline's status is that of convert alone, hence the extra check that the
  // file has content.
  RunResult r = runToEnd({"sh", "-c",
                          "xwd -display \"$1\" -id \"$2\" -silent | "
                          "convert xwd:- png:\"$3\"",
                          "sh", testDisplay(), hexId(w), path});
  return r.status == 0 && !readFile(path).empty();
}

void sendKey(Display *dpy, Window w, const char *keysymName) {
  KeySym sym = XStringToKeysym(keysymName);
  KeyCode code = XKeysymToKeycode(dpy, sym);
  unsigned int state = 0;
  // Adds Shift only when the symbol sits on the key's second level and not its first. On a US
  // layout "q" is sent with state 0, while "Q" has the same keycode and gets ShiftMask.
  if (code && XkbKeycodeToKeysym(dpy, code, 0, 0) != sym &&
      XkbKeycodeToKeysym(dpy, code, 0, 1) == sym)
    state = ShiftMask;
  sendKeyEvent(dpy, w, KeyPress, code, state);
  sendKeyEvent(dpy, w, KeyRelease, code, state);
  XFlush(dpy);
}

void sendClientMessage(Display *dpy, Window w, const char *type, long data0) {
  XEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.xclient.type = ClientMessage;
  ev.xclient.display = dpy;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(dpy, type, False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = data0;
  ev.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the message to the client that created the
  // window, whatever events it selected.
  XSendEvent(dpy, w, False, NoEventMask, &ev);
  XFlush(dpy);
}

void sendExpose(Display *dpy, Window w, int count) {
  XEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.xexpose.type = Expose;
  ev.xexpose.display = dpy;
  ev.xexpose.window = w;
  ev.xexpose.width = 10;
  ev.xexpose.height = 10;
  ev.xexpose.count = count;
  // There is no flush here, unlike in the other senders: the event waits in the output buffer
  // until a later flush or a request that needs a reply.
  XSendEvent(dpy, w, False, ExposureMask, &ev);
}

// Asks the window to close as a window manager does, with the WM_DELETE_WINDOW atom as the first
// data item.
void sendDeleteWindow(Display *dpy, Window w) {
  sendClientMessage(dpy, w, "WM_PROTOCOLS",
                    (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False));
}

// ---- a test with its own display connection ---------------------------------

void DisplayTest::SetUp() { dpy_ = openTestDisplay(); }

// Also runs when a derived SetUp skipped before opening the connection, and dpy_ is then still
// null.
void DisplayTest::TearDown() {
  if (dpy_)
    XCloseDisplay(dpy_);
}

unsigned long DisplayTest::px(const char *colour) {
  return namedPixel(dpy_, colour);
}

int DisplayTest::inText(Window w, int x, int baseline, int width,
                        const char *colour) {
  // Covers rows baseline - 9 to baseline + 1; a baseline of 20 means rows 11 to 21.
  return countPixels(dpy_, w, x, baseline - 9, width, 11, px(colour));
}

// The program must also have written nothing to standard error, since expectCleanEnd is left with
// its empty default.
void DisplayTest::quit(Process &p, Window w) {
  sendKey(dpy_, w, "q");
  expectCleanEnd(p);
}

} // namespace vk
