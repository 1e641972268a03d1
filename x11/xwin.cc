#include "x11/xwin.h"

#include "x11/colorscheme.h"

#include "util/die.h"
#include "util/userfile.h"
#include "x11/Xrm.h"
#include "x11/wmhints.h"

#include <X11/Xatom.h>
#include <X11/xpm.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <utility>
#include <strings.h>

bool isTrueValue(const char *value) {
  return value && strcasecmp(value, "True") == 0;
}

// A resource value as a message shows it: at most 200 bytes, the rest
// replaced by "...", so that a huge value cannot flood standard error.
static std::string shownValue(const char *value) {
  const size_t kShown = 200;
  std::string text(value, strnlen(value, kShown + 1));
  if (text.size() > kShown) {
    text.resize(kShown);
    text += "...";
  }
  return text;
}

static long maskForType(int type) {
  switch (type) {
  case KeyPress: return KeyPressMask;
  case KeyRelease: return KeyReleaseMask;
  case ButtonPress: return ButtonPressMask;
  case ButtonRelease: return ButtonReleaseMask;
  case MotionNotify: return PointerMotionMask;
  case EnterNotify: return EnterWindowMask;
  case LeaveNotify: return LeaveWindowMask;
  case FocusIn:
  case FocusOut: return FocusChangeMask;
  case KeymapNotify: return KeymapStateMask;
  case Expose:
  case GraphicsExpose:
  case NoExpose: return ExposureMask;
  case VisibilityNotify: return VisibilityChangeMask;
  case CreateNotify: return SubstructureNotifyMask;
  case DestroyNotify:
  case UnmapNotify:
  case MapNotify:
  case ReparentNotify:
  case ConfigureNotify:
  case GravityNotify:
  case CirculateNotify: return StructureNotifyMask | SubstructureNotifyMask;
  case MapRequest:
  case ConfigureRequest:
  case CirculateRequest: return SubstructureRedirectMask;
  case ResizeRequest: return ResizeRedirectMask;
  case PropertyNotify: return PropertyChangeMask;
  case ColormapNotify: return ColormapChangeMask;
  case SelectionClear:
  case SelectionRequest:
  case SelectionNotify:
  case ClientMessage:
  case MappingNotify: return 0; // cannot be selected
  default:
    warn("XWin::Event::Event() : unknown event type : %d\n", type);
    return 0;
  }
}

XWin::Event::Event(XWin *owner, int type, EventCallBack handler)
    : owner_(owner), handler_(handler), type_(type), mask_(maskForType(type)),
      next_(nullptr) {}

// The one window errors are looked at for, and the handler they went to
// before.
static XWin *errorsWindow = nullptr;
static XErrorHandler previousErrorHandler = nullptr;

XWin::XWin()
    : winX_(0), winY_(0), winWidth_(0), winHeight_(0), display_(nullptr),
      window_(0), gc_(nullptr), name_(""), fgPixel_(0),
      bgPixel_(0), wmHints_(nullptr), sizeHints_(nullptr), classHint_(nullptr),
      events_(nullptr), done_(0), wmProtocols_(0), wmDeleteWindow_(0),
      colormap_(0), defaultGeometry_(nullptr), xrm_(nullptr),
      stippleEnabled_(0) {
  windowNameProp_.value = nullptr;
  iconNameProp_.value = nullptr;
  displayName_[0] = '\0';
  for (Pixmap &p : stipples_)
    p = 0;
}

XWin::~XWin() {
  while (events_) {
    Event *next = events_->next_;
    delete events_;
    events_ = next;
  }
  if (windowNameProp_.value)
    XFree(windowNameProp_.value);
  if (iconNameProp_.value)
    XFree(iconNameProp_.value);
  if (sizeHints_)
    XFree(sizeHints_);
  if (wmHints_)
    XFree(wmHints_);
  if (classHint_)
    XFree(classHint_);
  if (!display_)
    return;
  for (Pixmap p : stipples_)
    if (p)
      XFreePixmap(display_, p);
  if (hatch_)
    XFreePixmap(display_, hatch_);
  if (gc_)
    XFreeGC(display_, gc_);
  font_.unload(); // while the connection is open
  if (window_ && !windowGone_)
    XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
  if (errorsWindow == this)
    errorsWindow = nullptr;
  TextFont::finishFaces();
}

