#include "app/MeterMaker.h"

#include "app/metertable.h"

// Meters are made in on-screen order, top row first: the order of the
// meter table.
void MeterMaker::makeMeters() { makeTableMeters(app_, *this); }
