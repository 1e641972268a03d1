// The window wrapper on the test server: what it creates, the hints and
// properties the window manager reads, its handlers, colours, background
// and stipples, and its fatal errors.

#include "support/harness.h"
#include "app/metertable.h"
#include "x11/Xrm.h"
#include "x11/xwin.h"

#include <X11/Xatom.h>

#include <cstring>
#include <memory>

namespace {

// The steps the application's constructor takes, without meters: display,
// one resource merge, base handlers, a size as the layout would give it,
// then the window.
class TestWin : public XWin {
public:
  // The steps depend on each other: the merge needs the open display, XWinInit() gets the merged
  // database, and init() comes last, when name and size are set. The constructor makes a first
  // merge, which a process can do once, so one process has room for one TestWin.
  explicit TestWin(const std::vector<std::string> &args, const char *instance = "vorkell",
                   int width = 120, int height = 60)
      : db_("vorkell", instance) {
    // The program word differs from the window's name, so WM_COMMAND can be told apart from
    // WM_NAME.
    strings_.push_back("xwintest");
    strings_.insert(strings_.end(), args.begin(), args.end());
    // Pointers are taken only when strings_ is complete, since adding a word could move the ones
    // before it.
    for (std::string &s : strings_)
      argv_.push_back(&s[0]);
    argv_.push_back(nullptr);
    // A local count, because the merge lowers it as it removes options. init() gets the lowered
    // count, and that is what ends up in WM_COMMAND.
    int argc = (int)strings_.size();

    strncpy(displayName_, vk::testDisplay().c_str(), sizeof displayName_ - 1);
    openDisplay();
    db_.loadAndMergeResources(argc, argv_.data(), display_, resourceVocabulary());
    XWinInit(argc, argv_.data(), nullptr, &db_);
    name_ = "vorkell";
    // Set before init(), which replaces them only if the user named a size: "-geometry 100x50"
    // wins over 120x60, "+30+40" leaves it alone.
    winWidth_ = width;
    winHeight_ = height;
    init(argc, argv_.data());
  }

  int x() const { return winX_; }
  int y() const { return winY_; }
  long hintFlags() const { return sizeHints_->flags; }
  // your_event_mask holds what the asking connection selected, so the question must go over the
  // window's own display_. Asked over the test's connection it would not show the wrapper's
  // choice.
  long eventMask() {
    XWindowAttributes a;
    XGetWindowAttributes(display_, window_, &a);
    return a.your_event_mask;
  }
  // Waits until the server has carried out the drawing requests. The pixels are read over another
  // connection, which could otherwise be served first.
  void sync() { XSync(display_, False); }

  // Two more handlers for client messages, after the base one.
  std::vector<std::string> calls;
  void logClientMessages() {
    // The callbacks are members of TestWin but are stored as members of its base, hence the casts.
    // They are valid because the object they are called on is a TestWin.
    addEvent(new Event(this, ClientMessage, static_cast<EventCallBack>(&TestWin::first)));
    addEvent(new Event(this, ClientMessage, static_cast<EventCallBack>(&TestWin::second)));
  }

private:
  // XWinInit() is given its address and lookups go on after construction, so it is a member and
  // not a local of the constructor.
  Xrm db_;
  std::vector<std::string> strings_;
  std::vector<char *> argv_;

  void first(XEvent &) { calls.push_back("first"); }
  // Records the message type by name, so the test can tell which message led to which call. Xlib
  // allocates the name, and XFree() gives it back.
  void second(XEvent &e) {
    char *type = XGetAtomName(e.xclient.display, e.xclient.message_type);
    calls.push_back("second:" + std::string(type ? type : "?"));
    XFree(type);
  }
};

// A clean resource environment and a connection of the test's own.
class XWinTest : public testing::Test {
protected:
  // The environment is isolated before the test body builds a TestWin, whose merge would otherwise
  // read the user's own resource files.
  void SetUp() override {
    home_ = vk::isolateEnvironment();
    dpy_ = vk::openTestDisplay();
  }
  void TearDown() override { XCloseDisplay(dpy_); }

