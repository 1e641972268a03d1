/*
 * Paints a row of on/off cells and remembers what each showed last. setBits stores eight bits at a
 * time, checkevent paints the cells that differ from the picture, and draw paints the frame, the
 * title and the whole row. resizeBits and setBitCells serve BitFieldMeter too, which keeps the
 * same two arrays without deriving from BitMeter.
 */
#include "draw/bitmeter.h"

#include "x11/xwin.h"

BitMeter::BitMeter(XWin *parent, const char *title, const char *legend,
                   int numbits, int docaptions, int dolegends,
                   int dousedlegends)
    : Meter(parent, title, legend, docaptions, dolegends, dousedlegends),
      onpixel_(0), offpixel_(0), bitvalues_(nullptr), drawnbits_(nullptr),
      bitcount_(0) {
  setNumBits(numbits);
}

BitMeter::~BitMeter() {
  delete[] bitvalues_;
  delete[] drawnbits_;
}

void resizeBits(int n, int &count, unsigned char *&values,
                unsigned char *&drawn) {
  if (n < 0)
    n = 0;
  count = n;
  delete[] values;
  delete[] drawn;
  // Both rows start at zero, so drawBits(0) sees no difference until a bit is set.
  values = new unsigned char[n]();
  drawn = new unsigned char[n]();
}

void setBitCells(unsigned char *values, int count, int startbit,
                 unsigned char value) {
  // A set bit is stored as its mask, not as 1: value 5 at startbit 8 puts 1 in cell 8, 4 in cell
  // 10 and 0 in the other six. Readers must test for non-zero.
  for (int i = 0; i < 8; i++) {
    int bit = startbit + i;
    if (bit >= 0 && bit < count)
      values[bit] = value & (1 << i);
  }
}

void BitMeter::setNumBits(int n) {
  resizeBits(n, bitcount_, bitvalues_, drawnbits_);
}

void BitMeter::setBits(int startbit, unsigned char value) {
  setBitCells(bitvalues_, bitcount_, startbit, value);
}

void BitMeter::checkevent() { drawBits(0); }

void BitMeter::checkResources() { Meter::checkResources(); }

void BitMeter::setbitcolors(const char *const (&keys)[2]) {
  unsigned long pixels[2];
  allocColors(keys, 2, pixels);
  onpixel_ = pixels[0];
  offpixel_ = pixels[1];
}

void BitMeter::disableMeter() {
  onpixel_ = offpixel_ = parent_->allocColor("gray");
  legend("Disabled");
}

void BitMeter::drawBits(int mandatory) {
  if (stale_ && !mandatory)
    return;
  int left = x_;
  for (int i = 0; i < bitcount_; i++) {
    // With width_ 100 and four cells the right edges are x_ + 24, 49, 74 and 100. Each next cell
    // starts two past the last edge, leaving a one-pixel line. The long long keeps the product
    // from overflowing.
    int right = (i == bitcount_ - 1)
                    ? x_ + width_
                    : x_ + (int)(((long long)(i + 1) * (width_ + 1)) / bitcount_) - 1;
    if (mandatory || bitvalues_[i] != drawnbits_[i]) {
      parent_->setForeground(bitvalues_[i] ? onpixel_ : offpixel_);
      fillCell(left, right - left + 1);
    }
    drawnbits_[i] = bitvalues_[i];
    left = right + 2;
  }
}

void BitMeter::fillCell(int left, int width) {
  // More cells than pixels leave some cells without columns.
  if (width > 0 && height_ + 1 > 0)
    parent_->drawFilledRectangle(left, y_, width, height_ + 1);
}

void BitMeter::draw() {
  parent_->setLineWidth(1);
  parent_->setForeground(parent_->fgPixel());
  parent_->drawFilledRectangle(x_ - 1, y_ - 1, width_ + 3, height_ + 3);
  parent_->setLineWidth(0);
  if (dolegends_) {
    parent_->setForeground(labelcolor_);
    int t = parent_->textWidth(dousedlegends_ ? "XXXXXXXXXXX" : "XXXXXM");
    parent_->drawString(x_ - t + 1, y_ + height_, title_);
    parent_->setForeground(onpixel_);
    if (docaptions_)
      parent_->drawString(x_, y_ - 5, legend_);
  }
  // The fill above covered the old cells, so all are painted again whatever drawnbits_ says.
  drawBits(1);
  drawStaleCover();
}
