#ifndef VORKELL_TEXTFONT_H
#define VORKELL_TEXTFONT_H

#include <X11/Xlib.h>

#include <string>
#include <utility>
#include <vector>

typedef struct _XftFont XftFont;
typedef struct _XftDraw XftDraw;

// The font of titles, legends and numbers: either a core X font, drawn
// through the window's graphics context, or a scalable face that fontconfig
// finds and Xft draws anti-aliased.  Whichever it is, the layout asks it for
// the same three measures.
class TextFont {
public:
  TextFont() {}
  ~TextFont() { unload(); }

  // Each returns false when the font cannot be had.
  bool loadCore(Display *display, const char *name);
  // name is a fontconfig pattern ("DejaVu Sans Mono", "monospace:bold");
  // points applies when the pattern gives no size of its own and is
  // positive.
  bool loadFace(Display *display, int screen, const char *name, double points);

  // Frees the font; needs the display still open.
  void unload();
  // Trades fonts with other, as a reload does to keep the old one at hand.
  void swap(TextFont &other);

  // Fontconfig holds on to what it worked out for a match until it is
  // finished; the program ends it once no face is left open (after the
  // display that held the faces is closed), or before it ends on a face it
  // cannot load.  Nothing when no face was asked for.
  static void finishFaces();
  // Why loadFace failed when Xft or fontconfig could not be loaded, else
  // empty.
  const std::string &faceLibraryError() const { return unavailable_; }

  bool loaded() const { return core_ || face_; }
  bool isFace() const { return face_ != nullptr; }
  // The core font's id for the graphics context; 0 for a face.
  Font coreId() const;

  // Where drawString draws: the window, once it exists.
  void attach(Drawable drawable, Visual *visual, Colormap colormap);
  // Draws in the pixel the graphics context has as its foreground.
  void drawString(GC gc, unsigned long pixel, int x, int y, const char *text,
                  int count);
  // The same, but only what falls inside clip is drawn.
  void drawStringClipped(GC gc, unsigned long pixel, int x, int y, const char *text,
                         int count, const XRectangle &clip);

  int width(const char *text, int count) const;
  int height() const { return ascent_ + descent_; }
  int ascent() const { return ascent_; }

private:
  Display *display_ = nullptr;
  XFontStruct *core_ = nullptr;
  XftFont *face_ = nullptr;
  XftDraw *draw_ = nullptr;
  Drawable drawable_ = 0;
  Colormap colormap_ = 0;
  int ascent_ = 0, descent_ = 0;
  std::string unavailable_;
  // Xft needs a colour's red, green and blue; a meter uses a few pixels,
  // each asked of the server once.
  struct Shade {
    unsigned long pixel;
    unsigned short red, green, blue;
  };
  std::vector<Shade> shades_;

  const Shade &shadeOf(unsigned long pixel);

  TextFont(const TextFont &) = delete;
  TextFont &operator=(const TextFont &) = delete;
};

// Whether fontconfig's match for a face name is the face asked for: one of
// the matched font's family names equals one of the families named (case
// ignored), or a named family is a generic alias such as monospace, which
// any font may answer.  Fontconfig always finds some font, so this is what
// tells a typing mistake from a face.
bool faceMatchesRequest(const std::vector<std::string> &requested,
                        const std::vector<std::string> &matched);

#endif