  // Finds the window by name over the test's connection, which proves that other clients can see
  // it. A mismatch is only recorded, so callers assert on the returned id before they use it.
  Window shown(TestWin &w) {
    Window found = vk::waitForWindow(dpy_, "vorkell");
    EXPECT_EQ(found, w.window());
    return found;
  }
  // The position is relative to the parent window. Root and depth are asked for only because
  // XGetGeometry() wants somewhere to put them.
  void geometry(Window w, int *x, int *y, unsigned *width, unsigned *height,
                unsigned *border) {
    Window root;
    unsigned depth;
    XGetGeometry(dpy_, w, &root, x, y, width, height, border, &depth);
  }
  std::string prop(Window w, const char *name) {
    // The line end is stripped so that a property can be compared with a one-line text.
    std::string s = vk::xprop(w, name);
    while (!s.empty() && s.back() == '\n')
      s.pop_back();
    return s;
  }

  std::string home_;
  Display *dpy_ = nullptr;
};

// ---- event masks -----------------------------------------------------------

TEST(XWinEvent, MaskFollowsTheEventType) {
  // These events reach a client that selected structure changes on the window itself or
  // substructure changes on its parent, so both bits are expected. CreateNotify is reported only
  // through the parent and has the one bit. The types with mask 0 at the end of the table are
  // delivered without being selected.
  const long structure = StructureNotifyMask | SubstructureNotifyMask;
  const struct {
    int type;
    long mask;
  } cases[] = {
      {KeyPress, KeyPressMask},
      {KeyRelease, KeyReleaseMask},
      {ButtonPress, ButtonPressMask},
      {ButtonRelease, ButtonReleaseMask},
      {MotionNotify, PointerMotionMask},
      {EnterNotify, EnterWindowMask},
      {LeaveNotify, LeaveWindowMask},
      {FocusIn, FocusChangeMask},
      {FocusOut, FocusChangeMask},
      {KeymapNotify, KeymapStateMask},
      {Expose, ExposureMask},
      {GraphicsExpose, ExposureMask},
      {NoExpose, ExposureMask},
      {VisibilityNotify, VisibilityChangeMask},
      {CreateNotify, SubstructureNotifyMask},
      {DestroyNotify, structure},
      {UnmapNotify, structure},
      {MapNotify, structure},
      {ReparentNotify, structure},
      {ConfigureNotify, structure},
      {GravityNotify, structure},
      {CirculateNotify, structure},
      {MapRequest, SubstructureRedirectMask},
      {ConfigureRequest, SubstructureRedirectMask},
      {CirculateRequest, SubstructureRedirectMask},
      {ResizeRequest, ResizeRedirectMask},
      {PropertyNotify, PropertyChangeMask},
      {ColormapNotify, ColormapChangeMask},
      {SelectionClear, 0},
      {SelectionRequest, 0},
      {SelectionNotify, 0},
      {ClientMessage, 0},
      {MappingNotify, 0},
  };
  // One capture spans the whole table: a known type must not set off the unknown-type message.
  testing::internal::CaptureStderr();
  for (const auto &c : cases) {
    // Neither a window nor a callback is needed, as the mask depends on the type alone.
    XWin::Event e(nullptr, c.type, nullptr);
    EXPECT_EQ(e.mask_, c.mask) << "event type " << c.type;
    EXPECT_EQ(e.type_, c.type);
    EXPECT_EQ(e.next_, nullptr);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(XWinEvent, UnknownTypeIsReportedAndSelectsNothing) {
  // Core event types start at 2 with KeyPress, so 0 and 1 lie just below the range, and LASTEvent
  // is one past its end. GenericEvent is inside the range but has no mask in the wrapper, so it
  // counts as unknown too.
  for (int type : {0, 1, GenericEvent, LASTEvent, 200, -3}) {
    testing::internal::CaptureStderr();
    XWin::Event e(nullptr, type, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "XWin::Event::Event() : unknown event type : " + std::to_string(type) + "\n");
    EXPECT_EQ(e.mask_, 0);
  }
}

// ---- the window ------------------------------------------------------------

TEST_F(XWinTest, DefaultWindow) {
  // Capture starts before the constructor, so a warning from any step up to the shown window fails
  // the test.
  testing::internal::CaptureStderr();
  TestWin win({});
  Window w = shown(win);
  ASSERT_TRUE(w);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // The built-in defaults' "184x158" is no size the user named: the
  // computed size stays.
  int x, y;
  unsigned width, height, border;
  geometry(w, &x, &y, &width, &height, &border);
  EXPECT_EQ(width, 120u);
  EXPECT_EQ(height, 60u);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(border, 1u);
  EXPECT_EQ(win.winWidth(), 120);
  EXPECT_EQ(win.winHeight(), 60);
  // An exact comparison: with no geometry from the user, no position flag of any kind may be set.
  EXPECT_EQ(win.hintFlags(), PSize);

  EXPECT_EQ(prop(w, "WM_NAME"), "WM_NAME(STRING) = \"vorkell\"");
  EXPECT_EQ(prop(w, "WM_ICON_NAME"), "WM_ICON_NAME(STRING) = \"vorkell\"");
  EXPECT_EQ(prop(w, "WM_CLASS"), "WM_CLASS(STRING) = \"vorkell\", \"Vorkell\"");
  EXPECT_EQ(prop(w, "WM_PROTOCOLS"), "WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW");
  EXPECT_EQ(prop(w, "WM_COMMAND"), "WM_COMMAND(STRING) = { \"xwintest\" }");
  XWMHints *hints = XGetWMHints(dpy_, w);
  ASSERT_TRUE(hints);
  // Masked to the two flags of interest, so further hints would not upset the test.
  EXPECT_EQ(hints->flags & (InputHint | StateHint), InputHint | StateHint);
  EXPECT_TRUE(hints->input);
  EXPECT_EQ(hints->initial_state, NormalState);
  XFree(hints);

  // Only the base handlers are registered: configure (structure masks);
  // client messages and mapping changes select nothing.
  EXPECT_EQ(win.eventMask(), StructureNotifyMask | SubstructureNotifyMask);

  EXPECT_EQ(win.bgPixel(), vk::namedPixel(dpy_, "grey77"));
  EXPECT_EQ(win.fgPixel(), BlackPixel(dpy_, DefaultScreen(dpy_)));
  // The server paints the background on its own time, so the pixel is waited for rather than read
  // once.
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 20, 20, vk::namedPixel(dpy_, "grey77")));
  XWindowAttributes a;
  XGetWindowAttributes(dpy_, w, &a);
  // With this gravity the server keeps the contents at the top left corner when the window is
  // resized.
  EXPECT_EQ(a.bit_gravity, NorthWestGravity);
}

TEST_F(XWinTest, GeometryWithSizeOnly) {
  TestWin win({"-geometry", "100x50", "extra"});
  Window w = shown(win);
  ASSERT_TRUE(w);
  int x, y;
  unsigned width, height, border;
  geometry(w, &x, &y, &width, &height, &border);
  EXPECT_EQ(width, 100u);
  EXPECT_EQ(height, 50u);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // The position is only the program's, so USPosition must be absent: a window manager takes that
  // flag as the user's own choice.
  EXPECT_EQ(win.hintFlags(), PSize | PPosition);
  // The command recorded for the session is what the option parse left.
  EXPECT_EQ(prop(w, "WM_COMMAND"), "WM_COMMAND(STRING) = { \"xwintest\", \"extra\" }");
}

TEST_F(XWinTest, GeometryWithPositionOnlyKeepsTheComputedSize) {
  TestWin win({"-geometry", "+30+40"}, "vorkell", 120, 60);
  Window w = shown(win);
  ASSERT_TRUE(w);
  int x, y;
  unsigned width, height, border;
  geometry(w, &x, &y, &width, &height, &border);
  EXPECT_EQ(width, 120u);
  EXPECT_EQ(height, 60u);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  // The wrapper's own record must agree with what the server reported above.
  EXPECT_EQ(win.x(), 30);
  EXPECT_EQ(win.y(), 40);
  // A position given: the gravity is said too, the plain one for offsets
  // from the top left.
  EXPECT_EQ(win.hintFlags(), PSize | USPosition | PWinGravity);
  // Read back from the server to check what a window manager would get, not just the wrapper's own
  // copy. Xlib allocates the structure, so it is released with XFree().
  XSizeHints *hints = XAllocSizeHints();
  long supplied;
  ASSERT_TRUE(XGetWMNormalHints(dpy_, w, hints, &supplied));
  EXPECT_TRUE(hints->flags & USPosition);
  EXPECT_EQ(hints->win_gravity, NorthWestGravity);
  XFree(hints);
}

TEST_F(XWinTest, NegativePositionCountsFromTheScreensFarEdges) {
  TestWin win({"-geometry", "-0-0"}, "vorkell", 120, 60);
  Window w = shown(win);
  ASSERT_TRUE(w);
  int x, y;
  unsigned width, height, border;
  geometry(w, &x, &y, &width, &height, &border);
  // The outer edge, one-pixel border included, on the screen's edges.
  EXPECT_EQ(border, 1u);
  // The test screen is 1024 by 768. The two border pixels come off along with the size, which
  // gives x = 902 and y = 706. Without them the right and bottom border would fall off the screen.
  EXPECT_EQ(x, 1024 - 120 - 2);
  EXPECT_EQ(y, 768 - 60 - 2);
}

TEST_F(XWinTest, ClassHintCarriesTheInstanceName) {
  TestWin win({}, "other");
  Window w = shown(win);
  ASSERT_TRUE(w);
  EXPECT_EQ(prop(w, "WM_CLASS"), "WM_CLASS(STRING) = \"other\", \"Vorkell\"");
}

TEST_F(XWinTest, DeleteWindowMessageEndsTheRunOtherMessagesDoNot) {
  TestWin win({});
  // Registered after the base handler and run after it, so once "second" is logged the base
  // handler has already dealt with that message.
  win.logClientMessages();
  Window w = shown(win);
  ASSERT_TRUE(w);
  // Pumps events until n calls are logged. Each message adds two, hence the steps 2, 4 and 6.
  auto handled = [&](size_t n) {
    return vk::waitUntil([&] {
      win.checkevent();
      return win.calls.size() >= n;
    });
  };

  vk::sendClientMessage(dpy_, w, "VK_OTHER", 0);
  ASSERT_TRUE(handled(2));
  // The right message type with a different protocol in its data: the handler must look at the
  // data and not end the run for every WM_PROTOCOLS message.
  vk::sendClientMessage(dpy_, w, "WM_PROTOCOLS",
                        (long)XInternAtom(dpy_, "WM_TAKE_FOCUS", False));
  ASSERT_TRUE(handled(4));
  EXPECT_EQ(win.done(), 0);

  vk::sendDeleteWindow(dpy_, w);
  ASSERT_TRUE(handled(6));
  EXPECT_EQ(win.done(), 1);
  // Every handler of the type runs, in the order registered.
  const std::vector<std::string> expected = {
      "first", "second:VK_OTHER", "first", "second:WM_PROTOCOLS",
      "first", "second:WM_PROTOCOLS"};
  EXPECT_EQ(win.calls, expected);
}

TEST_F(XWinTest, ConfigureKeepsPositionAndSizeCurrent) {
  TestWin win({});
  Window w = shown(win);
  ASSERT_TRUE(w);
  XMoveResizeWindow(dpy_, w, 7, 9, 300, 77);
  // The request sits in the test's own connection until flushed, and the loop below pumps only the
  // window's.
  XFlush(dpy_);
  EXPECT_TRUE(vk::waitUntil([&] {
    win.checkevent();
    return win.winWidth() == 300 && win.winHeight() == 77;
  }));
  // No further wait is needed, since one configure event carries both position and size.
  EXPECT_EQ(win.x(), 7);
  EXPECT_EQ(win.y(), 9);
}

TEST_F(XWinTest, UnknownColoursFallBackToWhiteAndBlackSilently) {
  testing::internal::CaptureStderr();
  TestWin win({"-xrm", "*background: no-such-colour", "-xrm", "*foreground: #zz"});
  Window w = shown(win);
  // Taken before the assertion, so that the capture is ended even if the test stops there.
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(w);
  EXPECT_EQ(err, "");
  const int screen = DefaultScreen(dpy_);
  EXPECT_EQ(win.bgPixel(), WhitePixel(dpy_, screen));
  EXPECT_EQ(win.fgPixel(), BlackPixel(dpy_, screen));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 20, 20, WhitePixel(dpy_, screen)));
  win.setForeground(win.fgPixel());
  win.drawFilledRectangle(10, 10, 4, 4);
  win.sync();
  // The 4x4 square has 16 pixels. All of them black means the fallback foreground really draws and
  // is not just reported.
  EXPECT_EQ(vk::countPixels(dpy_, w, 10, 10, 4, 4, BlackPixel(dpy_, screen)), 16);
}

