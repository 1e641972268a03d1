/*
 * Draws a bar whose coloured fields are shares of a total, with a used label to its left, and
 * supplies the label, legend and geometry helpers that the bit-field meter shares. New figures go
 * into fields_ and total_ and through setUsed. checkevent then offers the fields to the painter
 * from left to right, and draw does the whole meter. setNumFields has to come before colours and
 * values, because it replaces the arrays. The template bodies stand here, so the instantiations
 * for float and double are the ones that can be linked.
 */
#include "draw/fieldmeter.h"

#include "util/die.h"
#include "x11/xwin.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

// ---- shared by the field meters and the bit-field meter ----------------

UsedType parseUsedFormat(const char *keyword, const char *resource) {
  const char *word = keyword ? keyword : "";
  if (strcasecmp(word, "percent") == 0)
    return USED_PERCENT;
  if (strcasecmp(word, "autoscale") == 0)
    return USED_AUTOSCALE;
  if (strcasecmp(word, "float") == 0)
    return USED_FLOAT;
  // The message ends with a line naming the resource when there is one to name.
  if (resource)
    configError(1,
                "Error:  could not parse format of '%s'\n"
                "  I understand percent, autoscale and float\n"
                "  (Case-insensitive)\n"
                "vorkell: %s: '%s' is no used format\n",
                word, resource, word);
  else
    configError(1,
                "Error:  could not parse format of '%s'\n"
                "  I understand percent, autoscale and float\n"
                "  (Case-insensitive)\n",
                word);
  return USED_FLOAT; // in a reload that keeps the old configuration
}

void formatAutoscale(char *buf, int len, double v, bool bitField) {
  // Thresholds step by 1000 so that a label never shows four digits;
  // divisors step by 1024.
  static const struct {
    double threshold;
    char letter;
  } units[] = {{9.995e17, 'E'}, {9.995e14, 'P'}, {9.995e11, 'T'},
               {9.995e8, 'G'},  {999500, 'M'},   {999.5, 'K'}};
  const int nunits = sizeof units / sizeof units[0];
  double s = v;
  // A bit-field label without a unit ends in a blank where the letter would stand; the other kind
  // ends with the number.
  char letter = bitField ? ' ' : '\0';
  for (int i = 0; i < nunits; i++) {
    if (v >= units[i].threshold) {
      // Index 0 divides by 1024 to the sixth power and index 5 by 1024, so 2048 gives 2.0K. 999500
      // already belongs to the M row: it gives 0.95, printed as 1.0M, where the K row would have
      // given 976K.
      s = v / std::pow(1024.0, nunits - i);
      letter = units[i].letter;
      break;
    }
  }
  // A negative value is printed as a number only for the bit-field label; otherwise a dash stands
  // for it. From 9.95 up the decimal is dropped, so 9.97 prints as 10 and not as 10.0.
  if (s < 0 && !bitField)
    snprintf(buf, len, "-");
  else if (s == 0)
    snprintf(buf, len, "0");
  else if (letter == '\0')
    snprintf(buf, len, s >= 9.95 ? "%.0f" : "%.1f", s);
  else
    snprintf(buf, len, s >= 9.95 ? "%.0f%c" : "%.1f%c", s, letter);
}

// Casting a NaN or a double outside the range of int is undefined, so these are settled first: NaN
// gives 0, the others the nearer limit. Within the range the fraction is dropped, so 99.9 gives 99
// and -3.7 gives -3.
int truncToInt(double v) {
  if (std::isnan(v))
    return 0;
  if (v >= (double)INT_MAX)
    return INT_MAX;
  if (v <= (double)INT_MIN)
    return INT_MIN;
  return (int)v;
}

void formatUsed(char *buf, int len, UsedType format, double value,
                bool bitField) {
  // No number stands for infinity or for what is not a number.
  if (!std::isfinite(value)) {
    snprintf(buf, len, "--");
    return;
  }
  switch (format) {
  case USED_PERCENT:
    snprintf(buf, len, "%d%%", truncToInt(value));
    break;
  case USED_AUTOSCALE:
    formatAutoscale(buf, len, value, bitField);
    break;
  default:
    snprintf(buf, len, "%.1f", value);
    break;
  }
}

