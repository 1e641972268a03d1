#include "app/MeterMaker.h"

// Meters are made in on-screen order, top row first: the order of the
// meter table.
void MeterMaker::makeMeters() {
  for (std::unique_ptr<Meter> &meter : makeTableMeters(context_))
    meters_.push_back(std::move(meter));
}
