#ifndef VORKELL_SOURCE_WIRELESS_H
#define VORKELL_SOURCE_WIRELESS_H

#include "source/readings.h"

#include <string_view>

// /proc/net/wireless: two lines of headers, then a line per interface,
// " wlan0: 0000   57.  -53.  -256 ...".  The name is the line's first word,
// colon and all, kept up to MAX_WIRELESS_NAME characters; the link quality
// is the third word, an integer the kernel ends with a dot.  A line without
// such a quality is left out, whatever its name.
//
// The kernel writes a line per wireless interface, so the reader looks at no
// more than MAX_WIRELESS_LINES lines that are not empty: a file of millions
// of short lines then costs a sample no more than reading it.
const size_t MAX_WIRELESS_NAME = 255;
const size_t MAX_WIRELESS_LINES = 4096;
void parseWireless(std::string_view text, WirelessReadings &out);
WirelessReadings parseWireless(std::string_view text);

#endif
