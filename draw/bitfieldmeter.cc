/*
 * Paints a row split in two: on/off cells on the left, a proportional bar of coloured fields with
 * its used label on the right. Values arrive through setBits and setUsed, and through fields_ and
 * total_, which derived classes fill; storing them paints nothing. checkevent then repaints what
 * has changed, while draw lays down the frame and the legends and forces both halves. The counts
 * must be set before values and colours, since changing a count throws the old arrays away.
 */
#include "draw/bitfieldmeter.h"

#include <algorithm>

#include "x11/xwin.h"

BitFieldMeter::BitFieldMeter(XWin *parent, int numbits, int numfields,
                             const char *title, const char *bitlegend,
                             const char *fieldlegend, int docaptions,
                             int dolegends, int dousedlegends)
    : Meter(parent, title, bitlegend, docaptions, dolegends, dousedlegends),
      numfields_(0), fields_(nullptr), total_(0), usedvalue_(0),
      shownused_(-1), colors_(nullptr), usedlabelcolor_(0), usedformat_(USED_PERCENT),
      zerototalwarned_(0), negativewarnings_(0), onpixel_(0), offpixel_(0),
      bitvalues_(nullptr), drawnbits_(nullptr), bitcount_(0),
      fieldlegend_(copyText(fieldlegend)) {
  setNumBits(numbits);
  setNumFields(numfields);
}

BitFieldMeter::~BitFieldMeter() {
  delete[] fields_;
  delete[] colors_;
  delete[] bitvalues_;
  delete[] drawnbits_;
  delete[] fieldlegend_;
}

// ---- the field bar ----------------------------------------------------------

void BitFieldMeter::setNumFields(int n) {
  numfields_ = resizeFieldArrays(n, fields_, colors_, bar_);
  // With no total drawfields returns at once, so the new zero fields stay unpainted until a total
  // is stored.
  total_ = 0;
}

void BitFieldMeter::setfieldcolor(int field, const char *colorname) {
  setfieldcolor(field, parent_->allocColor(colorname));
}

void BitFieldMeter::setfieldcolor(int field, unsigned long pixel) {
  // The painter sees the new colour and paints the field again.
  colors_[field] = pixel;
}

void BitFieldMeter::takeCommonResource(CommonKey key, const char *value) {
  if (key == USEDFORMAT)
    SetUsedFormat(value);
  else
    Meter::takeCommonResource(key, value);
}

void BitFieldMeter::SetUsedFormat(const char *keyword) {
  usedformat_ = parseUsedFormat(keyword, parent_->resourceOf(keyword));
}

void BitFieldMeter::setUsed(float value, float total) {
  usedvalue_ = usedValueFor(usedformat_, value, total, name(), zerototalwarned_);
}

void BitFieldMeter::reset() { bar_.forget(); }

void BitFieldMeter::setfieldlegend(const char *text) {
  // Copied before the old text is freed, so text may be the present legend itself.
  char *copy = copyText(text);
  delete[] fieldlegend_;
  fieldlegend_ = copy;
}

void BitFieldMeter::drawfields(int mandatory) {
  if (total_ == 0 || (stale_ && !mandatory))
    return;
  const int half = width_ / 2;
  // With width_ 200 half is 100: the bar starts at x_ + 104 and the fields share 97 pixels. A
  // single full field would end at x_ + 201, so fieldWidth trims it to 96 to meet the right edge.
  bar_.begin(x_ + half + 4, y_, height_ + 1, mandatory);
  for (int i = 0; i < numfields_; i++) {
    if (fields_[i] < 0)
      warnNegativeField(name(), negativewarnings_, fields_[i], i);
    int w = fieldWidth(*this, i == numfields_ - 1, bar_.x(),
                       (half - 3) * fields_[i] / total_);
    if (bar_.paint(parent_, w, colors_[i]) && dousedlegends_)
      drawused(mandatory);
  }
}

void BitFieldMeter::drawused(int mandatory) {
  if (!mandatory && usedvalue_ == shownused_)
    return;
  parent_->setStipple(0);
  static const int onechar = parent_->textWidth("X");
  static const int xoffset = parent_->textWidth("XXXXX");

  char buf[10];
  formatUsed(buf, sizeof buf, usedformat_, usedvalue_, true);
  drawUsedLabel(parent_, *this, onechar, xoffset, usedlabelcolor_, stale_ ? STALE_USED : buf);
  usedShownStale_ = stale_;
  shownused_ = usedvalue_;
}

// The cells' legend from the left edge, the field names from the middle.
int BitFieldMeter::legendWidth() const {
  // Field names 60 pixels wide ask for 2 * (60 + 4) = 128: the middle is then at 64, and the names
  // start at 68 and end at 128.
  return std::max(parent_->textWidth(legend_),
                  2 * (fieldNamesWidth(parent_, fieldlegend_, numfields_) + 4));
}

void BitFieldMeter::drawfieldlegend() {
  drawFieldNames(parent_, x_ + width_ / 2 + 4, y_ - 5, fieldlegend_, colors_,
                 numfields_);
}

// ---- the cells ----------------------------------------------------------------

void BitFieldMeter::setNumBits(int n) {
  resizeBits(n, bitcount_, bitvalues_, drawnbits_);
}

void BitFieldMeter::setBits(int startbit, unsigned char value) {
  setBitCells(bitvalues_, bitcount_, startbit, value);
}

void BitFieldMeter::drawBits(int mandatory) {
  if (bitcount_ <= 0 || (stale_ && !mandatory))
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
    // With width_ 200 and four cells cw is (100 - 4 - 1) / 4 = 23: each cell is painted 24 wide
    // and the next starts 25 further on. The pixel between them keeps the foreground colour that
    // draw filled in.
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
  usedlabelcolor_ = parent_->allocColor(parent_->colourResource("usedLabelColor"));
}

void BitFieldMeter::draw() {
  const int half = width_ / 2;
  parent_->setForeground(parent_->fgPixel());
  parent_->setLineWidth(1);
  parent_->drawFilledRectangle(x_ - 1, y_ - 1, half + 3, height_ + 3);
  // X would take a negative width for a huge one.
  if (half - 2 >= 0)
    parent_->drawRectangle(x_ + half + 3, y_ - 1, half - 2, height_ + 2);
  if (dolegends_) {
    parent_->setForeground(labelcolor_);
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
  // drawfields paints no label while total_ is zero, so a label left in its stale form would
  // remain after the readings return.
  if (!stale_ && usedShownStale_ && dousedlegends_)
    drawused(1);
  drawStaleCover();
}

void BitFieldMeter::disableMeter() {
  // The counts come before the values: each of the two calls replaces its arrays with zeroed ones,
  // and setNumFields clears total_ as well.
  setNumFields(1);
  colors_[0] = parent_->allocColor("grey");
  setfieldlegend("Disabled");
  setNumBits(1);
  fields_[0] = 1;
  total_ = 1;
  // With one colour for on and off the cell looks the same whatever its bit holds.
  onpixel_ = offpixel_ = parent_->allocColor("grey");
}
