#ifndef VORKELL_TEST_ROWPICTURE_H
#define VORKELL_TEST_ROWPICTURE_H

// The rows of a window in the 6x10 font with used labels, read back from
// its pixels: where each bar is, its title and its used label.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace vk {

// The left edge of every bar: the title column is eleven characters.
const int BAR_X = 66;

struct RowBar {
  int y, height; // as the meter's own y_ and height_: height + 1 pixels show
};

// Every bar has a one-pixel frame in black; the column just left of the
// bars shows the frames and nothing else.
std::vector<RowBar> rowBars(Display *dpy, Window w);

// The window shows text in the 6x10 font at baseline in pixel: exactly its
// glyph pixels have that colour.
bool showsText(Display *dpy, Window w, int x, int baseline, const std::string &text,
               unsigned long pixel);

// The title at the row's left in black, nothing more up to where the used
// label may begin.
bool rowTitled(Display *dpy, Window w, const RowBar &r, const std::string &title);
// The used label in black, right against the bar.
bool rowUsedLabel(Display *dpy, Window w, const RowBar &r, const std::string &text);

// The window has exactly these rows, titled so from the top; otherwise
// why, when asked, says where it differs.
bool rowsTitled(Display *dpy, Window w, const std::vector<std::string> &titles,
                std::string *why = nullptr);

// The same rows, and each one's bar in its middle busy (the pixel busy) or
// idle (idle) as busyRows says; otherwise why says which row is not.
bool rowsBusy(Display *dpy, Window w, const std::vector<std::string> &titles,
              const std::vector<bool> &busyRows, unsigned long busy, unsigned long idle,
              std::string *why);

// stem0, stem1, ... up to n of them, as the rows of n processors are titled.
std::vector<std::string> numbered(const std::string &stem, int n);

} // namespace vk

#endif