void XWin::XWinInit(int, char **, const char *geometry, Xrm *xrm) {
  defaultGeometry_ = geometry;
  xrm_ = xrm;
  winX_ = winY_ = winWidth_ = winHeight_ = 0;
  name_ = "";
  done_ = 0;
  events_ = nullptr;
  addEvent(new Event(this, ConfigureNotify, &XWin::configureEvent));
  addEvent(new Event(this, ClientMessage, &XWin::deleteEvent));
  addEvent(new Event(this, MappingNotify, &XWin::mappingNotify));
  addEvent(new Event(this, DestroyNotify, &XWin::destroyEvent));
}

// Requests for the window that reached the server after another client
// destroyed it fail there; their errors may come in before the event that
// says so.  Any other error is handled as before (Xlib's handler ends the
// program).
int XWin::quietAboutGoneWindow(Display *display, XErrorEvent *error) {
  XWin *win = errorsWindow;
  if (win && display == win->display_) {
    if (win->windowGone_)
      return 0;
    if (error->resourceid == win->window_ &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
      win->windowGone();
      return 0;
    }
  }
  return previousErrorHandler ? previousErrorHandler(display, error) : 0;
}

void XWin::windowGone() {
  windowGone_ = true;
  done_ = 1;
}

void XWin::destroyEvent(XEvent &event) {
  if (event.xdestroywindow.window == window_)
    windowGone();
}

void XWin::openDisplay() {
  display_ = XOpenDisplay(displayName_);
  if (!display_) {
    // Xlib's name for it is empty when neither the option nor DISPLAY
    // gave one: say which display was tried, or that none was named.
    const char *env = getenv("DISPLAY");
    const char *tried = *displayName_ ? displayName_ : env;
    if (tried && *tried)
      die(1, "Can't open display named %s\nvorkell: cannot connect to the display %s\n",
          displayName_, shownValue(tried).c_str());
    die(1, "Can't open display named %s\nvorkell: no display: DISPLAY is %s and -display "
        "was not given\n", displayName_, env ? "empty" : "not set");
  }
  colormap_ = DefaultColormap(display_, DefaultScreen(display_));
}

// The size of the default bitmap font, 10 pixels at 96 dots per inch, in
// points: a face at this size looks as large on any screen.
static const double DEFAULT_FACE_POINTS = 7.5;

void XWin::setFont() {
  if (font_.loaded())
    return;
  const char *face = getResourceOrUseDefault("faceName", nullptr);
  if (face && *face) { // an empty name is no name
    loadFace(face);
    return;
  }
  // On a dense screen the bitmap font would be tiny: unless the user chose
  // a font, a scalable one of the same physical size takes its place.
  const char *dpiText = xrm_->getFullName("Xft.dpi", "Xft.Dpi");
  double dpi = dpiText ? strtod(dpiText, nullptr) : 0;
  // Without any scalable font on the machine the bitmap font will do.
  if (dpi > 120 && !xrm_->getUserResource("font") &&
      font_.loadFace(display_, DefaultScreen(display_), "monospace", facePoints())) {
    dpiScale_ = dpi / 96;
    return;
  }
  if (xrm_->getUserResource("faceSize"))
    warn("vorkell: faceSize: no effect without a face: name one with -fa or faceName\n");
  const char *fontName = getResource("font");
  if (font_.loadCore(display_, fontName))
    return;
  // Only a font the user named is worth ending for.
  if (!xrm_->getUserResource("font") && loadFallbackFont(fontName))
    return;
  configError(1, "%s: display %s cannot load font %s\nvorkell: font: no font named '%s' on "
              "this display (xlsfonts lists them)\n", name_, DisplayString(display_),
              fontName, shownValue(fontName).c_str());
}

