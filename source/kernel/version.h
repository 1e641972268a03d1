#ifndef VORKELL_SOURCE_VERSION_H
#define VORKELL_SOURCE_VERSION_H

#include "source/readings.h"

#include <string_view>

// /proc/version, "Linux version 6.1.0-13-amd64 (...) ...": the release is
// the third word, kept up to MAX_VERSION_WORD characters.  Its number is the
// decimal number at the start of the release once the release is cut at its
// last dot: 2.4.20 and 2.4.9-1 give 2.4, 6.1.0-13-amd64 gives 6.1; 0 when
// it does not begin with one.
//
// The kernel writes one line of a few hundred characters, so the words are
// looked for in no more than MAX_VERSION_TEXT characters from the first: a
// file of one endless word then costs a sample no more than reading it.
const size_t MAX_VERSION_WORD = 127;
const size_t MAX_VERSION_TEXT = 4096;
KernelVersion parseVersion(std::string_view text);

#endif
