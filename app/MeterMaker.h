#ifndef VORKELL_METERMAKER_H
#define VORKELL_METERMAKER_H

#include "util/llist.h"

class Meter;
class Vorkell;

// Decides which meters exist and in which order they appear on screen.
// It does not own the meters it makes.
class MeterMaker : public PLList<Meter *> {
public:
  explicit MeterMaker(Vorkell *app) : app_(app) {}
  ~MeterMaker() override {}

  void makeMeters();

private:
  Vorkell *app_;
};

#endif
