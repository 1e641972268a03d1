#ifndef VORKELL_XWIN_H
#define VORKELL_XWIN_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include "x11/textfont.h"

#include <string>
#include <utility>
#include <vector>

class Xrm;

// One top-level window, its resources and the drawing operations every
// meter uses.  Events are dispatched to a chain of member handlers.
class XWin {
public:
  typedef void (XWin::*EventCallBack)(XEvent &event);

  class Event {
  public:
    Event(XWin *owner, int type, EventCallBack handler);
    virtual ~Event() {}

    XWin *owner_;
    EventCallBack handler_;
    int type_;
    long mask_;
    Event *next_;

    void callBack(XEvent &event) { (owner_->*handler_)(event); }
  };

  XWin();
  virtual ~XWin();

  void XWinInit(int argc, char **argv, const char *geometry, Xrm *xrm);
  // Handles every event queued or waiting on the connection.  Right after
  // a wait whose poll found nothing to read, only those already queued.
  virtual void checkevent();
  // Sends what Xlib holds back in its output buffer.
  void flush() { XFlush(display_); }
  // The same, only when a request was made since the last time.
  void sendRequests();
  // Returns when an event is queued or arrives, or after timeoutUsec
  // microseconds (never, when negative).  others are waited on too, and
  // their revents set.
  void waitForEvents(long long timeoutUsec, std::vector<struct pollfd> *others = nullptr);
  // Says that something other than checkevent may have talked to the
  // server since the last wait, so that the next check reads again.
  void mayHaveRead() { nothingToRead_ = false; }
  // A descriptor whose readiness also ends the wait (-1: none).
  void wakeOn(int fd) { wakeFd_ = fd; }
  // Whether that descriptor may be readable: it woke the last wait, the
  // wait was interrupted, or there has been no wait yet.
  bool woken() const { return woken_ || wakeFd_ < 0; }

  void openDisplay();
  // Loads the font the resources name, unless one is loaded.  In a reload
  // trial a font that cannot be had leaves none loaded.
  void setFont();
  bool fontLoaded() const { return font_.loaded(); }
  void init(int argc, char **argv);
  void setColors();

  const char *getResource(const char *name) const;
  const char *getResourceOrUseDefault(const char *name, const char *def) const;
  // A colour resource: the colour the user names, else the colorScheme's
  // for it, else the built-in one.
  const char *colourResource(const char *key) const;
  // The value the user's sources give (every one but the built-in
  // defaults), or null.
  const char *getUserResource(const char *name) const;
  unsigned long allocColor(const char *name);
  // The resource whose value the last lookup gave, when value is that
  // value; else null.  Lets a message name where a bad value came from.
  const char *resourceOf(const char *value) const;
  // Whether the resource reads True.  A value the user gave that is
  // neither True nor False (in any case) is warned about once, and reads
  // as False all the same.
  bool isTrue(const char *resource);
  // The same warning for a value already looked up.
  void checkBoolean(const char *resource, const char *value);

  void addEvent(Event *event);
  void selectEvents(long mask);

  int done() const { return done_; }
  // A meter asks for the end; while a reload is tried, that refuses it.
  void done(int d);

  unsigned long fgPixel() const { return fgPixel_; }
  unsigned long bgPixel() const { return bgPixel_; }
  int winWidth() const { return winWidth_; }
  int winHeight() const { return winHeight_; }

