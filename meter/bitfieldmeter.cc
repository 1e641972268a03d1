/*
 * Draws a meter in two halves: a row of on/off cells at the left and a bar of coloured fields at
 * the right, with an optional used label beside them. Bits, fields_, total_ and the used value are
 * stored first and painted later by checkevent() or draw(). Each half remembers what it last
 * painted, so checkevent() touches only what changed, while draw() repaints everything. Resizing
 * either half discards its contents, so sizes have to be set before values and colours.
 */
#include "meter/bitfieldmeter.h"

#include "app/vorkell.h"

#include <cstring>
#include <iostream>

static char *copyText(const char *text) {
  if (!text)
    text = "";
  size_t n = strlen(text);
  char *copy = new char[n + 1];
  memcpy(copy, text, n + 1);
  return copy;
}

BitFieldMeter::BitFieldMeter(Vorkell *parent, int numbits, int numfields,
                             const char *title, const char *bitlegend,
                             const char *fieldlegend, int docaptions,
                             int dolegends, int dousedlegends)
    : Meter(parent, title, bitlegend, docaptions, dolegends, dousedlegends),
      numfields_(0), fields_(nullptr), total_(0), usedvalue_(0),
      shownused_(-1), drawnwidth_(nullptr), drawnx_(nullptr),
      colors_(nullptr), usedlabelcolor_(0), usedformat_(USED_PERCENT),
      zerototalwarned_(0), negativewarnings_(0), onpixel_(0), offpixel_(0),
      bitvalues_(nullptr), drawnbits_(nullptr), bitcount_(0),
      fieldlegend_(copyText(fieldlegend)) {
  // Both calls delete the old arrays before allocating new ones, which is why the initializer list
  // sets the pointers to null.
  setNumBits(numbits);
  setNumFields(numfields);
}

BitFieldMeter::~BitFieldMeter() {
  delete[] fields_;
  delete[] drawnwidth_;
  delete[] drawnx_;
  delete[] colors_;
  delete[] bitvalues_;
  delete[] drawnbits_;
  delete[] fieldlegend_;
}

// ---- the field bar ----------------------------------------------------------

void BitFieldMeter::setNumFields(int n) {
  if (n < 0)
    n = 0;
  // Values and colours are not carried over to the new arrays. The zero total_ set at the end
  // keeps drawfields() from painting until a new sample arrives.
  numfields_ = n;
  delete[] fields_;
  delete[] drawnwidth_;
  delete[] drawnx_;
  delete[] colors_;
  fields_ = new float[n]();
  drawnwidth_ = new int[n]();
  drawnx_ = new int[n]();
  colors_ = new unsigned long[n]();
  total_ = 0;
}

void BitFieldMeter::setfieldcolor(int field, const char *colorname) {
  colors_[field] = parent_->allocColor(colorname);
}

void BitFieldMeter::setfieldcolor(int field, unsigned long pixel) {
  colors_[field] = pixel;
}

void BitFieldMeter::SetUsedFormat(const char *keyword) {
  usedformat_ = parseUsedFormat(keyword);
}

// Stores the number the label will show. In percent format 30 of 120 becomes 25, and a zero total
// gives 0 with a warning instead of a division by zero. The other two formats keep the value as it
// is and ignore total.
void BitFieldMeter::setUsed(float value, float total) {
  switch (usedformat_) {
  case USED_FLOAT:
  case USED_AUTOSCALE:
    usedvalue_ = value;
    break;
  case USED_PERCENT:
    if (total != 0) {
      usedvalue_ = value / total * 100;
    } else {
      usedvalue_ = 0;
      warnZeroTotal(name(), zerototalwarned_);
    }
    break;
  default:
    badUsedType(name(), usedformat_);
  }
}

// Marks the fields as not drawn, so the next drawfields(0) paints them again even if no value has
// changed. The cells and the used label keep their own records.
void BitFieldMeter::reset() {
  for (int i = 0; i < numfields_; i++)
    drawnwidth_[i] = drawnx_[i] = -1;
}

void BitFieldMeter::setfieldlegend(const char *text) {
  // Copied before the old legend is freed, so text may point into the present legend.
  char *copy = copyText(text);
  delete[] fieldlegend_;
  fieldlegend_ = copy;
}

// Both ends must lie within the meter, edges included: with x_ 100 and width_ 200, a span at 250
// of width 50 passes and one at 251 fails. A bad span is only reported here; nothing is clipped.
bool BitFieldMeter::checkX(int x, int width) const {
  if (x >= x_ && x + width >= x_ && x <= x_ + width_ &&
      x + width <= x_ + width_)
    return true;
  std::cerr << "BitFieldMeter::checkX() : bad horiz values for meter : "
            << name() << "\n";
  std::cerr << "value " << x << ", width " << width << ", total_ = " << total_
            << "\n";
  for (int i = 0; i < numfields_; i++)
    std::cerr << "fields_[" << i << "] = " << fields_[i] << ",";
  std::cerr << "\n";
  return false;
}

