#ifndef VORKELL_FIELDMETERGRAPH_H
#define VORKELL_FIELDMETERGRAPH_H

#include "draw/fieldmeterdecay.h"

// A field meter that can draw a scrolling history graph instead of its bar:
// one column per past sample, newest at the right.
template <class T> class FieldMeterGraph : public FieldMeterDecay<T> {
public:
  FieldMeterGraph(XWin *parent, int numfields, const char *title = "",
                  const char *legend = "", int docaptions = 0,
                  int dolegends = 0, int dousedlegends = 0);
  ~FieldMeterGraph() override;

  void checkResources() override;
  void drawfields(int mandatory = 0) override;

  void setNumCols(int n);
  int numcols() const { return numcols_; }

protected:
  void takeCommonResource(Meter::CommonKey key, const char *value) override;

  int useGraph_;
  int numcols_;
  int newestcol_;
  int fullredraw_;
  float *history_;
  int historyfields_; // field count the history was made for

  void drawBar(int column);
  bool mayScroll() const;
};

#endif
