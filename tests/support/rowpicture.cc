/*
 * Reads a window's pixels back and works out which rows it shows. rowBars finds the bars by
 * scanning one pixel column for their black frames. rowTitled and rowUsedLabel turn such a bar
 * into a text position, and showsText compares that spot with the same text drawn off screen.
 * rowsTitled and rowsBusy apply this to a whole window and put the first difference into words.
 * Nothing is kept between calls, so the drawing has to be finished before a call.
 */
#include "support/rowpicture.h"

#include "support/harness.h"

namespace vk {

static const char FONT[] = "6x10";
// Goes with FONT and has to change with it: rowUsedLabel places text by this width, while
// showsText measures the loaded font.
static const int CHAR_WIDTH = 6;

std::vector<RowBar> rowBars(Display *dpy, Window w) {
  std::vector<RowBar> found;
  XWindowAttributes wa;
  if (!XGetWindowAttributes(dpy, w, &wa))
    return found;
  unsigned long black = namedPixel(dpy, "black");
  XImage *img = XGetImage(dpy, w, BAR_X - 1, 0, 1, wa.height, AllPlanes, ZPixmap);
  if (!img)
    return found;
  for (int y = 0; y < wa.height; y++) {
    if (XGetPixel(img, 0, y) != black)
      continue;
    int end = y;
    // Follows the frame down to its last black pixel. Two bars count as two only if a pixel of
    // another colour lies between their frames.
    while (end + 1 < wa.height && XGetPixel(img, 0, end + 1) == black)
      end++;
    // The run includes the frame's top and bottom pixel. Black from 10 to 22 gives y 11 and height
    // 10: the 11 pixels from 11 to 21 lie inside.
    found.push_back({y + 1, end - y - 2});
    y = end;
  }
  XDestroyImage(img);
  return found;
}

bool showsText(Display *dpy, Window w, int x, int baseline, const std::string &text,
               unsigned long pixel) {
  XFontStruct *font = XLoadQueryFont(dpy, FONT);
  if (!font)
    return false;
  int len = (int)text.size();
  int width = XTextWidth(font, text.c_str(), len);
  int height = font->ascent + font->descent;
  // One bit deep, so the glyphs come out as a mask of 1 on 0 whatever the window's colours. X
  // refuses a width of 0, so text must not be empty; padded sees to that for the row checks.
  Pixmap pm = XCreatePixmap(dpy, DefaultRootWindow(dpy), width, height, 1);
  GC gc = XCreateGC(dpy, pm, 0, nullptr);
  XSetFont(dpy, gc, font->fid);
  XSetForeground(dpy, gc, 0);
  // A new pixmap has undefined contents, so it is cleared before the text is drawn.
  XFillRectangle(dpy, pm, gc, 0, 0, width, height);
  XSetForeground(dpy, gc, 1);
  XDrawString(dpy, pm, gc, 0, font->ascent, text.c_str(), len);
  XImage *glyphs = XGetImage(dpy, pm, 0, 0, width, height, 1, ZPixmap);
  XImage *shown = XGetImage(dpy, w, x, baseline - font->ascent, width, height, AllPlanes,
                            ZPixmap);
  bool same = glyphs && shown;
  // Compares both ways: a glyph pixel of another colour fails, and so does a pixel of the text
  // colour outside the glyphs.
  for (int j = 0; same && j < height; j++)
    for (int i = 0; same && i < width; i++)
      same = (XGetPixel(glyphs, i, j) != 0) == (XGetPixel(shown, i, j) == pixel);
  if (glyphs)
    XDestroyImage(glyphs);
  if (shown)
    XDestroyImage(shown);
  XFreeGC(dpy, gc);
  XFreePixmap(dpy, pm);
  XFreeFont(dpy, font);
  return same;
}

// Blanks up to six characters widen the compared area, so a longer text that begins or ends alike
// does not match. Longer text is left as it is.
static std::string padded(const std::string &text, bool left) {
  std::string blanks(text.size() < 6 ? 6 - text.size() : 0, ' ');
  return left ? blanks + text : text + blanks;
}

bool rowTitled(Display *dpy, Window w, const RowBar &r, const std::string &title) {
  return showsText(dpy, w, 1, r.y + r.height, padded(title, false), namedPixel(dpy, "black"));
}

bool rowUsedLabel(Display *dpy, Window w, const RowBar &r, const std::string &text) {
  std::string t = padded(text, true);
  // Six characters start at 66 - 7 * 6 + 2 = 26 and end at pixel 61, just short of the bar's
  // frame.
  int x = BAR_X - ((int)t.size() + 1) * CHAR_WIDTH + 2;
  return showsText(dpy, w, x, r.y + r.height, t, namedPixel(dpy, "black"));
}

bool rowsTitled(Display *dpy, Window w, const std::vector<std::string> &titles,
                std::string *why) {
  std::vector<RowBar> rows = rowBars(dpy, w);
  std::string differs;
  if (rows.size() != titles.size())
    differs = std::to_string(rows.size()) + " rows, not " + std::to_string(titles.size());
  // Runs only when the counts agree, which keeps titles[i] in range.
  for (size_t i = 0; differs.empty() && i < rows.size(); i++)
    if (!rowTitled(dpy, w, rows[i], titles[i]))
      differs = "row " + std::to_string(i + 1) + " is not titled " + titles[i];
  // Written on success too, where it becomes empty.
  if (why)
    *why = differs;
  return differs.empty();
}

bool rowsBusy(Display *dpy, Window w, const std::vector<std::string> &titles,
              const std::vector<bool> &busyRows, unsigned long busy, unsigned long idle,
              std::string *why) {
  // Makes sure there are as many bars as titles. busyRows must be as long, and why must not be
  // null here.
  if (!rowsTitled(dpy, w, titles, why))
    return false;
  std::vector<RowBar> bars = rowBars(dpy, w);
  for (size_t i = 0; i < bars.size(); i++) {
    unsigned long middle = pixelAt(dpy, w, BAR_X + 50, bars[i].y + bars[i].height / 2);
    if (middle != (busyRows[i] ? busy : idle)) {
      *why = titles[i] + (busyRows[i] ? " is not busy" : " is not idle");
      return false;
    }
  }
  return true;
}

std::vector<std::string> numbered(const std::string &stem, int n) {
  std::vector<std::string> out;
  for (int k = 0; k < n; k++)
    out.push_back(stem + std::to_string(k));
  return out;
}

} // namespace vk