void BitFieldMeter::drawfields(int mandatory) {
  if (total_ == 0)
    return;
  // The bar starts 4 pixels past the middle, clear of the cells' frame. With x_ 0 and width_ 200
  // it starts at 104, and a field holding a quarter of the total asks for 97 * 0.25 = 24.25
  // pixels.
  const int half = width_ / 2;
  int x = x_ + half + 4;
  for (int i = 0; i < numfields_; i++) {
    if (fields_[i] < 0)
      warnNegativeField(name(), negativewarnings_, fields_[i], i);
    int w = barSpan((half - 3) * fields_[i] / total_);
    // The last field takes whatever is left up to the right edge, which hides rounding losses and
    // fields that do not add up to total_.
    if (i == numfields_ - 1 && x + w != x_ + width_)
      w = x_ + width_ - x;
    // The position is compared as well as the width, because a change in one field shifts the
    // fields after it.
    if (mandatory || drawnwidth_[i] != w || drawnx_[i] != x) {
      parent_->setForeground(colors_[i]);
      parent_->setStipple(i % 4);
      fillSpan(parent_, x, y_, w + 1, height_ + 1);
      parent_->setStipple(0);
      drawnwidth_[i] = w;
      drawnx_[i] = x;
      if (dousedlegends_)
        drawused(mandatory);
    }
    x += w;
  }
}

void BitFieldMeter::drawused(int mandatory) {
  if (!mandatory && usedvalue_ == shownused_)
    return;
  parent_->setStipple(0);
  // Measured on the first call only and shared by all bit-field meters, so a later change of font
  // would not be noticed.
  static const int onechar = parent_->textWidth("X");
  static const int xoffset = parent_->textWidth("XXXXX");

  char buf[10];
  formatUsed(buf, sizeof buf, usedformat_, usedvalue_, true);
  int n = (int)strlen(buf);

  int th = parent_->textHeight();
  // Clears the whole label area first, so that a short text leaves no remains of a longer one.
  parent_->clear(x_ - xoffset, y_ + height_ - th, xoffset - onechar / 2, th + 1);
  parent_->setForeground(usedlabelcolor_);
  // Right-aligned against the meter: three characters of 6 pixels start 4 * 6 - 2 = 22 pixels left
  // of x_.
  parent_->drawString(x_ - (n + 1) * onechar + 2, y_ + height_, buf);
  shownused_ = usedvalue_;
}

void BitFieldMeter::drawfieldlegend() {
  drawFieldNames(parent_, x_ + width_ / 2 + 4, y_ - 5, fieldlegend_, colors_,
                 numfields_);
}

// ---- the cells ----------------------------------------------------------------

void BitFieldMeter::setNumBits(int n) {
  if (n < 0)
    n = 0;
  // Both arrays start at zero and so agree: drawBits(0) paints no cell of a new row until its bit
  // is set. The off cells first appear with a mandatory draw.
  bitcount_ = n;
  delete[] bitvalues_;
  delete[] drawnbits_;
  bitvalues_ = new unsigned char[n]();
  drawnbits_ = new unsigned char[n]();
}

// Spreads one byte over eight cells, lowest bit first. With startbit 8 and value 5, cells 8 and 10
// go on and the other cells up to 15 go off. An on cell holds its bit's mask, not 1, so test for
// non-zero.
void BitFieldMeter::setBits(int startbit, unsigned char value) {
  // Bits past the end of the row are dropped instead of written beyond it.
  for (int i = 0; i < 8; i++) {
    int bit = startbit + i;
    if (bit >= 0 && bit < bitcount_)
      bitvalues_[bit] = value & (1 << i);
  }
}

void BitFieldMeter::drawBits(int mandatory) {
  // An empty row has to leave here, as the cell width below divides by bitcount_.
  if (bitcount_ <= 0)
    return;
  // Equal cells; the row does not stretch to fill the left half.
  const int cw = (width_ / 2 - bitcount_ - 1) / bitcount_;
  int left = x_;
  for (int i = 0; i < bitcount_; i++) {
    if (mandatory || bitvalues_[i] != drawnbits_[i]) {
      parent_->setForeground(bitvalues_[i] ? onpixel_ : offpixel_);
      fillSpan(parent_, left, y_, cw + 1, height_ + 1);
    }
    drawnbits_[i] = bitvalues_[i];
    left += cw + 2;
  }
}

// ---- whole meter ----------------------------------------------------------------

void BitFieldMeter::checkevent() {
  drawBits(0);
  drawfields(0);
}

void BitFieldMeter::checkResources() {
  Meter::checkResources();
  usedlabelcolor_ = parent_->allocColor(parent_->getResource("usedLabelColor"));
}

// Paints the frames, texts and both halves from scratch. The captions sit inside the legend
// branch, so they appear only when dolegends_ is set too.
void BitFieldMeter::draw() {
  const int half = width_ / 2;
  parent_->setForeground(parent_->fgPixel());
  parent_->setLineWidth(1);
  parent_->drawFilledRectangle(x_ - 1, y_ - 1, half + 3, height_ + 3);
  parent_->drawRectangle(x_ + half + 3, y_ - 1, half - 2, height_ + 2);
  if (dolegends_) {
    parent_->setForeground(labelcolor_);
    // The title moves further left when a used label has to fit between it and the cells.
    int t = parent_->textWidth(dousedlegends_ ? "XXXXXXXXX" : "XXXXX");
    parent_->drawString(x_ - t + 1, y_ + height_, title_);
    if (docaptions_) {
      parent_->setForeground(onpixel_);
      parent_->drawString(x_, y_ - 5, legend_);
      drawfieldlegend();
    }
  }
  drawBits(1);
  drawfields(1);
}

void BitFieldMeter::disableMeter() {
  // The resizing comes first because it replaces colors_ and clears fields_ and total_. One field
  // of 1 out of a total of 1 then fills the bar with grey.
  setNumFields(1);
  colors_[0] = parent_->allocColor("grey");
  setfieldlegend("Disabled");
  setNumBits(1);
  fields_[0] = 1;
  total_ = 1;
  onpixel_ = offpixel_ = parent_->allocColor("grey");
}
