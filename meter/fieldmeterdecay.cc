/*
 * Draws a field bar in two halves: the upper one shows the current sample, the lower one a running
 * average of each field's share of the total. drawfields() both advances the average and paints,
 * skipping spans that have not moved unless the draw is mandatory. The average and its drawn
 * positions live in arrays separate from the base's, and a draw that finds more fields than they
 * hold allocates them again.
 */
#include "meter/fieldmeterdecay.h"

#include "app/vorkell.h"
#include "util/die.h"

template <class T>
FieldMeterDecay<T>::FieldMeterDecay(Vorkell *parent, int numfields,
                                    const char *title, const char *legend,
                                    int docaptions, int dolegends,
                                    int dousedlegends)
    : FieldMeter<T>(parent, numfields, title, legend, docaptions, dolegends,
                    dousedlegends),
      dodecay_(1), seeddecay_(1), decay_(nullptr), drawndecayx_(nullptr),
      drawndecaywidth_(nullptr),
      decaysize_(0) {
  allocDecay(numfields);
}

template <class T> FieldMeterDecay<T>::~FieldMeterDecay() {
  delete[] decay_;
  delete[] drawndecayx_;
  delete[] drawndecaywidth_;
}

template <class T> void FieldMeterDecay<T>::allocDecay(int n) {
  if (n < 0)
    n = 0;
  delete[] decay_;
  delete[] drawndecayx_;
  delete[] drawndecaywidth_;
  decay_ = new T[n]();
  drawndecayx_ = new int[n];
  drawndecaywidth_ = new int[n];
  for (int i = 0; i < n; i++)
    drawndecayx_[i] = drawndecaywidth_[i] = -1;
  decaysize_ = n;
  if (n > 0)
    decay_[n - 1] = 1;
}

template <class T> void FieldMeterDecay<T>::drawfields(int mandatory) {
  // With decay off the base draws the bar and the average stands still.
  if (!dodecay_) {
    FieldMeter<T>::drawfields(mandatory);
    return;
  }
  // Besides avoiding a division by zero, leaving here keeps seeddecay_ set for the first usable
  // sample.
  if (this->total_ == 0)
    return;

  // A meter that gained fields after construction starts its history anew.
  if (this->numfields_ > decaysize_) {
    allocDecay(this->numfields_);
    seeddecay_ = 1;
  }

  // With a height of 9, half is 4: the upper part covers rows 0 to 4 and the lower part rows 5 to
  // 9.
  const int half = this->height_ / 2;
  const int end = this->x_ + this->width_;
  const T *fields = this->fields_;
  const T total = this->total_;

  // Starting from the present shares makes both halves agree on the first draw.
  if (seeddecay_) {
    seeddecay_ = 0;
    for (int i = 0; i < this->numfields_; i++)
      decay_[i] = fields[i] / total;
  }

  int x = this->x_;
  int dx = this->x_;
  // Each span is drawn a pixel wide into the next field's: once one lower
  // half is drawn, so are all after it.
  bool lowerDrawn = false;
  for (int i = 0; i < this->numfields_; i++) {
    // An average of 0.5 meeting a share of 1 becomes 0.485 + 0.03 = 0.515. It advances once per
    // call, so its pace follows the drawing rate, not the clock.
    decay_[i] = (T)(0.97 * decay_[i] + (1.0 - 0.97) * fields[i] / total);

    int w = barSpan(this->width_ * fields[i] / total + 0.5);
    int dw = barSpan(this->width_ * decay_[i] + 0.5);
    if (dw < 0)
      warn("Error:  FieldMeterDecay %s:  decaytwidth of %d, width of %d, "
           "decay_[%d] of %g\n",
           this->name(), dw, this->width_, i, (double)decay_[i]);

    if (x + w > end)
      w = end - x;
    if (dx + dw > end)
      dw = end - dx;
    // The last field closes the bar in both halves: after two spans of 33 in a width of 100 it
    // gets 34.
    if (i == this->numfields_ - 1) {
      w = end - x;
      dw = end - dx;
    }

    this->parent_->setForeground(this->colors_[i]);
    this->parent_->setStipple(i % 4);

    if (mandatory || this->drawnwidth_[i] != w || this->drawnx_[i] != x) {
      if (!this->checkX(x, w))
        warn("fieldmeterdecay:165\n");
      fillSpan(this->parent_, x, this->y_, w + 1, half + 1);
    }
    // A lost upper half (a new colour, a reset) takes the lower with it.
    if (mandatory || lowerDrawn || this->drawnwidth_[i] < 0 ||
        drawndecaywidth_[i] != dw || drawndecayx_[i] != dx) {
      lowerDrawn = true;
      if (!this->checkX(dx, dw))
        warn("fieldmeterdecay:171\n");
      fillSpan(this->parent_, dx, this->y_ + half + 1, dw + 1,
               this->height_ - half);
    }

    // These two arrays belong to the base, whose reset() can therefore force both halves to be
    // painted again.
    this->drawnwidth_[i] = w;
    this->drawnx_[i] = x;
    drawndecaywidth_[i] = dw;
    drawndecayx_[i] = dx;
    this->parent_->setStipple(0);
    if (this->dousedlegends_)
      this->drawused(mandatory);
    x += w;
    dx += dw;
  }
}

template <class T>
void FieldMeterDecay<T>::takeCommonResource(Meter::CommonKey key,
                                            const char *value) {
  if (key == Meter::DECAY)
    dodecay_ = isTrueValue(value);
  else
    FieldMeter<T>::takeCommonResource(key, value);
}

// The template bodies are in this source file, so another value type needs its own line here to
// link.
template class FieldMeterDecay<float>;
template class FieldMeterDecay<double>;
