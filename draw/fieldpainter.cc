/*
 * Paints a band span by span and remembers each width and colour, so that a pass can skip leading
 * spans that did not change. begin opens a pass. paint must then be called once per span, left to
 * right, because each call takes the next index and left edge.
 */
#include "draw/fieldpainter.h"

#include "x11/xwin.h"

void FieldPainter::setNumSpans(int n) {
  spans_.assign(n < 0 ? 0 : n, Span());
  forget();
}

void FieldPainter::forget() {
  for (Span &s : spans_)
    s.painted = false;
  // No real row count matches -1, so the next begin paints everything.
  bandRows_ = -1;
}

void FieldPainter::begin(int x, int y, int rows, bool mandatory) {
  painting_ = mandatory || x != bandX_ || y != bandY_ || rows != bandRows_;
  bandX_ = x;
  bandY_ = y;
  bandRows_ = rows;
  x_ = x;
  next_ = 0;
}

bool FieldPainter::paint(XWin *win, int width, unsigned long color) {
  const int i = next_++;
  const int x = x_;
  x_ += width;
  if (i >= (int)spans_.size())
    return false;
  Span &s = spans_[i];
  if (!painting_ && s.painted && s.width == width && s.color == color)
    return false;
  painting_ = true;
  s = Span{true, width, color};
  win->setForeground(color);
  win->setStipple(i % 4);
  if (width >= 0 && bandRows_ > 0)
    win->drawFilledRectangle(x, bandY_, width + 1, bandRows_);
  win->setStipple(0);
  return true;
}

bool FieldPainter::lost() const {
  for (const Span &s : spans_)
    if (!s.painted)
      return true;
  return false;
}
