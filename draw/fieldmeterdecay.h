#ifndef VORKELL_FIELDMETERDECAY_H
#define VORKELL_FIELDMETERDECAY_H

#include "draw/fieldmeter.h"

// A field meter whose lower half can show an exponentially smoothed history
// of the fields under the current bar.
template <class T> class FieldMeterDecay : public FieldMeter<T> {
public:
  FieldMeterDecay(XWin *parent, int numfields, const char *title = "",
                  const char *legend = "", int docaptions = 0,
                  int dolegends = 0, int dousedlegends = 0);
  ~FieldMeterDecay() override;

  void drawfields(int mandatory = 0) override;

  T decay(int i) const { return decay_[i]; }

protected:
  void takeCommonResource(Meter::CommonKey key, const char *value) override;

  int dodecay_;
  int seeddecay_;
  T *decay_;
  // The lower half: its values change by a little at every sample, its
  // pixels seldom.
  FieldPainter lower_;
  int decaysize_;
  bool decayWarned_; // a negative decay width has been reported

private:
  void allocDecay(int n);
};

#endif
