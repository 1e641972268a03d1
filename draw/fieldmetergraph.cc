/*
 * Records the field fractions of each live sample as one column of history_ and draws the columns
 * as stacked bars. drawfields shifts the history when its last column is taken, stores the new
 * fractions, then either scrolls the picture and draws the newest column alone or draws all
 * columns anew. The history is allocated by the first draw that needs it, and dropped when the
 * column count is set or the field count changes. With the graph switched off, drawing goes to the
 * decay meter and nothing is recorded.
 */
#include "draw/fieldmetergraph.h"

#include "x11/xwin.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

template <class T>
FieldMeterGraph<T>::FieldMeterGraph(XWin *parent, int numfields,
                                    const char *title, const char *legend,
                                    int docaptions, int dolegends,
                                    int dousedlegends)
    : FieldMeterDecay<T>(parent, numfields, title, legend, docaptions,
                         dolegends, dousedlegends),
      useGraph_(0), numcols_(1), newestcol_(0), fullredraw_(1),
      history_(nullptr), historyfields_(0) {
  setNumCols(100);
}

template <class T> FieldMeterGraph<T>::~FieldMeterGraph() { delete[] history_; }

// Dropping the array is enough, because drawfields allocates it again for the field count then in
// force. At least one column is kept, since the column count is a divisor when drawing.
template <class T> void FieldMeterGraph<T>::setNumCols(int n) {
  if (n < 1)
    n = 1;
  numcols_ = n;
  newestcol_ = n - 1;
  delete[] history_;
  history_ = nullptr;
}

// X coordinates are 16 bits wide, so more columns than this could never all
// get a pixel; a larger count would only ask for a vast history.
static const long MAX_COLUMNS = 65536;

// A positive decimal number up to MAX_COLUMNS, blanks before it and text
// after it allowed; anything else leaves *value alone.
static bool parseColumnCount(const char *text, int *value) {
  char *end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an ERANGE left from before would
  // reject a good number.
  errno = 0;
  long n = strtol(text, &end, 10);
  if (end == text || errno == ERANGE || n <= 0 || n > MAX_COLUMNS)
    return false;
  *value = (int)n;
  return true;
}

template <class T> void FieldMeterGraph<T>::checkResources() {
  FieldMeter<T>::checkResources();
  int n;
  if (parseColumnCount(this->parent_->getResource("graphNumCols"), &n))
    setNumCols(n);
}

template <class T>
void FieldMeterGraph<T>::takeCommonResource(Meter::CommonKey key,
                                            const char *value) {
  if (key == Meter::GRAPH)
    useGraph_ = isTrueValue(value);
  else
    FieldMeterDecay<T>::takeCommonResource(key, value);
}

template <class T> bool FieldMeterGraph<T>::mayScroll() const {
  const WindowState &w = *this->window_;
  return !fullredraw_ && w.exposedOnce && w.exposeCount == 0 && w.visible &&
         !w.partlyObscured;
}

template <class T> void FieldMeterGraph<T>::drawfields(int mandatory) {
  if (!useGraph_) {
    FieldMeterDecay<T>::drawfields(mandatory);
    return;
  }
  // Written as a negated comparison so that a NaN total is refused along with zero and negative
  // ones.
  if (!(this->total_ > 0) || (this->stale_ && !mandatory))
    return;
  // A stale picture records no column: the history shows when it stopped.
  const bool record = !this->stale_;

  const int nf = this->numfields_;
  if (history_ && historyfields_ != nf)
    setNumCols(numcols_); // the field set changed: start a fresh history
  if (!history_ && nf > 0) {
    size_t size = (size_t)nf * (size_t)numcols_;
    history_ = new float[size];
    // Columns without a sample yet show the last field at full height: with 3 fields, entries 2,
    // 5, 8 and so on are 1.
    for (size_t k = 0; k < size; k++)
      history_[k] = (k % nf == (size_t)nf - 1) ? 1.0f : 0.0f;
    historyfields_ = nf;
  }

  // newestcol_ reaches numcols_ after a sample is stored, so the shift waits for the next one and
  // a stale redraw moves nothing.
  if (record && newestcol_ >= numcols_) {
    if (history_)
      for (int c = 0; c < numcols_ - 1; c++)
        for (int j = 0; j < nf; j++)
          history_[(size_t)c * nf + j] = history_[(size_t)(c + 1) * nf + j];
    newestcol_ = numcols_ - 1;
  }

  if (record && history_) {
    for (int j = 0; j < nf; j++) {
      float f = (float)(this->fields_[j] / this->total_);
      if (f <= 0)
        f = 0;
      else if (f >= 1)
        f = 1;
      history_[(size_t)newestcol_ * nf + j] = f;
    }
  }

  XWin *app = this->parent_;
  if (record && mayScroll()) {
    int step = this->width_ / numcols_;
    // With more columns than pixels the quotient is 0, and the picture still has to move.
    if (step == 0)
      step = 1;
    if (this->width_ - step > 0 && this->height_ + 1 > 0)
      app->copyArea(this->x_ + step, this->y_, this->width_ - step,
                    this->height_ + 1, this->x_, this->y_);
    drawBar(numcols_ - 1);
  } else {
    // Cleared only when this whole draw reaches a shown window; before that there is no picture to
    // scroll.
    if (fullredraw_ && this->window_->visible && this->window_->exposedOnce)
      fullredraw_ = 0;
    for (int c = 0; c < numcols_; c++)
      drawBar(c);
  }

  if (record)
    newestcol_++;
  // drawBar leaves the stipple of its last field set.
  app->setStipple(0);
  if (this->dousedlegends_)
    this->drawused(mandatory);
}

// Both edges come from scaling column numbers, so neighbours meet without a gap: at width 250 with
// 100 columns, column 0 is 2 pixels wide and column 1, from pixel 2, is 3. At width 50 every other
// column gets no pixel and is skipped. The product is taken in long long so that it cannot
// overflow an int.
template <class T> void FieldMeterGraph<T>::drawBar(int i) {
  const long long w = this->width_;
  const int start = (int)((i * w) / numcols_);
  const int colwidth = (int)(((i + 1) * w) / numcols_) - start;
  if (colwidth <= 0 || !history_)
    return;
  const int left = this->x_ + start;
  const int nf = this->numfields_;
  int y = this->y_ + this->height_;
  for (int j = 0; j < nf; j++) {
    int h = truncToInt(this->height_ * history_[(size_t)i * nf + j] + 0.5);
    this->parent_->setForeground(this->colors_[j]);
    this->parent_->setStipple(j % 4);
    // No field rises above the top; the last one fills what is left.
    if (h > y - this->y_ || j == nf - 1)
      h = y - this->y_;
    // Fields stack upward from the bottom; the extra row in the rectangle covers the top row of
    // the field below.
    y -= h;
    if (h > 0)
      this->parent_->drawFilledRectangle(left, y, colwidth + 1, h + 1);
  }
}

template class FieldMeterGraph<float>;
template class FieldMeterGraph<double>;