bool XWin::loadFallbackFont(const char *fontName) {
  static const char FALLBACK[] = "fixed";
  if (!font_.loadCore(display_, FALLBACK))
    return false;
  warn("%s: display %s cannot load font %s\nvorkell: font: using %s instead; the "
       "default font comes with the misc fonts (Debian: xfonts-base)\n", name_,
       DisplayString(display_), fontName, FALLBACK);
  return true;
}

double XWin::facePoints() const {
  const char *sizeText = getResourceOrUseDefault("faceSize", nullptr);
  double points = sizeText ? strtod(sizeText, nullptr) : 0;
  if (!(points > 0 && points < 1000)) // nothing parsable, negative, NaN, absurd
    points = DEFAULT_FACE_POINTS;
  return points;
}

void XWin::loadFace(const char *name) {
  if (!font_.loadFace(display_, DefaultScreen(display_), name, facePoints())) {
    // A reload still draws with the face it had.
    if (!inConfigTrial())
      TextFont::finishFaces();
    const std::string &why = font_.faceLibraryError();
    if (why.empty())
      configError(1, "%s: cannot load font face %s\nvorkell: faceName: fontconfig has no "
                  "face '%s' (fc-list lists them)\n", name_, name, shownValue(name).c_str());
    else
      configError(1, "%s: cannot load font face %s\n%s: %s\n", name_, name, name_, why.c_str());
  }
}

const char *XWin::colourResource(const char *key) const {
  const char *value = getResource(key);
  if (xrm_->getUserResource(key))
    return value;
  const char *scheme = schemeColour(getResourceOrUseDefault("colorScheme", "classic"), key, value);
  return scheme ? scheme : value;
}

unsigned long XWin::colorOrDefault(const char *resource, unsigned long fallback) {
  XColor colour;
  if (XParseColor(display_, colormap_, colourResource(resource), &colour) &&
      XAllocColor(display_, colormap_, &colour))
    return colour.pixel;
  return fallback;
}

void XWin::setColors() {
  const char *scheme = getResourceOrUseDefault("colorScheme", "classic");
  if (!knownScheme(scheme)) {
    const char *p = scheme + strspn(scheme, " \t");
    warn("Warning:  unknown colorScheme '%s', using classic.\n",
         std::string(p, strcspn(p, " \t!")).c_str());
  }
  int screen = DefaultScreen(display_);
  bgPixel_ = colorOrDefault("background", WhitePixel(display_, screen));
  fgPixel_ = colorOrDefault("foreground", BlackPixel(display_, screen));
}

void XWin::init(int argc, char **argv) {
  setFont();
  setColors();
  getGeometry();

  Pixmap background = 0;
  bool haveBackground = getPixmap(&background);

  int screen = DefaultScreen(display_);
  errorsWindow = this;
  XErrorHandler previous = XSetErrorHandler(&XWin::quietAboutGoneWindow);
  if (previous != &XWin::quietAboutGoneWindow)
    previousErrorHandler = previous;
  window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen),
                                sizeHints_->x, sizeHints_->y, sizeHints_->width,
                                sizeHints_->height, borderWidth, fgPixel_, bgPixel_);
  setHints(argc, argv);

  XGCValues gcv;
  gcv.font = font_.coreId();
  gcv.foreground = fgPixel_;
  gcv.background = bgPixel_;
  unsigned long gcMask = GCForeground | GCBackground;
  if (!font_.isFace())
    gcMask |= GCFont;
  gc_ = XCreateGC(display_, window_, gcMask, &gcv);
  foreground_ = fgPixel_;
  font_.attach(window_, DefaultVisual(display_, screen), colormap_);

  XSetWindowAttributes xswa;
  xswa.colormap = colormap_;
  xswa.bit_gravity = NorthWestGravity;
  XChangeWindowAttributes(display_, window_, CWColormap | CWBitGravity, &xswa);

  if (haveBackground)
    XSetWindowBackgroundPixmap(display_, window_, background);
  // Transparency wins over a background picture.
  if (isTrue("transparent"))
    XSetWindowBackgroundPixmap(display_, window_, ParentRelative);

  for (Event *e = events_; e; e = e->next_)
    selectEvents(e->mask_);

  XMapWindow(display_, window_);
  XFlush(display_);

  if (!XGetWindowAttributes(display_, window_, &attributes_))
    die(2, "Error getting attributes of Main.\n");

  stippleEnabled_ = isTrue("enableStipple") ? 1 : 0;
  // Making the first bitmap has Xlib load its cursor libraries, about a
  // millisecond of start-up: only stippling needs the bitmaps.
  if (stippleEnabled_)
    makeStipples();
}