TEST_F(XWinTest, NamedColours) {
  TestWin win({"-xrm", "*background: red", "-xrm", "*foreground: blue"});
  Window w = shown(win);
  ASSERT_TRUE(w);
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 20, 20, vk::namedPixel(dpy_, "red")));
  EXPECT_EQ(win.fgPixel(), vk::namedPixel(dpy_, "blue"));

  // Two connections that ask for the same named colour in the default colormap get the same pixel
  // value, so the numbers can be compared directly.
  EXPECT_EQ(win.allocColor("green2"), vk::namedPixel(dpy_, "green2"));
  testing::internal::CaptureStderr();
  // A direct request for an unknown colour is reported, unlike the silent fallback for the
  // background and foreground resources.
  win.allocColor("no-such-colour");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "XWin::allocColor() : failed to alloc : no-such-colour\n");
}

TEST_F(XWinTest, FontThatCannotBeLoadedIsFatal) {
  const std::string display = vk::testDisplay();
  // The window is built inside the child that EXPECT_EXIT starts, so the exit does not end the
  // test run. Both lines of the message are matched from start to end.
  EXPECT_EXIT(TestWin({"-font", "no-such-font"}), testing::ExitedWithCode(1),
              "^vorkell: display " + display + " cannot load font no-such-font\n"
              "vorkell: font: no font named 'no-such-font' on this display \\(xlsfonts "
              "lists them\\)\n$");
}