void warnNegativeField(const char *meterName, int &count, double value,
                       int field) {
  // The first four negative values are reported, the fifth brings the closing notice, and later
  // ones are silent. The count stops at INT_MAX because one more step would overflow it.
  if (count < INT_MAX)
    count++;
  if (count <= 4)
    warn("Warning:  meter %s had a negative value of %f for field %d\n",
         meterName, value, field);
  else if (count == 5)
    warn("Future warnings from the %s meter will not be displayed.\n",
         meterName);
}

void warnZeroTotal(const char *meterName, int &warned) {
  if (warned)
    return;
  warn("Warning:  %s meter had a zero total field!  Would have caused a "
       "div-by-zero exception.\n",
       meterName);
  warned = 1;
}

void badUsedType(const char *meterName, int value) {
  die(1, "Error in %s:  I can't handle a UsedType enum value of %d!\n",
      meterName, value);
}

// Cuts the legend at its slashes and draws name i in the colour of field i, the slashes in the
// foreground colour. Names beyond numfields are left out. Missing names count as empty but their
// slashes are still drawn: "a/b" with three fields shows a/b/. colors must hold numfields entries.
void drawFieldNames(XWin *parent, int x, int y, const char *legend,
                    const unsigned long *colors, int numfields) {
  const char *scan = legend ? legend : "";
  for (int i = 0; i < numfields; i++) {
    const char *slash = strchr(scan, '/');
    size_t len = slash ? (size_t)(slash - scan) : strlen(scan);
    std::string name(scan, len);
    scan = slash ? slash + 1 : scan + len;

    parent->setStipple(i % 4);
    parent->setForeground(colors[i]);
    parent->drawString(x, y, name.c_str());
    int x2 = x + parent->textWidth(name.c_str());
    parent->setForeground(parent->fgPixel());
    if (i != numfields - 1)
      parent->drawString(x2, y, "/");
    x = x2 + parent->textWidth("/");
  }
  parent->setStipple(0);
}

// Has to split the legend exactly as drawFieldNames does, or the width would not match what is
// drawn.
int fieldNamesWidth(const XWin *parent, const char *legend, int numfields) {
  const char *scan = legend ? legend : "";
  int width = 0;
  for (int i = 0; i < numfields; i++) {
    const char *slash = strchr(scan, '/');
    int len = slash ? (int)(slash - scan) : (int)strlen(scan);
    width += parent->textWidth(scan, len) + (i != numfields - 1 ? parent->textWidth("/") : 0);
    scan = slash ? slash + 1 : scan + len;
  }
  return width;
}

// Limits a width to 1048576 either way, which leaves room to add a window position to it without
// overflowing an int.
int barSpan(double v) {
  const int limit = 1 << 20;
  int w = truncToInt(v);
  return w > limit ? limit : (w < -limit ? -limit : w);
}

void fillSpan(XWin *parent, int x, int y, int width, int height) {
  if (width > 0 && height > 0)
    parent->drawFilledRectangle(x, y, width, height);
}

template <class T>
int resizeFieldArrays(int n, T *&fields, unsigned long *&colors,
                      FieldPainter &painter) {
  if (n < 0)
    n = 0;
  delete[] fields;
  delete[] colors;
  fields = new T[n]();
  colors = new unsigned long[n]();
  painter.setNumSpans(n);
  // The caller must keep this count instead of its own n, which may have been negative.
  return n;
}

template <class T>
bool checkSpan(const char *who, const Meter &meter, int x, int width, T total,
               const T *fields, int numfields, bool &warned) {
  // Both ends may lie on the meter's edges: in a meter at 10 with width 100, a span from 90 may be
  // 20 wide but not 21. warned limits the report to one, while the result is false for each bad
  // span.
  const int left = meter.x(), right = meter.x() + meter.width();
  if (x >= left && x + width >= left && x <= right && x + width <= right)
    return true;
  if (warned)
    return false;
  warned = true;
  warn("%s::checkX() : bad horiz values for meter : %s\n", who, meter.name());
  warn("value %d, width %d, total_ = %g\n", x, width, (double)total);
  for (int i = 0; i < numfields; i++)
    warn("fields_[%d] = %g,", i, (double)fields[i]);
  warn("\n");
  return false;
}

