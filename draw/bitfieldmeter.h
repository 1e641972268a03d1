/*
 * Holds the state of a meter that joins a row of bits to a field bar. The setters and the
 * protected members take new readings, and the drawing methods compare them with what was last
 * painted, so that checkevent can leave unchanged parts alone. The object owns its raw arrays and
 * the field legend, and its destructor frees them.
 */
#ifndef VORKELL_BITFIELDMETER_H
#define VORKELL_BITFIELDMETER_H

#include "draw/bitmeter.h"
#include "draw/fieldmeter.h"

// Cells in the left half of the row, a field bar with a used label in the
// right half.
class BitFieldMeter : public Meter {
public:
  BitFieldMeter(XWin *parent, int numbits = 0, int numfields = 0,
                const char *title = "", const char *bitlegend = "",
                const char *fieldlegend = "", int docaptions = 0,
                int dolegends = 0, int dousedlegends = 0);
  ~BitFieldMeter() override;

  void checkevent() override;
  void draw() override;
  int legendWidth() const override;
  void checkResources() override;
  virtual void drawfields(int mandatory = 0);

  void setNumFields(int n);
  void setfieldcolor(int field, const char *colorname);
  void setfieldcolor(int field, unsigned long pixel);
  void SetUsedFormat(const char *keyword);
  void setUsed(float value, float total);
  void reset();
  void setNumBits(int n);
  void setBits(int startbit, unsigned char value);
  void setfieldlegend(const char *text);
  void disableMeter();

  void drawBits(int mandatory = 0);
  void drawused(int mandatory);
  void drawfieldlegend();

  int numfields() const { return numfields_; }
  // i runs from 0 to numfields() - 1.
  float field(int i) const { return fields_[i]; }
  float total() const { return total_; }
  float usedvalue() const { return usedvalue_; }
  int numbits() const { return bitcount_; }
  bool bit(int i) const { return bitvalues_[i] != 0; }
  const char *fieldlegend() const { return fieldlegend_; }

protected:
  void takeCommonResource(CommonKey key, const char *value) override;

  int numfields_;
  float *fields_;
  // Fields are drawn as shares of total_, where zero means nothing to draw yet. shownused_ is the
  // figure last painted, -1 before the first.
  float total_, usedvalue_, shownused_;
  unsigned long *colors_;
  FieldPainter bar_;
  unsigned long usedlabelcolor_;
  UsedType usedformat_;
  int zerototalwarned_;
  int negativewarnings_;
  unsigned long onpixel_, offpixel_;
  unsigned char *bitvalues_;
  // The cells as last painted; drawBits(0) repaints those that differ from bitvalues_.
  unsigned char *drawnbits_;
  int bitcount_;
  char *fieldlegend_;
};

#endif
