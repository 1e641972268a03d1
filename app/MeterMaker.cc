#include "app/MeterMaker.h"

#include "app/vorkell.h"
// INCLUDES (one line per meter header, in group order)

#include <cstdio>
#include <cstdlib>

static bool enabled(Vorkell *app, const char *resource) {
  return isTrueValue(app->getResource(resource));
}

static float bandwidth(Vorkell *app, const char *resource) {
  return (float)strtod(app->getResource(resource), nullptr);
}

// Groups are examined in on-screen order, top row first.
void MeterMaker::makeMeters() {
  // GROUP 1 load
  // GROUP 2 cpu
  // GROUP 3 mem
  // GROUP 4 swap
  // GROUP 5 page
  // GROUP 6 net
  // GROUP 7 disk
  // GROUP 8 serial
  // GROUP 9 interrupts
  // GROUP 10 battery
  // GROUP 11 wireless
  // GROUP 12 RAID
  // GROUP 13 lmstemp
  (void)enabled;
  (void)bandwidth;
}
