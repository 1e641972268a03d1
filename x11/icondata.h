#ifndef VORKELL_ICONDATA_H
#define VORKELL_ICONDATA_H

#include <cstddef>
#include <cstdint>

// The program's icon at 16, 32 and 48 pixels, one after the other, each as
// width, height and width * height 0xAARRGGBB pixels (x11/icondata.cc,
// made by scripts/mkicon.sh).
extern const uint32_t vorkellIconData[];
extern const size_t vorkellIconWords;

#endif