void XWin::swapFont(TextFont &other, double &otherScale) {
  font_.swap(other);
  std::swap(dpiScale_, otherScale);
}

void XWin::restyle() {
  setColors();
  XSetWindowBorder(display_, window_, fgPixel_);
  XSetWindowBackground(display_, window_, bgPixel_);
  Pixmap picture = 0;
  if (getPixmap(&picture)) {
    XSetWindowBackgroundPixmap(display_, window_, picture);
    XFreePixmap(display_, picture); // the window keeps its own copy
  }
  if (isTrue("transparent"))
    XSetWindowBackgroundPixmap(display_, window_, ParentRelative);

  XGCValues gcv;
  gcv.background = bgPixel_;
  gcv.fill_style = FillSolid;
  gcv.font = font_.coreId();
  XChangeGC(display_, gc_, GCBackground | GCFillStyle | (font_.isFace() ? 0 : GCFont), &gcv);
  setForeground(fgPixel_);
  font_.attach(window_, DefaultVisual(display_, DefaultScreen(display_)), colormap_);

  stippleEnabled_ = isTrue("enableStipple") ? 1 : 0;
  if (stippleEnabled_ && !stipples_[0])
    makeStipples();
}

void XWin::makeStipples() {
  // A set bit is not drawn, a clear bit is.
  static const unsigned char solid[] = {0x00, 0x00};
  static const unsigned char mostly[] = {0x02, 0x00, 0x01, 0x00};
  static const unsigned char half[] = {0x02, 0x01};
  static const unsigned char sparse[] = {0x02, 0x03, 0x01, 0x03};
  struct Pattern { const unsigned char *data; unsigned int w, h; };
  static const Pattern patterns[4] = {
    {solid, 2, 2}, {mostly, 2, 4}, {half, 2, 2}, {sparse, 2, 4}};
  for (int i = 0; i < 4; i++)
    stipples_[i] = XCreatePixmapFromBitmapData(
        display_, window_, (char *)patterns[i].data, patterns[i].w,
        patterns[i].h, 0, 1, 1);
}

void XWin::getGeometry() {
  sizeHints_ = XAllocSizeHints();
  if (!sizeHints_)
    die(1, "Error allocating size hints!\n");
  sizeHints_->flags = PSize;
  sizeHints_->x = winX_;
  sizeHints_->y = winY_;
  sizeHints_->width = winWidth_;
  sizeHints_->height = winHeight_;

  char defaultGeometry[80];
  snprintf(defaultGeometry, sizeof defaultGeometry, "%dx%d+%d+%d", winWidth_,
           winHeight_, winX_, winY_);

  // The built-in defaults name a size too, but only a size the user named
  // beats the one the layout computed.
  const char *userGeometry = xrm_->getUserResource("geometry");
  if (!userGeometry)
    userGeometry = defaultGeometry_;
  int bits = XGeometry(display_, DefaultScreen(display_), userGeometry,
                       defaultGeometry, 0, 1, 1, 0, 0, &sizeHints_->x,
                       &sizeHints_->y, &sizeHints_->width, &sizeHints_->height);
  // X refuses a window of no size, and its sizes and coordinates are
  // 16 bits wide.
  sizeHints_->width = std::min(std::max(sizeHints_->width, 1), 32767);
  sizeHints_->height = std::min(std::max(sizeHints_->height, 1), 32767);
  if (bits & (WidthValue | HeightValue)) {
    winWidth_ = sizeHints_->width;
    winHeight_ = sizeHints_->height;
    sizeHints_->flags |= PPosition;
  }
  if (bits & (XValue | YValue)) {
    winX_ = sizeHints_->x;
    winY_ = sizeHints_->y;
    sizeHints_->flags |= USPosition;
    setGravity(bits);
  }
}

