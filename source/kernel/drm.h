#ifndef VORKELL_SOURCE_DRM_H
#define VORKELL_SOURCE_DRM_H

// Graphics cards that report how busy they are (amdgpu):
// /sys/class/drm/cardN/device/gpu_busy_percent, with the video memory in
// use against all of it (mem_info_vram_used, mem_info_vram_total, bytes).
//
// A card the kernel has put to sleep is never woken: reading these files
// resumes it (the driver powers the card up to answer).  Its
// power/runtime_status is read first, which does not, and while it says the
// card sleeps the card shows idle and nothing else of it is read.

#include "source/readings.h"

#include <string>
#include <string_view>
#include <vector>

class SysfsTree;


// Whether a card whose power/runtime_status reads status may be read: it
// is "active", or the kernel does not put it to sleep at all
// ("unsupported": runtime power management is off for it).  Any other
// state ("suspended", "suspending", "resuming", "error") is asleep.
bool cardAwake(std::string_view status);

// The cards under /class/drm ("card" and a number, not their connectors)
// whose device offers gpu_busy_percent, in card order.  Only names are
// looked at: no file of a card is read.
std::vector<std::string> listGpus(SysfsTree &tree);

// The reading of card now.
GpuReading readGpu(SysfsTree &tree, const std::string &card);

#endif
