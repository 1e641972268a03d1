#ifndef VORKELL_FIELDPAINTER_H
#define VORKELL_FIELDPAINTER_H

#include <vector>

class XWin;

// Paints one band of a field bar: spans side by side from the band's left
// edge, span i in its field's colour and stipple i % 4.  Each span covers
// one column more than its width, so that no column between two fields is
// left unpainted; that column lies under the next span.  So once a span is
// painted again, every span after it in the band is painted too: an
// incremental repaint then leaves exactly the pixels a full redraw gives.
class FieldPainter {
public:
  // n spans (none for a negative n), none painted yet.
  void setNumSpans(int n);
  // Every span is painted at the next pass, as after a new picture.
  void forget();

  // Starts a pass over the band whose left edge is x, whose top row is y
  // and which is rows rows high.  A mandatory pass paints every span, and
  // so does one over a band that moved or changed height.
  void begin(int x, int y, int rows, bool mandatory);
  // The next span: width pixels wide (a negative width paints nothing) in
  // pixel color.  Painted unless it, its colour and every span before it in
  // this pass are as last painted.  True when it painted.
  bool paint(XWin *win, int width, unsigned long color);

  // The left edge of the span paint takes next.
  int x() const { return x_; }
  // True when some span is to be painted whatever its width: forgotten, or
  // never painted.
  bool lost() const;

private:
  struct Span {
    bool painted = false;
    int width = 0;
    unsigned long color = 0;
  };
  std::vector<Span> spans_;
  int bandX_ = 0, bandY_ = 0, bandRows_ = -1;
  int x_ = 0;
  int next_ = 0;
  bool painting_ = true;
};

#endif
