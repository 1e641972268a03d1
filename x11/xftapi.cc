/*
 * Opens fontconfig and Xft at run time and fills one table of function pointers for the whole
 * process. The first xftApi call runs load, which resolves the symbols in turn; its outcome, good
 * or bad, stays in the statics, and later calls to either accessor only read it.
 */
#include "x11/xftapi.h"

#include <dlfcn.h>

namespace {

const char *const FONTCONFIG = "libfontconfig.so.1";
const char *const XFT = "libXft.so.2";

// dlerror clears its message as it returns it, so this is called once for each failure.
std::string loaderError(const char *library) {
  const char *e = dlerror();
  return e ? e : std::string(library) + ": cannot be loaded";
}

template <typename F> bool resolve(void *lib, const char *library, const char *name, F &fn,
                                   std::string &why) {
  // Drops any message left from before, so that the one read after a failed dlsym is about this
  // name.
  dlerror();
  fn = reinterpret_cast<F>(dlsym(lib, name));
  if (!fn)
    why = loaderError(library) + " (" + name + ")";
  return fn != nullptr;
}

bool load(XftApi &api, std::string &why) {
  // Both stay open for the rest of the run: faces live until the end.
  void *fc = dlopen(FONTCONFIG, RTLD_NOW | RTLD_LOCAL);
  if (!fc) {
    why = loaderError(FONTCONFIG);
    return false;
  }
  void *xft = dlopen(XFT, RTLD_NOW | RTLD_LOCAL);
  if (!xft) {
    why = loaderError(XFT);
    return false;
  }
  // The chain stops at the first symbol not found, so why names that one; the table may then be
  // part filled, and loaded staying false keeps it from callers.
  return resolve(fc, FONTCONFIG, "FcNameParse", api.FcNameParse, why) &&
         resolve(fc, FONTCONFIG, "FcPatternAddDouble", api.FcPatternAddDouble, why) &&
         resolve(fc, FONTCONFIG, "FcPatternGet", api.FcPatternGet, why) &&
         resolve(fc, FONTCONFIG, "FcPatternGetString", api.FcPatternGetString, why) &&
         resolve(fc, FONTCONFIG, "FcPatternDestroy", api.FcPatternDestroy, why) &&
         resolve(fc, FONTCONFIG, "FcFini", api.FcFini, why) &&
         resolve(xft, XFT, "XftFontMatch", api.XftFontMatch, why) &&
         resolve(xft, XFT, "XftFontOpenPattern", api.XftFontOpenPattern, why) &&
         resolve(xft, XFT, "XftFontClose", api.XftFontClose, why) &&
         resolve(xft, XFT, "XftDrawCreate", api.XftDrawCreate, why) &&
         resolve(xft, XFT, "XftDrawDestroy", api.XftDrawDestroy, why) &&
         resolve(xft, XFT, "XftDrawStringUtf8", api.XftDrawStringUtf8, why) &&
         resolve(xft, XFT, "XftTextExtentsUtf8", api.XftTextExtentsUtf8, why) &&
         resolve(xft, XFT, "XftDrawSetClipRectangles", api.XftDrawSetClipRectangles, why) &&
         resolve(xft, XFT, "XftDrawSetClip", api.XftDrawSetClip, why);
}

XftApi table;
bool tried = false;
bool loaded = false;
std::string failure;

} // namespace

const XftApi *xftApi(std::string &why) {
  if (!tried) {
    // Set before the outcome is known: a failure is not retried, and each later caller gets the
    // same text.
    tried = true;
    loaded = load(table, failure);
  }
  if (!loaded) {
    why = failure;
    return nullptr;
  }
  return &table;
}

const XftApi *xftApiIfLoaded() { return loaded ? &table : nullptr; }
