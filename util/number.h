#ifndef VORKELL_NUMBER_H
#define VORKELL_NUMBER_H

#include <climits>
#include <cstdlib>

// A long brought into the range of an int: values beyond it become the
// nearest end instead of wrapping round to a number of the other sign.
inline int toInt(long value) {
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return (int)value;
}

// A decimal integer as strtol reads it (blanks before it and text after it
// allowed, 0 when there is no number), held to the range of an int.
inline int readInt(const char *text) {
  return toInt(std::strtol(text, nullptr, 10));
}

#endif
