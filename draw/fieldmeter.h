#ifndef VORKELL_FIELDMETER_H
#define VORKELL_FIELDMETER_H

#include "draw/fieldpainter.h"
#include "draw/meter.h"

#include <sys/time.h>

// A fixed underlying type: a stray value stays a defined value that setUsed
// can report.
enum UsedType : int { USED_FLOAT = 1, USED_PERCENT = 2, USED_AUTOSCALE = 3 };

// Formats v by the autoscale rule of the used label: thresholds step by 1000,
// divisors by 1024.  bitField selects the bit-field meter's variant (no "-"
// for negatives, a blank where no unit letter applies).  At most len - 1
// characters are written.
void formatAutoscale(char *buf, int len, double v, bool bitField = false);

// A bar cut into coloured fields whose widths follow the field values, with
// the field names above it and a used label at its left.
template <class T> class FieldMeter : public Meter {
public:
  FieldMeter(XWin *parent, int numfields, const char *title = "",
             const char *legend = "", int docaptions = 0, int dolegends = 0,
             int dousedlegends = 0);
  ~FieldMeter() override;

  void checkevent() override;
  void draw() override;
  void checkResources() override;
  int legendWidth() const override;
  virtual void drawfields(int mandatory = 0);

  void setNumFields(int n);
  void setfieldcolor(int field, const char *colorname);
  void setfieldcolor(int field, unsigned long pixel);
  // Fields 0 to n - 1 take the colours that keys name.
  void setfieldcolors(const char *const *keys, int n);
  template <int N> void setfieldcolors(const char *const (&keys)[N]) {
    setfieldcolors(keys, N);
  }
  void SetUsedFormat(const char *keyword);
  void setUsed(T value, T total);
  // Every field is painted at the next drawfields.
  void reset();
  void disableMeter();
  bool checkX(int x, int width) const;

  void drawlegend();
  void drawused(int mandatory);

  void IntervalTimerStart();
  void IntervalTimerStop();
  double IntervalTimeInMicrosecs() const;

  int numfields() const { return numfields_; }
  T field(int i) const { return fields_[i]; }
  T total() const { return total_; }
  T usedvalue() const { return usedvalue_; }
  UsedType usedformat() const { return usedformat_; }

protected:
  void takeCommonResource(CommonKey key, const char *value) override;

  int numfields_;
  T *fields_;
  T total_, usedvalue_, shownused_;
  unsigned long *colors_;
  FieldPainter bar_; // the bar, or the upper half of a decaying one
  unsigned long usedlabelcolor_;
  UsedType usedformat_;
  int zerototalwarned_;
  int negativewarnings_;
  mutable bool geometryWarned_; // checkX has reported once
  struct timeval intervalstart_, intervalend_;
};

// Shared by the field meters and the bit-field meter.

// The keyword of a UsedFormat resource, or the three error lines (and one
// naming the resource, when known) and exit status 1.
UsedType parseUsedFormat(const char *keyword, const char *resource = nullptr);

// The used label's text for value in format (any value but percent and
// autoscale writes "%.1f").  At most len - 1 characters are written.
void formatUsed(char *buf, int len, UsedType format, double value,
                bool bitField = false);

// The negative-field warnings, limited per meter through its count.
void warnNegativeField(const char *meterName, int &count, double value,
                       int field);

// The zero-total warning of the percent format, once per meter.
void warnZeroTotal(const char *meterName, int &warned);

// The message and exit status 1 for a used format no code knows.
[[noreturn]] void badUsedType(const char *meterName, int value);

// Truncates toward zero; values beyond the int range saturate and NaN gives
// 0, so that a wild sample cannot make the arithmetic undefined.
int truncToInt(double v);

// A bar span in pixels from a scaled value, truncated toward zero and kept
// within +-2^20, far beyond any window, so sums of spans cannot overflow.
int barSpan(double v);

// Fills the rectangle when both sides are positive.  A span that a negative
// value made negative draws nothing rather than a huge unsigned width.
void fillSpan(XWin *parent, int x, int y, int width, int height);

// Draws a '/'-separated legend from x along baseline y, each name in its
// field's colour and stipple, the separators in the foreground colour.
void drawFieldNames(XWin *parent, int x, int y, const char *legend,
                    const unsigned long *colors, int numfields);
// The pixels drawFieldNames takes for the names.
int fieldNamesWidth(const XWin *parent, const char *legend, int numfields);

// New zeroed per-field arrays of n entries (none for a negative n) in place
// of the old ones, and a painter for n spans none of which is painted.
// Returns the number of entries.
template <class T>
int resizeFieldArrays(int n, T *&fields, unsigned long *&colors,
                      FieldPainter &painter);

// The used value setUsed keeps for value out of total in format.
template <class T>
T usedValueFor(UsedType format, T value, T total, const char *meterName,
               int &zeroTotalWarned) {
  switch (format) {
  case USED_FLOAT:
  case USED_AUTOSCALE:
    return value;
  case USED_PERCENT:
    if (total != 0)
      return value / total * 100;
    warnZeroTotal(meterName, zeroTotalWarned);
    return 0;
  default:
    badUsedType(meterName, format);
  }
}

// True when x to x + width lies within the meter; otherwise the report,
// under who (the class name), on standard error, unless warned says one was
// given already (a meter that draws wrong once draws wrong at every sample).
template <class T>
bool checkSpan(const char *who, const Meter &meter, int x, int width, T total,
               const T *fields, int numfields, bool &warned);

// A field's span in pixels from x for its scaled value; the last field
// takes what the truncations left over, up to the meter's right edge.
int fieldWidth(const Meter &meter, bool last, int x, double scaled);

// Clears xoffset pixels left of the meter, less half a character, and
// writes the used label text there in color, right-aligned.
void drawUsedLabel(XWin *parent, const Meter &meter, int onechar,
                   int xoffset, unsigned long color, const char *text);

#endif
