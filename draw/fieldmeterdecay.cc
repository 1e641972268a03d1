/*
 * Splits the field bar in two: the upper half paints the current fractions of the total, the lower
 * one a running average kept per field in decay_. Once past its early returns, drawfields makes
 * sure that the average has an entry for each field and a starting value, then moves it one step
 * and paints both halves span by span, each through its own FieldPainter. With decay switched off,
 * drawing goes to the plain field meter and the average stands still.
 */
#include "draw/fieldmeterdecay.h"

#include "util/die.h"
#include "x11/xwin.h"

template <class T>
FieldMeterDecay<T>::FieldMeterDecay(XWin *parent, int numfields,
                                    const char *title, const char *legend,
                                    int docaptions, int dolegends,
                                    int dousedlegends)
    : FieldMeter<T>(parent, numfields, title, legend, docaptions, dolegends,
                    dousedlegends),
      dodecay_(1), seeddecay_(1), decay_(nullptr), decaysize_(0),
      decayWarned_(false) {
  allocDecay(numfields);
}

template <class T> FieldMeterDecay<T>::~FieldMeterDecay() {
  delete[] decay_;
}

// Starts with the last field at 1 and the others at 0, so that the entries add up to 1 as
// fractions do. The painter is sized together with the array.
template <class T> void FieldMeterDecay<T>::allocDecay(int n) {
  if (n < 0)
    n = 0;
  delete[] decay_;
  decay_ = new T[n]();
  lower_.setNumSpans(n);
  decaysize_ = n;
  if (n > 0)
    decay_[n - 1] = 1;
}

template <class T> void FieldMeterDecay<T>::drawfields(int mandatory) {
  if (this->stale_ && !mandatory)
    return;
  if (!dodecay_) {
    lower_.forget(); // the plain bar paints over the lower half
    FieldMeter<T>::drawfields(mandatory);
    return;
  }
  // The fractions below divide by the total.
  if (this->total_ == 0)
    return;

  // A meter that gained fields after construction starts its history anew.
  if (this->numfields_ > decaysize_) {
    allocDecay(this->numfields_);
    seeddecay_ = 1;
  }

  // A height of 10 gives half = 5: the upper band takes 6 rows from y_, the lower 5 rows from y_ +
  // 6, together height_ + 1 rows.
  const int half = this->height_ / 2;
  const int end = this->x_ + this->width_;
  const T *fields = this->fields_;
  const T total = this->total_;

  // Starting from the current fraction f makes the first average 0.97 f + 0.03 f = f, so the lower
  // half begins level with the upper.
  if (seeddecay_) {
    seeddecay_ = 0;
    for (int i = 0; i < this->numfields_; i++)
      decay_[i] = fields[i] / total;
  }

  // A lost upper half (a reset, a new field count) takes the lower with it.
  if (this->bar_.lost())
    lower_.forget();
  this->bar_.begin(this->x_, this->y_, half + 1, mandatory);
  lower_.begin(this->x_, this->y_ + half + 1, this->height_ - half, mandatory);
  for (int i = 0; i < this->numfields_; i++) {
    // An average of 0.5 that meets a new fraction of 1 becomes 0.485 + 0.03 = 0.515.
    decay_[i] = (T)(0.97 * decay_[i] + (1.0 - 0.97) * fields[i] / total);
    // Read before paint, which moves each band on to its next span.
    const int x = this->bar_.x(), dx = lower_.x();

    int w = barSpan(this->width_ * fields[i] / total + 0.5);
    int dw = barSpan(this->width_ * decay_[i] + 0.5);
    // Reported once: a meter that draws wrong does so at every sample.
    if (dw < 0 && !decayWarned_) {
      decayWarned_ = true;
      warn("Error:  FieldMeterDecay %s:  decaytwidth of %d, width of %d, "
           "decay_[%d] of %g\n",
           this->name(), dw, this->width_, i, (double)decay_[i]);
    }

    if (x + w > end)
      w = end - x;
    if (dx + dw > end)
      dw = end - dx;
    // The last field runs to the right edge, whatever rounding left over or took away.
    if (i == this->numfields_ - 1) {
      w = end - x;
      dw = end - dx;
    }

    // The line after checkX's report goes with it, the first time only.
    bool reported = this->geometryWarned_;
    if (this->bar_.paint(this->parent_, w, this->colors_[i]) &&
        !this->checkX(x, w) && !reported)
      warn("fieldmeterdecay:165\n");
    // Read again, since the check of the upper span may just have set it.
    reported = this->geometryWarned_;
    if (lower_.paint(this->parent_, dw, this->colors_[i]) &&
        !this->checkX(dx, dw) && !reported)
      warn("fieldmeterdecay:171\n");
    if (this->dousedlegends_)
      this->drawused(mandatory);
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

// The member bodies are visible only here, so each element type in use needs its instantiation.
template class FieldMeterDecay<float>;
template class FieldMeterDecay<double>;
