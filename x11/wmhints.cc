/*
 * Turns the windowType and windowHints texts and the title into window properties. Words are
 * looked up in two tables of atom names, and small helpers intern those names and write the
 * values. setDesktopHints does the parsing and writes the hints, while setDesktopTitle separately
 * writes the title after converting it to UTF-8. The parsing and the conversion need no display
 * connection.
 */
#include "x11/wmhints.h"

#include "util/die.h"
#include "x11/icondata.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cstring>
#include <unistd.h>

namespace {

struct Word {
  const char *word;
  const char *atom;
};

// The first entry is also the answer for an empty or unknown word, so normal must stay first.
const Word windowTypes[] = {
  {"normal", "_NET_WM_WINDOW_TYPE_NORMAL"},
  {"dock", "_NET_WM_WINDOW_TYPE_DOCK"},
  {"desktop", "_NET_WM_WINDOW_TYPE_DESKTOP"},
  {"utility", "_NET_WM_WINDOW_TYPE_UTILITY"},
};

const Word stateWords[] = {
  {"below", "_NET_WM_STATE_BELOW"},
  {"above", "_NET_WM_STATE_ABOVE"},
  {"sticky", "_NET_WM_STATE_STICKY"},
  {"skip_taskbar", "_NET_WM_STATE_SKIP_TASKBAR"},
  {"skip_pager", "_NET_WM_STATE_SKIP_PAGER"},
};

std::string trimmed(const std::string &s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos)
    return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// False makes the server create an atom that no client has named yet, so a name new to the server
// still gives a usable atom.
Atom atom(Display *display, const char *name) { return XInternAtom(display, name, False); }

void setCardinals(Display *display, Window window, const char *property,
                  const std::vector<long> &values) {
  XChangeProperty(display, window, atom(display, property), XA_CARDINAL, 32, PropModeReplace,
                  (const unsigned char *)values.data(), (int)values.size());
}

void setAtoms(Display *display, Window window, const char *property,
              const std::vector<std::string> &names) {
  std::vector<Atom> atoms;
  for (const std::string &n : names)
    atoms.push_back(atom(display, n.c_str()));
  XChangeProperty(display, window, atom(display, property), XA_ATOM, 32, PropModeReplace,
                  (const unsigned char *)atoms.data(), (int)atoms.size());
}

// Format 8 counts bytes; the closing NUL is not part of the property.
void setUtf8(Display *display, Window window, const char *property, const std::string &text) {
  XChangeProperty(display, window, atom(display, property), atom(display, "UTF8_STRING"), 8,
                  PropModeReplace, (const unsigned char *)text.data(), (int)text.size());
}

// The pixels as format-32 property data: Xlib takes one long per item.
std::vector<long> iconProperty() {
  return std::vector<long>(vorkellIconData, vorkellIconData + vorkellIconWords);
}

// A structurally valid UTF-8 text (no check for overlong forms: only
// whether the bytes can be shown as they are).
bool isUtf8(const unsigned char *s) {
  while (*s) {
    // The lead byte tells how many bytes follow: 0xC3 gives 1, 0xE2 gives 2, 0xF0 gives 3. A
    // continuation byte in the lead position, such as 0xA9, gives -1.
    int more = *s < 0x80 ? 0 : (*s >> 5) == 0x6 ? 1 : (*s >> 4) == 0xE ? 2
             : (*s >> 3) == 0x1E ? 3 : -1;
    if (more < 0)
      return false;
    s++;
    // A text cut off inside a character fails here at its NUL, which is no continuation byte, so
    // nothing past the end is read.
    for (; more > 0; more--, s++)
      if ((*s & 0xC0) != 0x80)
        return false;
  }
  return true;
}

} // namespace

const char *windowTypeAtomName(const char *value) {
  std::string word = trimmed(value ? value : "");
  if (word.empty())
    return windowTypes[0].atom;
  for (const Word &w : windowTypes)
    if (word == w.word)
      return w.atom;
  warn("Warning:  unknown windowType '%s', using normal.\n", word.c_str());
  return windowTypes[0].atom;
}

WindowHints parseWindowHints(const char *value) {
  WindowHints hints;
  std::string text = value ? value : "";
  size_t start = 0;
  // In "above, sticky" (13 characters) the comma at 5 moves start to 6; the last word then moves
  // it to 14, which ends the loop. An empty text makes one pass with an empty word.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos)
      comma = text.size();
    std::string word = trimmed(text.substr(start, comma - start));
    start = comma + 1;
    if (word.empty())
      continue;
    if (word == "undecorated") {
      hints.undecorated = true;
      continue;
    }
    bool known = false;
    for (const Word &w : stateWords)
      if (word == w.word) {
        known = true;
        bool twice = false;
        for (const std::string &s : hints.states)
          twice = twice || s == w.atom;
        // A repeated word adds its atom once, and the order of first mention is kept.
        if (!twice)
          hints.states.push_back(w.atom);
      }
    // Sticky is kept both as a state and as a flag, because setDesktopHints also writes a desktop
    // number for it.
    if (word == "sticky")
      hints.sticky = true;
    if (!known)
      warn("Warning:  unknown windowHints word '%s' ignored.\n", word.c_str());
  }
  return hints;
}

// An absent flag counts as a positive offset: flags of 0 give NorthWestGravity, XNegative alone
// gives NorthEastGravity.
int gravityFromGeometry(int flags) {
  if (flags & XNegative)
    return (flags & YNegative) ? SouthEastGravity : NorthEastGravity;
  return (flags & YNegative) ? SouthWestGravity : NorthWestGravity;
}

void setDesktopHints(Display *display, Window window, const char *windowType,
                     const char *windowHints) {
  setCardinals(display, window, "_NET_WM_PID", {(long)getpid()});
  setAtoms(display, window, "_NET_WM_WINDOW_TYPE", {windowTypeAtomName(windowType)});
  setCardinals(display, window, "_NET_WM_ICON", iconProperty());

  WindowHints hints = parseWindowHints(windowHints);
  if (!hints.states.empty())
    setAtoms(display, window, "_NET_WM_STATE", hints.states);
  // Every desktop: 0xFFFFFFFF is "all" to the managers that read the
  // desktop number rather than the sticky state.
  if (hints.sticky)
    setCardinals(display, window, "_NET_WM_DESKTOP", {0xFFFFFFFFL});
  if (hints.undecorated) {
    // flags (decorations given), functions, decorations (none), input mode,
    // status.
    const long motif[5] = {2, 0, 0, 0, 0};
    // This property has its own name as its type.
    Atom type = atom(display, "_MOTIF_WM_HINTS");
    XChangeProperty(display, window, type, type, 32, PropModeReplace,
                    (const unsigned char *)motif, 5);
  }
}

std::string titleAsUtf8(const char *title) {
  const unsigned char *s = (const unsigned char *)title;
  if (isUtf8(s))
    return title;
  std::string out;
  for (; *s; s++) {
    if (*s < 0x80) {
      out += (char)*s;
    } else {
      // Latin-1 codes equal the Unicode code points, and those from 0x80 up fit in two bytes: 0xE9
      // becomes 0xC3 0xA9.
      out += (char)(0xC0 | (*s >> 6));
      out += (char)(0x80 | (*s & 0x3F));
    }
  }
  return out;
}

void setDesktopTitle(Display *display, Window window, const char *title) {
  std::string text = titleAsUtf8(title);
  setUtf8(display, window, "_NET_WM_NAME", text);
  setUtf8(display, window, "_NET_WM_ICON_NAME", text);
}
