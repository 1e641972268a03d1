#ifndef VORKELL_BITMETER_H
#define VORKELL_BITMETER_H

#include "draw/meter.h"

// A row of equal cells, one per bit, in the on or the off colour.
class BitMeter : public Meter {
public:
  BitMeter(XWin *parent, const char *title = "", const char *legend = "",
           int numbits = 0, int docaptions = 0, int dolegends = 0,
           int dousedlegends = 0);
  ~BitMeter() override;

  void checkevent() override;
  void draw() override;
  void checkResources() override;

  // The on and the off colour from the two keys, in that order.
  void setbitcolors(const char *const (&keys)[2]);
  void setNumBits(int n);
  void setBits(int startbit, unsigned char value);
  void disableMeter();
  void drawBits(int mandatory = 0);

  int numbits() const { return bitcount_; }
  bool bit(int i) const { return bitvalues_[i] != 0; }

protected:
  unsigned long onpixel_, offpixel_;
  unsigned char *bitvalues_;
  unsigned char *drawnbits_;
  int bitcount_;

private:
  void fillCell(int left, int width);
};

// Shared by the bit meter and the bit-field meter.

// New zeroed rows of n cells (none for a negative n) in place of the old.
void resizeBits(int n, int &count, unsigned char *&values,
                unsigned char *&drawn);

// Bits 0 to 7 of value into the cells from startbit on; bits past either
// end of the row are dropped instead of written beyond it.
void setBitCells(unsigned char *values, int count, int startbit,
                 unsigned char value);

#endif
