#ifndef VORKELL_XFTAPI_H
#define VORKELL_XFTAPI_H

// Xft and fontconfig are opened only when a scalable face is asked for: a
// window in a core font never maps them, nor freetype and the rest.

#include <X11/Xft/Xft.h>

#include <string>

struct XftApi {
  // fontconfig
  FcPattern *(*FcNameParse)(const FcChar8 *);
  FcBool (*FcPatternAddDouble)(FcPattern *, const char *, double);
  FcResult (*FcPatternGet)(const FcPattern *, const char *, int, FcValue *);
  FcResult (*FcPatternGetString)(const FcPattern *, const char *, int, FcChar8 **);
  void (*FcPatternDestroy)(FcPattern *);
  void (*FcFini)();
  // Xft
  FcPattern *(*XftFontMatch)(Display *, int, const FcPattern *, FcResult *);
  XftFont *(*XftFontOpenPattern)(Display *, FcPattern *);
  void (*XftFontClose)(Display *, XftFont *);
  XftDraw *(*XftDrawCreate)(Display *, Drawable, Visual *, Colormap);
  void (*XftDrawDestroy)(XftDraw *);
  void (*XftDrawStringUtf8)(XftDraw *, const XftColor *, XftFont *, int, int,
                            const FcChar8 *, int);
  void (*XftTextExtentsUtf8)(Display *, XftFont *, const FcChar8 *, int, XGlyphInfo *);
  Bool (*XftDrawSetClipRectangles)(XftDraw *, int, int, const XRectangle *, int);
  Bool (*XftDrawSetClip)(XftDraw *, Region);
};

// The table, loaded on the first call; null when either library cannot be
// loaded, with the loader's words in `why`.
const XftApi *xftApi(std::string &why);

// The table once a call to xftApi has loaded it, else null; never loads.
const XftApi *xftApiIfLoaded();

#endif