  void setForeground(unsigned long pixel) {
    foreground_ = pixel;
    XSetForeground(display_, gc_, pixel);
  }
  void setLineWidth(int width);
  void setStipple(int n);
  void drawString(int x, int y, const char *text);
  // Draws only what falls inside the rectangle.
  void drawString(int x, int y, const char *text, int clipX, int clipY, int clipWidth,
                  int clipHeight);
  void drawRectangle(int x, int y, int width, int height) {
    XDrawRectangle(display_, window_, gc_, x, y, width, height);
  }
  void drawFilledRectangle(int x, int y, int width, int height) {
    XFillRectangle(display_, window_, gc_, x, y, width, height);
  }
  // Every other pixel of the rectangle, in a checkerboard, in pixel; the
  // others keep what they show.  Stippling need not be enabled.
  void fillHatched(int x, int y, int width, int height, unsigned long pixel);
  void clear() { XClearWindow(display_, window_); }
  void clear(int x, int y, int width, int height) {
    XClearArea(display_, window_, x, y, width, height, False);
  }
  void copyArea(int srcX, int srcY, int width, int height, int dstX, int dstY) {
    XCopyArea(display_, window_, window_, gc_, srcX, srcY, width, height, dstX, dstY);
  }
  int textWidth(const char *text) const;
  int textWidth(const char *text, int count) const;
  int textHeight() const { return font_.height(); }
  int textAscent() const { return font_.ascent(); }
  // How much larger than at 96 dots per inch the text and the spacing
  // around it are drawn: above 1 only on a high-resolution screen where the
  // user named no font.
  double dpiScale() const { return dpiScale_; }

  Display *display() const { return display_; }
  Window window() const { return window_; }

protected:
  void makeStipples();
  // Reloading: trades the font and its scale with the ones given, so that
  // setFont loads afresh while the old font is kept for a failed reload.
  void swapFont(TextFont &other, double &otherScale);
  // Gives the existing window the colours, background, font and stippling
  // that the resources name now.
  void restyle();

  int winX_, winY_, winWidth_, winHeight_;
  Display *display_;
  Window window_;
  GC gc_;
  TextFont font_;
  double dpiScale_ = 1.0;
  unsigned long foreground_ = 0; // the graphics context's, for a face
  const char *name_;
  XTextProperty windowNameProp_, iconNameProp_;
  unsigned long fgPixel_, bgPixel_;
  XWindowAttributes attributes_;
  XWMHints *wmHints_;
  XSizeHints *sizeHints_;
  XClassHint *classHint_;
  Event *events_;
  int done_;
  Atom wmProtocols_, wmDeleteWindow_;
  Colormap colormap_;
  char displayName_[256];
  const char *defaultGeometry_;
  Xrm *xrm_;
  int stippleEnabled_;
  Pixmap stipples_[4]; // made only when stippling is enabled
  Pixmap hatch_ = 0;    // fillHatched's checkerboard, made at its first use
  // The last wait's poll found the connection not readable with nothing
  // queued, and nothing has read from it since.
  bool nothingToRead_ = false;
  int wakeFd_ = -1;
  bool woken_ = true;
  // The request numbers at the last flush and at the last wait: a reply
  // read since then may have brought events in with it.
  unsigned long sentUpTo_ = 0, processedAtWait_ = 0;
  std::vector<struct pollfd> watched_; // kept from one wait to the next
  // The colours allocated by name: each meter asks for the same few, and
  // every allocation is a round trip to the server.
  std::vector<std::pair<std::string, unsigned long>> namedColours_;
  mutable std::string lastResource_;
  mutable const char *lastValue_ = nullptr;
  std::vector<std::string> booleansWarned_;

  void getGeometry();
  void setGravity(int bits);
  static const int borderWidth = 1;
  void loadFace(const char *name);
  double facePoints() const;
  bool getPixmap(Pixmap *pixmap);
  void setHints(int argc, char **argv);
  unsigned long colorOrDefault(const char *resource, unsigned long fallback);
  // The built-in default core font could not be had: fixed, which every
  // server has, with a warning.
  bool loadFallbackFont(const char *fontName);

  void configureEvent(XEvent &event);
  void deleteEvent(XEvent &event);
  void mappingNotify(XEvent &event);
  // Another client destroyed the window: the program ends, as when the
  // window manager closes it.
  void destroyEvent(XEvent &event);
  // The window is gone: nothing more is drawn, and the errors of what was
  // sent for it before its end was known are no failure.
  void windowGone();
  bool windowGone_ = false;
  static int quietAboutGoneWindow(Display *display, XErrorEvent *error);
};

// A boolean resource is true only when its whole value is "True" in any case.
bool isTrueValue(const char *value);

#endif
