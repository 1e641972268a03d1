#ifndef VORKELL_SOURCE_CPUFREQ_H
#define VORKELL_SOURCE_CPUFREQ_H

// The clock of each processor from cpufreq:
// /sys/devices/system/cpu/cpuN/cpufreq/scaling_cur_freq against that
// processor's cpuinfo_max_freq, both in kHz.

#include "source/readings.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class SysfsTree;



// A processor list as /sys/devices/system/cpu/present writes it ("0-14",
// "0,3-7"): the numbers in order.  False, out untouched, for anything else.
// At most MAX_PROCESSORS numbers are taken (the kernel's own limit).
const size_t MAX_PROCESSORS = 8192;
bool parseProcessorList(std::string_view text, std::vector<unsigned> &out);

// The processors present: from the present list, else the cpuN
// directories.
std::vector<unsigned> listProcessors(SysfsTree &tree);

// Where processor n's current frequency is read (below /sys), as the
// message of a machine without cpufreq names it.
std::string frequencyPath(unsigned n);

// The frequency of processor n now.
ProcessorFrequency readFrequency(SysfsTree &tree, unsigned n);

// Every processor of processors.
FrequencyReadings readFrequencies(SysfsTree &tree, const std::vector<unsigned> &processors);

#endif