TEST_F(XWinTest, ResourceLookups) {
  TestWin win({"-title", "given"});
  EXPECT_STREQ(win.getResource("title"), "given");
  EXPECT_STREQ(win.getResource("font"), "6x10");
  EXPECT_STREQ(win.getResourceOrUseDefault("title", "other"), "given");
  EXPECT_STREQ(win.getResourceOrUseDefault("noSuchKey", "fallback"), "fallback");
  // The default is handed back as it is, null included, so a caller can use null to ask whether a
  // key exists.
  EXPECT_EQ(win.getResourceOrUseDefault("noSuchKey", nullptr), nullptr);
  // Without a default an unknown key ends the program, whereas Xrm's own getResource() returns
  // null for one. This runs in a child, and win stays usable here.
  EXPECT_EXIT(win.getResource("noSuchKey"), testing::ExitedWithCode(255),
              "^Error:  Couldn't find 'noSuchKey' resource in the resource database!\n$");
}

// ---- stipples ----------------------------------------------------------------

// Black pixels of an 8x8 fill at (10, 10) with stipple n.
int filled(TestWin &win, Display *dpy, Window w, int n) {
  // A stippled fill leaves the pixels between its dots alone. Without clearing first, the 48 black
  // pixels of stipple 1 would still be there when the 16 of stipple 3 are counted.
  win.clear();
  win.setForeground(win.fgPixel());
  win.setStipple(n);
  win.drawFilledRectangle(10, 10, 8, 8);
  win.sync();
  return vk::countPixels(dpy, w, 10, 10, 8, 8, BlackPixel(dpy, DefaultScreen(dpy)));
}

