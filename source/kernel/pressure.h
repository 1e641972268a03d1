#ifndef VORKELL_SOURCE_PRESSURE_H
#define VORKELL_SOURCE_PRESSURE_H

#include "source/readings.h"

#include <string_view>

// One file of /proc/pressure:
//   some avg10=0.06 avg60=0.12 avg300=0.12 total=4033792
//   full avg10=0.00 avg60=0.00 avg300=0.00 total=0
// Each line is read up to MAX_PRESSURE_LINE characters.  avg10 is the first
// word "avg10=" of its line followed by a decimal number and nothing else;
// total the first "total=" with a count.  The first line of each kind
// counts, and a line whose avg10 does not read has none.
//
// The kernel writes two lines, so the reader looks at no more than
// MAX_PRESSURE_LINES lines that are not empty: a file of millions of short
// lines then costs a sample no more than reading it.
const size_t MAX_PRESSURE_LINE = 256;
const size_t MAX_PRESSURE_LINES = 4096;
PressureReadings::Resource parsePressure(std::string_view text);

#endif