// A position measured from the right or bottom edge tells the window
// manager which corner of the frame to put there; the offset then counts
// the window's border too, so that its outer edge meets the screen's.
void XWin::setGravity(int bits) {
  sizeHints_->win_gravity = gravityFromGeometry(bits);
  sizeHints_->flags |= PWinGravity;
  if (bits & XNegative)
    sizeHints_->x = winX_ = sizeHints_->x - 2 * borderWidth;
  if (bits & YNegative)
    sizeHints_->y = winY_ = sizeHints_->y - 2 * borderWidth;
}

bool XWin::getPixmap(Pixmap *pixmap) {
  const char *name = getResourceOrUseDefault("pixmapName", nullptr);
  if (!name)
    return false;

  XWindowAttributes root;
  XGetWindowAttributes(display_, DefaultRootWindow(display_), &root);
  XpmAttributes xpm;
  memset(&xpm, 0, sizeof xpm);
  xpm.valuemask = XpmColormap | XpmSize | XpmReturnPixels | XpmCloseness;
  xpm.colormap = root.colormap;
  xpm.closeness = 30000;
  // Read here, so that a FIFO or a device named by mistake cannot stop the
  // start; a compressed picture, which Xpm unpacks itself, is only checked.
  UserFile file;
  size_t n = strlen(name);
  bool compressed = (n > 2 && strcmp(name + n - 2, ".Z") == 0) ||
                    (n > 3 && strcmp(name + n - 3, ".gz") == 0);
  int status = XpmOpenFailed;
  if (file.read(name))
    status = compressed
                 ? XpmReadFileToPixmap(display_, DefaultRootWindow(display_),
                                       (char *)name, pixmap, nullptr, &xpm)
                 : XpmCreatePixmapFromBuffer(display_, DefaultRootWindow(display_),
                                             file.text(), pixmap, nullptr, &xpm);
  XpmFreeAttributes(&xpm);
  if (status == XpmSuccess)
    return true;
  warn("Pixmap %s not found\nDefaulting to blank\n", shownValue(name).c_str());
  return false;
}

void XWin::setHints(int argc, char **argv) {
  classHint_ = XAllocClassHint();
  if (!classHint_)
    die(1, "Error allocating class hint!\n");
  classHint_->res_name = (char *)xrm_->instanceName();
  classHint_->res_class = (char *)xrm_->className();

  wmHints_ = XAllocWMHints();
  if (!wmHints_)
    die(1, "Error allocating Window Manager hints!\n");
  wmHints_->flags = InputHint | StateHint;
  wmHints_->input = True;
  wmHints_->initial_state = NormalState;

  char *name = (char *)name_;
  if (!XStringListToTextProperty(&name, 1, &windowNameProp_) ||
      !XStringListToTextProperty(&name, 1, &iconNameProp_))
    die(1, "Error creating XTextProperty!\n");

  XSetWMProperties(display_, window_, &windowNameProp_, &iconNameProp_, argv,
                   argc, sizeHints_, wmHints_, classHint_);

  wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
  wmDeleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  XChangeProperty(display_, window_, wmProtocols_, XA_ATOM, 32, PropModeReplace,
                  (unsigned char *)&wmDeleteWindow_, 1);

  setDesktopHints(display_, window_, getResourceOrUseDefault("windowType", nullptr),
                  getResourceOrUseDefault("windowHints", nullptr));
}

const char *XWin::getResource(const char *name) const {
  const char *value = xrm_->getResource(name);
  if (!value)
    die(-1, "Error:  Couldn't find '%s' resource in the resource database!\n",
        name);
  lastResource_ = name;
  lastValue_ = value;
  return value;
}

const char *XWin::getUserResource(const char *name) const {
  return xrm_ ? xrm_->getUserResource(name) : nullptr;
}

const char *XWin::getResourceOrUseDefault(const char *name, const char *def) const {
  const char *value = xrm_->getResource(name);
  lastResource_ = name;
  lastValue_ = value;
  return value ? value : def;
}