template int resizeFieldArrays(int, float *&, unsigned long *&, FieldPainter &);
template int resizeFieldArrays(int, double *&, unsigned long *&, FieldPainter &);
template bool checkSpan(const char *, const Meter &, int, int, float,
                        const float *, int, bool &);
template bool checkSpan(const char *, const Meter &, int, int, double,
                        const double *, int, bool &);

// Truncation leaves pixels over, and the last field takes them: three equal shares of 100 get 33,
// 33 and 100 - 66 = 34. It is also cut back when the shares run past the right edge.
int fieldWidth(const Meter &meter, bool last, int x, double scaled) {
  int w = barSpan(scaled);
  const int right = meter.x() + meter.width();
  if (last && x + w != right)
    w = right - x;
  return w;
}

void drawUsedLabel(XWin *parent, const Meter &meter, int onechar,
                   int xoffset, unsigned long color, const char *text) {
  // The text is placed by counting characters back from the meter. With onechar 8, xoffset 48 and
  // the meter at 100, the cleared column runs from 52 to 96, and "50%" starts at 100 - 4 * 8 + 2 =
  // 70 and ends at 94.
  int n = (int)strlen(text);
  int th = parent->textHeight();
  int baseline = meter.y() + meter.height();
  const int left = meter.x() - xoffset, width = xoffset - onechar / 2;
  parent->clear(left, baseline - th, width, th + 1);
  parent->setForeground(color);
  // A figure wider than its column is cut at the column's edge: beyond it
  // stands the title, and nothing would clear it again.
  parent->drawString(meter.x() - (n + 1) * onechar + 2, baseline, text, left, baseline - th,
                     width, th + 1);
}

// ---- FieldMeter<T> --------------------------------------------------------

template <class T>
FieldMeter<T>::FieldMeter(XWin *parent, int numfields, const char *title,
                          const char *legend, int docaptions, int dolegends,
                          int dousedlegends)
    : Meter(parent, title, legend, docaptions, dolegends, dousedlegends),
      numfields_(0), fields_(nullptr), total_(0), usedvalue_(0),
      shownused_(-1), colors_(nullptr), usedlabelcolor_(0), usedformat_(USED_PERCENT),
      zerototalwarned_(0), negativewarnings_(0), geometryWarned_(false), intervalstart_(),
      intervalend_() {
  setNumFields(numfields);
}

template <class T> FieldMeter<T>::~FieldMeter() {
  delete[] fields_;
  delete[] colors_;
}

template <class T> void FieldMeter<T>::setNumFields(int n) {
  numfields_ = resizeFieldArrays(n, fields_, colors_, bar_);
  total_ = 0;
}

template <class T>
void FieldMeter<T>::setfieldcolor(int field, const char *colorname) {
  setfieldcolor(field, parent_->allocColor(colorname));
}

template <class T>
void FieldMeter<T>::setfieldcolor(int field, unsigned long pixel) {
  // The painter sees the new colour and paints the field again.
  colors_[field] = pixel;
}

template <class T>
void FieldMeter<T>::setfieldcolors(const char *const *keys, int n) {
  // setNumFields must have made at least n fields before this.
  for (int i = 0; i < n; i++)
    setfieldcolor(i, parent_->colourResource(keys[i]));
}

template <class T>
void FieldMeter<T>::takeCommonResource(CommonKey key, const char *value) {
  if (key == USEDFORMAT)
    SetUsedFormat(value);
  else
    Meter::takeCommonResource(key, value);
}

template <class T> void FieldMeter<T>::SetUsedFormat(const char *keyword) {
  usedformat_ = parseUsedFormat(keyword, parent_->resourceOf(keyword));
}

template <class T> void FieldMeter<T>::setUsed(T value, T total) {
  // The value is worked out for the format in effect now, and drawused prints it with usedformat_,
  // so after a change of format setUsed has to run again.
  usedvalue_ = usedValueFor(usedformat_, value, total, name(), zerototalwarned_);
}

template <class T> void FieldMeter<T>::reset() { bar_.forget(); }