TEST_F(XWinTest, StipplesWhenEnabled) {
  TestWin win({"-xrm", "*enableStipple: true"});
  Window w = shown(win);
  ASSERT_TRUE(w);
  // Of 64 pixels, stipple 1 draws three quarters, 3 a quarter and 2 a half; 0 fills solidly. Index
  // 6 wraps to 2 and gives 32 again.
  EXPECT_EQ(filled(win, dpy_, w, 1), 48);
  EXPECT_EQ(filled(win, dpy_, w, 3), 16);
  EXPECT_EQ(filled(win, dpy_, w, 2), 32);
  // The checkerboard starts with a drawn pixel at the window's even corner.
  const unsigned long black = BlackPixel(dpy_, DefaultScreen(dpy_));
  // These reads rely on stipple 2 being the last one drawn. A pixel is set where x + y is even:
  // (10, 10) and (11, 11) are black, (11, 10) and (10, 11) are not.
  EXPECT_EQ(vk::pixelAt(dpy_, w, 10, 10), black);
  EXPECT_NE(vk::pixelAt(dpy_, w, 11, 10), black);
  EXPECT_NE(vk::pixelAt(dpy_, w, 10, 11), black);
  EXPECT_EQ(vk::pixelAt(dpy_, w, 11, 11), black);
  EXPECT_EQ(filled(win, dpy_, w, 6), 32); // the index wraps at four
  EXPECT_EQ(filled(win, dpy_, w, 0), 64);
}