const char *XWin::resourceOf(const char *value) const {
  return value && value == lastValue_ ? lastResource_.c_str() : nullptr;
}

bool XWin::isTrue(const char *resource) {
  const char *value = getResource(resource);
  checkBoolean(resource, value);
  return isTrueValue(value);
}

void XWin::checkBoolean(const char *resource, const char *value) {
  if (!value || isTrueValue(value) || strcasecmp(value, "False") == 0)
    return;
  // The built-in text's own values may carry a remark; only what the user
  // wrote is the user's mistake.
  const char *user = xrm_->getUserResource(resource);
  if (!user || strcmp(user, value) != 0)
    return;
  if (std::find(booleansWarned_.begin(), booleansWarned_.end(), resource) != booleansWarned_.end())
    return;
  booleansWarned_.push_back(resource);
  warn("vorkell: %s: '%s' is neither True nor False, and is read as False\n", resource,
       shownValue(value).c_str());
}

// Names that failed are remembered too (with the black given for them), so
// one bad value gives one message however many meters use it.
unsigned long XWin::allocColor(const char *name) {
  for (const auto &named : namedColours_)
    if (named.first == name)
      return named.second;
  XColor screenColour, exactColour;
  if (XAllocNamedColor(display_, colormap_, name, &screenColour, &exactColour)) {
    namedColours_.emplace_back(name, screenColour.pixel);
    return screenColour.pixel;
  }
  const char *resource = resourceOf(name);
  XColor exact;
  const char *why = XLookupColor(display_, colormap_, name, &exact, &screenColour)
                        ? "cannot allocate the colour" : "no colour named";
  if (resource)
    warn("XWin::allocColor() : failed to alloc : %s\nvorkell: %s: %s '%s'\n",
         shownValue(name).c_str(), resource, why, shownValue(name).c_str());
  else
    warn("XWin::allocColor() : failed to alloc : %s\n", shownValue(name).c_str());
  // Callers draw with whatever comes back: make it the screen's black.
  unsigned long black = BlackPixel(display_, DefaultScreen(display_));
  namedColours_.emplace_back(name, black);
  return black;
}

void XWin::addEvent(Event *event) {
  Event **tail = &events_;
  while (*tail)
    tail = &(*tail)->next_;
  *tail = event;
}

void XWin::selectEvents(long mask) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display_, window_, &attrs))
    return;
  XSetWindowAttributes xswa;
  xswa.event_mask = mask | attrs.your_event_mask;
  XChangeWindowAttributes(display_, window_, CWEventMask, &xswa);
}

void XWin::checkevent() {
  // A read attempt would find nothing: the poll said so, and a reply read
  // since (which can bring events with it) would have cleared the flag.
  if (nothingToRead_ && XEventsQueued(display_, QueuedAlready) == 0)
    return;
  nothingToRead_ = false;
  XEvent event;
  while (XEventsQueued(display_, QueuedAfterReading)) {
    XNextEvent(display_, &event);
    for (Event *e = events_; e; e = e->next_)
      if (e->type_ == event.type)
        e->callBack(event);
  }
}

// Sends what this pass asked of the server, and only when it asked
// anything: an empty flush still looks at the connection.
void XWin::sendRequests() {
  unsigned long next = XNextRequest(display_);
  if (next == sentUpTo_)
    return;
  XFlush(display_);
  sentUpTo_ = XNextRequest(display_);
}

