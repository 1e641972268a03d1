#ifndef VORKELL_LABEL_H
#define VORKELL_LABEL_H

#include <string>
#include <string_view>

// A label a source hands out (a sensor's, a fan's) cut to fit columns
// characters of a meter's title: whole words as long as they fit, the first
// word cut only when it alone is too long.  Blanks around it are dropped.
std::string fitLabel(std::string_view label, size_t columns);

#endif
