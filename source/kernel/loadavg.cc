/*
 * Reads up to three load averages in order, stopping at the first that fails; the first alone
 * decides readable.
 */
#include "source/kernel/loadavg.h"

#include "util/scan.h"

LoadReadings parseLoadAvg(std::string_view text) {
  LoadReadings r;
  size_t p = 0;
  skipSpace(text, p);
  if (!scanDecimal(text, p, r.load1))
    return r;
  r.readable = true;
  skipSpace(text, p);
  if (scanDecimal(text, p, r.load5)) {
    skipSpace(text, p);
    scanDecimal(text, p, r.load15);
  }
  return r;
}
