/*
 * Loads, measures and draws text with either a core X font or an Xft face, chosen by which of
 * core_ and face_ is set. loadCore or loadFace comes first and fills the ascent and descent; width
 * works from then on, while drawing also needs attach, which supplies the drawable and, for a
 * face, the XftDraw. Xft and fontconfig are called through the table that loadFace obtains, so a
 * non-null face_ implies that xftApiIfLoaded returns one.
 */
#include "x11/textfont.h"

#include "x11/xftapi.h"

#include <strings.h>
#include <utility>

bool faceMatchesRequest(const std::vector<std::string> &requested,
                        const std::vector<std::string> &matched) {
  static const char *const generic[] = {
    "monospace", "mono", "sans", "sans-serif", "serif", "cursive", "fantasy",
    "system-ui", "emoji", "math"};
  for (const std::string &want : requested) {
    for (const char *g : generic)
      if (strcasecmp(want.c_str(), g) == 0)
        return true;
    for (const std::string &got : matched)
      if (strcasecmp(want.c_str(), got.c_str()) == 0)
        return true;
  }
  return false;
}

// Copies the names out index by index until fontconfig reports no further match. The strings it
// hands back belong to the pattern, which loadFace destroys while it still needs the names.
static std::vector<std::string> families(const XftApi *api, FcPattern *pattern) {
  std::vector<std::string> out;
  FcChar8 *family = nullptr;
  for (int i = 0; api->FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; i++)
    out.emplace_back((const char *)family);
  return out;
}

void TextFont::unload() {
  // Only a face needs the table, and a face was loaded through it.
  const XftApi *api = xftApiIfLoaded();
  if (draw_)
    api->XftDrawDestroy(draw_);
  if (face_)
    api->XftFontClose(display_, face_);
  if (core_)
    XFreeFont(display_, core_);
  draw_ = nullptr;
  face_ = nullptr;
  core_ = nullptr;
  shades_.clear();
}

// Makes no X call: each font takes its XftDraw and its colour cache along, while unavailable_
// stays with its object.
void TextFont::swap(TextFont &other) {
  std::swap(display_, other.display_);
  std::swap(core_, other.core_);
  std::swap(face_, other.face_);
  std::swap(draw_, other.draw_);
  std::swap(drawable_, other.drawable_);
  std::swap(colormap_, other.colormap_);
  std::swap(ascent_, other.ascent_);
  std::swap(descent_, other.descent_);
  shades_.swap(other.shades_);
}

bool TextFont::loadCore(Display *display, const char *name) {
  display_ = display;
  core_ = XLoadQueryFont(display, name);
  if (!core_)
    return false;
  ascent_ = core_->ascent;
  descent_ = core_->descent;
  return true;
}

// Set once a face is asked for with the table at hand, even if the load then fails, because
// parsing and matching already make fontconfig allocate.
static bool facesAsked = false;

void TextFont::finishFaces() {
  const XftApi *api = xftApiIfLoaded();
  if (facesAsked && api)
    api->FcFini();
  facesAsked = false;
}

bool TextFont::loadFace(Display *display, int screen, const char *name,
                        double points) {
  display_ = display;
  const XftApi *api = xftApi(unavailable_);
  if (!api)
    return false;
  facesAsked = true;
  FcPattern *pattern = api->FcNameParse((const FcChar8 *)name);
  if (!pattern)
    return false;
  std::vector<std::string> requested = families(api, pattern);
  FcValue ignored;
  // A size in the name wins: with points at 7.5, "monospace:size=12" stays at 12 and plain
  // "monospace" gets 7.5.
  if (points > 0 && api->FcPatternGet(pattern, FC_SIZE, 0, &ignored) != FcResultMatch &&
      api->FcPatternGet(pattern, FC_PIXEL_SIZE, 0, &ignored) != FcResultMatch)
    api->FcPatternAddDouble(pattern, FC_SIZE, points);
  FcResult result;
  // XftFontMatch applies the configuration and the display's defaults
  // (resolution, anti-aliasing) before it picks a font.
  FcPattern *match = api->XftFontMatch(display, screen, pattern, &result);
  api->FcPatternDestroy(pattern);
  if (!match)
    return false;
  // A pattern naming no family ("":size=12") asks for the default face.
  if (!requested.empty() && !faceMatchesRequest(requested, families(api, match))) {
    api->FcPatternDestroy(match);
    return false;
  }
  face_ = api->XftFontOpenPattern(display, match); // owns match from here on
  if (!face_) {
    api->FcPatternDestroy(match);
    return false;
  }
  ascent_ = face_->ascent;
  descent_ = face_->descent;
  return true;
}

Font TextFont::coreId() const { return core_ ? core_->fid : 0; }

// An existing draw_ is kept, so a repeated call creates nothing; after a swap brings in a newly
// loaded face, draw_ is null and is made here.
void TextFont::attach(Drawable drawable, Visual *visual, Colormap colormap) {
  drawable_ = drawable;
  colormap_ = colormap;
  if (face_ && !draw_)
    draw_ = xftApiIfLoaded()->XftDrawCreate(display_, drawable, visual, colormap);
}

// The reference holds only until the next new pixel, whose push_back may move the vector.
const TextFont::Shade &TextFont::shadeOf(unsigned long pixel) {
  for (const Shade &s : shades_)
    if (s.pixel == pixel)
      return s;
  XColor colour;
  colour.pixel = pixel;
  XQueryColor(display_, colormap_, &colour);
  shades_.push_back({pixel, colour.red, colour.green, colour.blue});
  return shades_.back();
}

// A core font takes its colour from gc and ignores pixel; a face does the reverse, so the caller
// keeps the two equal.
void TextFont::drawString(GC gc, unsigned long pixel, int x, int y,
                          const char *text, int count) {
  if (core_) {
    XDrawString(display_, drawable_, gc, x, y, text, count);
    return;
  }
  if (!draw_)
    return;
  const XftApi *api = xftApiIfLoaded();
  const Shade &s = shadeOf(pixel);
  XftColor colour;
  colour.pixel = pixel;
  colour.color.red = s.red;
  colour.color.green = s.green;
  colour.color.blue = s.blue;
  colour.color.alpha = 0xffff;
  api->XftDrawStringUtf8(draw_, &colour, face_, x, y, (const FcChar8 *)text, count);
}

void TextFont::drawStringClipped(GC gc, unsigned long pixel, int x, int y,
                                 const char *text, int count, const XRectangle &clip) {
  XRectangle rect = clip;
  if (core_) {
    XSetClipRectangles(display_, gc, 0, 0, &rect, 1, Unsorted);
    XDrawString(display_, drawable_, gc, x, y, text, count);
    // The same gc serves later drawing, which the clip would otherwise cut off.
    XSetClipMask(display_, gc, 0);
    return;
  }
  if (!draw_)
    return;
  const XftApi *api = xftApiIfLoaded();
  api->XftDrawSetClipRectangles(draw_, 0, 0, &rect, 1);
  drawString(gc, pixel, x, y, text, count);
  api->XftDrawSetClip(draw_, nullptr);
}

int TextFont::width(const char *text, int count) const {
  if (core_)
    return XTextWidth(core_, text, count);
  if (!face_ || count <= 0)
    return 0;
  XGlyphInfo extents;
  xftApiIfLoaded()->XftTextExtentsUtf8(display_, face_, (const FcChar8 *)text, count, &extents);
  // xOff is how far the pen advances, not the inked width, so trailing blanks count.
  return extents.xOff;
}