template <class T> void FieldMeter<T>::checkevent() { drawfields(0); }

template <class T> void FieldMeter<T>::checkResources() {
  Meter::checkResources();
  usedlabelcolor_ = parent_->allocColor(parent_->colourResource("usedLabelColor"));
}

template <class T> void FieldMeter<T>::disableMeter() {
  // This comes first because it clears the colours, the fields and total_. One field of 1 in a
  // total of 1 then fills the bar.
  setNumFields(1);
  setfieldcolor(0, "gray");
  legend("Disabled");
  total_ = 1;
  fields_[0] = 1;
}

template <class T> bool FieldMeter<T>::checkX(int x, int width) const {
  return checkSpan("FieldMeter", *this, x, width, total_, fields_, numfields_,
                   geometryWarned_);
}

template <class T> void FieldMeter<T>::draw() {
  parent_->setForeground(parent_->fgPixel());
  parent_->drawRectangle(x_ - 1, y_ - 1, width_ + 2, height_ + 2);
  if (dolegends_) {
    parent_->setForeground(labelcolor_);
    // With a used label the title starts eleven characters left of the bar, the six nearest being
    // the label's column; without one it starts six characters left.
    int t = parent_->textWidth(dousedlegends_ ? "XXXXXXXXXXX" : "XXXXXM");
    parent_->drawString(x_ - t + 1, y_ + height_, title_);
    if (docaptions_)
      drawlegend();
  }
  drawfields(1);
  // A live meter with no total yet paints no field, and so no label.
  if (!stale_ && usedShownStale_ && dousedlegends_)
    drawused(1);
  drawStaleCover();
}

template <class T> int FieldMeter<T>::legendWidth() const {
  return fieldNamesWidth(parent_, legend_, numfields_);
}

template <class T> void FieldMeter<T>::drawlegend() {
  drawFieldNames(parent_, x_, y_ - 5, legend_, colors_, numfields_);
}

template <class T> void FieldMeter<T>::drawfields(int mandatory) {
  // A stale picture stays until the meter is drawn whole.
  if (total_ == 0 || (stale_ && !mandatory))
    return;
  bar_.begin(x_, y_, height_ + 1, mandatory);
  for (int i = 0; i < numfields_; i++) {
    if (fields_[i] < 0)
      warnNegativeField(name(), negativewarnings_, fields_[i], i);
    int w = fieldWidth(*this, i == numfields_ - 1, bar_.x(),
                       width_ * fields_[i] / total_);
    // The label is looked at only after a field was painted, and drawused then skips an unchanged
    // figure unless forced.
    if (bar_.paint(parent_, w, colors_[i]) && dousedlegends_)
      drawused(mandatory);
  }
}

template <class T> void FieldMeter<T>::drawused(int mandatory) {
  if (!mandatory && usedvalue_ == shownused_)
    return;
  parent_->setStipple(0);
  // Measured once: the label arithmetic assumes a fixed-width font.
  static const int onechar = parent_->textWidth("X");
  static const int xoffset = parent_->textWidth("XXXXXM");

  char buf[10];
  formatUsed(buf, sizeof buf, usedformat_, usedvalue_);
  drawUsedLabel(parent_, *this, onechar, xoffset, usedlabelcolor_, stale_ ? STALE_USED : buf);
  // Lets draw see that the label shows STALE_USED and must be replaced once readings are live
  // again.
  usedShownStale_ = stale_;
  shownused_ = usedvalue_;
}

template <class T> void FieldMeter<T>::IntervalTimerStart() {
  gettimeofday(&intervalstart_, nullptr);
}

template <class T> void FieldMeter<T>::IntervalTimerStop() {
  gettimeofday(&intervalend_, nullptr);
}

template <class T> double FieldMeter<T>::IntervalTimeInMicrosecs() const {
  // The microsecond part may be negative and still come out right: from 10 s 900000 to 12 s 100000
  // is 2000000 - 800000 = 1200000. Start and stop must both have run first.
  return (double)(intervalend_.tv_sec - intervalstart_.tv_sec) * 1000000.0 +
         (double)(intervalend_.tv_usec - intervalstart_.tv_usec);
}

template class FieldMeter<float>;
template class FieldMeter<double>;
