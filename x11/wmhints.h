#ifndef VORKELL_WMHINTS_H
#define VORKELL_WMHINTS_H

#include <X11/Xlib.h>

#include <string>
#include <vector>

// What today's window managers and task bars read besides the ICCCM
// properties: the process, a UTF-8 title, the icon, the kind of window and
// how it is to be shown (the freedesktop.org window-manager hints, and the
// Motif hint that most managers take for "no frame").

// The desktop's name of a window type: "normal", "dock", "desktop" or
// "utility".  value null or empty gives the normal type; an unknown word is
// reported and also gives it.
const char *windowTypeAtomName(const char *value);

// The state atoms and the frame a windowHints value asks for: a comma-
// separated list of "undecorated", "below", "above", "sticky",
// "skip_taskbar" and "skip_pager", blanks allowed around the words.
// Unknown words are reported and skipped.
struct WindowHints {
  std::vector<std::string> states; // _NET_WM_STATE_... atom names
  bool undecorated = false;
  bool sticky = false;
};
WindowHints parseWindowHints(const char *value);

// The window gravity that the X rules give a parsed geometry (the flags of
// XParseGeometry or XGeometry): a negative x offset measures from the right
// edge, a negative y offset from the bottom.
int gravityFromGeometry(int geometryFlags);

// Sets, before the window is mapped: the process id, the window type, the
// icon, and when asked for, the state and the Motif decoration hint.
void setDesktopHints(Display *display, Window window, const char *windowType,
                     const char *windowHints);

// The title as UTF-8 for _NET_WM_NAME and _NET_WM_ICON_NAME.  A title that
// is not UTF-8 already is taken as Latin-1, the encoding of WM_NAME.
void setDesktopTitle(Display *display, Window window, const char *title);
std::string titleAsUtf8(const char *title);

#endif