void XWin::waitForEvents(long long timeoutUsec, std::vector<pollfd> *others) {
  if (others)
    for (pollfd &p : *others)
      p.revents = 0;
  woken_ = false;
  // Events Xlib has already taken in would never wake the poll.  A flush
  // takes in what the connection holds; a reply waited for since the last
  // look (a colour, the window's attributes) may have brought events with
  // it, and only then is the connection read before the wait.
  sendRequests();
  bool replied = LastKnownRequestProcessed(display_) != processedAtWait_;
  nothingToRead_ = false;
  if (XEventsQueued(display_, replied ? QueuedAfterReading : QueuedAlready))
    return;
  processedAtWait_ = LastKnownRequestProcessed(display_);
  watched_.assign({{ConnectionNumber(display_), POLLIN, 0}, {wakeFd_, POLLIN, 0}});
  if (others)
    watched_.insert(watched_.end(), others->begin(), others->end());
  timespec limit = {(time_t)(timeoutUsec / 1000000), (long)(timeoutUsec % 1000000) * 1000};
  // An interruption or a broken connection just ends the wait: the next
  // read of the queue reports a broken one.  A descriptor of -1 is passed
  // over by the poll.
  int ready = ppoll(watched_.data(), watched_.size(), timeoutUsec < 0 ? nullptr : &limit, nullptr);
  nothingToRead_ = ready == 0 || (ready > 0 && watched_[0].revents == 0);
  woken_ = ready < 0 || (ready > 0 && watched_[1].revents != 0);
  if (others)
    for (size_t i = 0; i < others->size(); i++)
      (*others)[i].revents = ready > 0 ? watched_[i + 2].revents : 0;
}

void XWin::done(int d) {
  done_ = d;
  if (d)
    failConfigTrial();
}

void XWin::configureEvent(XEvent &event) {
  winX_ = event.xconfigure.x;
  winY_ = event.xconfigure.y;
  winWidth_ = event.xconfigure.width;
  winHeight_ = event.xconfigure.height;
}

void XWin::deleteEvent(XEvent &event) {
  if (event.xclient.message_type == wmProtocols_ &&
      (Atom)event.xclient.data.l[0] == wmDeleteWindow_)
    done_ = 1;
}

void XWin::mappingNotify(XEvent &event) {
  XRefreshKeyboardMapping(&event.xmapping);
}

void XWin::setLineWidth(int width) {
  XGCValues values;
  values.line_width = width;
  XChangeGC(display_, gc_, GCLineWidth, &values);
}

void XWin::setStipple(int n) {
  if (!stippleEnabled_)
    return;
  XSetStipple(display_, gc_, stipples_[(unsigned)n % 4]);
  XGCValues values;
  values.fill_style = FillOpaqueStippled;
  XChangeGC(display_, gc_, GCFillStyle, &values);
}

void XWin::fillHatched(int x, int y, int width, int height, unsigned long pixel) {
  if (width <= 0 || height <= 0)
    return;
  if (!hatch_) {
    static const char checker[] = {0x01, 0x02};
    hatch_ = XCreateBitmapFromData(display_, window_, checker, 2, 2);
  }
  unsigned long before = foreground_;
  XGCValues values;
  XGetGCValues(display_, gc_, GCFillStyle | GCStipple | GCTileStipXOrigin | GCTileStipYOrigin,
               &values);
  setForeground(pixel);
  XSetStipple(display_, gc_, hatch_);
  XSetTSOrigin(display_, gc_, 0, 0);
  XSetFillStyle(display_, gc_, FillStippled);
  XFillRectangle(display_, window_, gc_, x, y, width, height);
  XChangeGC(display_, gc_, GCFillStyle | GCTileStipXOrigin | GCTileStipYOrigin, &values);
  if (stippleEnabled_ && values.fill_style != FillSolid)
    XSetStipple(display_, gc_, values.stipple);
  setForeground(before);
}

void XWin::drawString(int x, int y, const char *text) {
  font_.drawString(gc_, foreground_, x, y, text, (int)strlen(text));
}

void XWin::drawString(int x, int y, const char *text, int clipX, int clipY, int clipWidth,
                      int clipHeight) {
  if (clipWidth <= 0 || clipHeight <= 0)
    return;
  XRectangle clip = {(short)clipX, (short)clipY, (unsigned short)clipWidth,
                     (unsigned short)clipHeight};
  font_.drawStringClipped(gc_, foreground_, x, y, text, (int)strlen(text), clip);
}

int XWin::textWidth(const char *text) const {
  return font_.width(text, (int)strlen(text));
}

int XWin::textWidth(const char *text, int count) const {
  return font_.width(text, count);
}
