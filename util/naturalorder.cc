/*
 * Compares two names piece by piece, digit runs as numbers and other characters by their char
 * value.
 */
#include "util/naturalorder.h"

// Runs of digits compare by their value, so that hwmon10 follows hwmon9.
bool naturalLess(const std::string &a, const std::string &b) {
  size_t i = 0, j = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei]))
        ei++;
      while (ej < b.size() && digit(b[ej]))
        ej++;
      size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0')
        si++;
      while (sj + 1 < ej && b[sj] == '0')
        sj++;
      // Without leading zeros the longer run is the larger number, so 10 follows 9 with no
      // conversion that could overflow.
      if (ei - si != ej - sj)
        return ei - si < ej - sj;
      int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0)
        return c < 0;
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j])
      return a[i] < b[j];
    i++;
    j++;
  }
  if (a.size() - i != b.size() - j)
    return a.size() - i < b.size() - j;
  // card07 and card7 are still tied here; the plain comparison puts card07 first.
  return a < b;
}