TEST_F(XWinTest, StipplesOffByDefault) {
  TestWin win({});
  Window w = shown(win);
  ASSERT_TRUE(w);
  // Both indexes fill all 64 pixels, so setStipple() has no effect unless the resource turns
  // stipples on.
  EXPECT_EQ(filled(win, dpy_, w, 2), 64);
  EXPECT_EQ(filled(win, dpy_, w, 3), 64);
}

// ---- background picture ----------------------------------------------------

std::string redPicture() {
  std::string path = vk::makeTempDir("xpm") + "/red.xpm";
  // A picture of 4 by 4 pixels with one colour and one character per pixel.
  vk::writeFile(path, "/* XPM */\n"
                      "static char *red[] = {\n"
                      "\"4 4 1 1\",\n"
                      "\"r c red\",\n"
                      "\"rrrr\",\n\"rrrr\",\n\"rrrr\",\n\"rrrr\"};\n");
  return path;
}

TEST_F(XWinTest, BackgroundPicture) {
  TestWin win({"-xrm", "*pixmapName: " + redPicture()});
  Window w = shown(win);
  ASSERT_TRUE(w);
  const unsigned long red = vk::namedPixel(dpy_, "red");
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 20, 20, red));
  // The area is sixteen times that of the 4x4 picture, so 256 red pixels show that it is repeated
  // and not drawn once.
  EXPECT_EQ(vk::countPixels(dpy_, w, 0, 0, 16, 16, red), 256);
}

TEST_F(XWinTest, MissingBackgroundPictureLeavesThePlainBackground) {
  testing::internal::CaptureStderr();
  TestWin win({"-xrm", "*pixmapName: /nonexistent/picture.xpm"});
  Window w = shown(win);
  // Both lines are expected and nothing else. The picture is optional, so the constructor goes on
  // and the default grey77 fills the window.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Pixmap /nonexistent/picture.xpm not found\nDefaulting to blank\n");
  ASSERT_TRUE(w);
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 20, 20, vk::namedPixel(dpy_, "grey77")));
}

TEST_F(XWinTest, TransparentWinsOverABackgroundPicture) {
  TestWin win({"-xrm", "*pixmapName: " + redPicture(), "-xrm", "*transparent: TRUE"});
  Window w = shown(win);
  ASSERT_TRUE(w);
  // The parent's (the root's) background shows, not the picture.
  win.clear();
  win.sync();
  // Only the absence of red is checked, as the root's own colour does not matter here. The clear
  // and the sync come first, so that the count sees a freshly painted background.
  EXPECT_EQ(vk::countPixels(dpy_, w, 0, 0, 16, 16, vk::namedPixel(dpy_, "red")), 0);
}

} // namespace
