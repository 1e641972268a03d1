#ifndef VORKELL_FIELDMETER_H
#define VORKELL_FIELDMETER_H

#include "meter/meter.h"

#include <sys/time.h>

enum UsedType { USED_FLOAT = 1, USED_PERCENT = 2, USED_AUTOSCALE = 3 };

// Formats v by the autoscale rule of the used label: thresholds step by 1000,
// divisors by 1024.  bitField selects the bit-field meter's variant (no "-"
// for negatives, a blank where no unit letter applies).  At most len - 1
// characters are written.
void formatAutoscale(char *buf, int len, double v, bool bitField = false);

// A bar cut into coloured fields whose widths follow the field values, with
// the field names above it and a used label at its left.
template <class T> class FieldMeter : public Meter {
public:
  FieldMeter(Vorkell *parent, int numfields, const char *title = "",
             const char *legend = "", int docaptions = 0, int dolegends = 0,
             int dousedlegends = 0);
  ~FieldMeter() override;

  void checkevent() override;
  void draw() override;
  void checkResources() override;
  virtual void drawfields(int mandatory = 0);

  void setNumFields(int n);
  void setfieldcolor(int field, const char *colorname);
  void setfieldcolor(int field, unsigned long pixel);
  void SetUsedFormat(const char *keyword);
  void setUsed(T value, T total);
  void reset();
  void disableMeter();
  bool checkX(int x, int width) const;

  void drawlegend();
  void drawused(int mandatory);

  void IntervalTimerStart();
  void IntervalTimerStop();
  double IntervalTimeInSecs() const;
  double IntervalTimeInMicrosecs() const;

  void used_obsolete(int v);
  void absolute_obsolete(T v);

  int numfields() const { return numfields_; }
  T field(int i) const { return fields_[i]; }
  T total() const { return total_; }
  T usedvalue() const { return usedvalue_; }
  UsedType usedformat() const { return usedformat_; }

protected:
  int numfields_;
  T *fields_;
  T total_, usedvalue_, shownused_;
  int *drawnwidth_, *drawnx_;
  unsigned long *colors_;
  unsigned long usedlabelcolor_;
  UsedType usedformat_;
  int zerototalwarned_;
  int negativewarnings_;
  struct timeval intervalstart_, intervalend_;
};

// Shared by the field meters and the bit-field meter: the keyword of a
// UsedFormat resource, or the three error lines and exit status 1.
UsedType parseUsedFormat(const char *keyword);

#endif
