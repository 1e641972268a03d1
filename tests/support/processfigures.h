#ifndef VORKELL_TEST_PROCESSFIGURES_H
#define VORKELL_TEST_PROCESSFIGURES_H

// What the benchmarks read of a process and of the clocks.

namespace vk {

// (A process's user and system time: cpuSeconds in support/conduct.h.)
// A number of /proc/PID/status by its name ("VmHWM"), 0 when there is none.
long statusValue(int pid, const char *name);
// The peak resident memory in kilobytes, from /proc/PID/status.
long peakKB(int pid);
// Seconds on the monotonic clock, and of this process's own CPU time.
double monotonicSeconds();
double ownCpuSeconds();

} // namespace vk

#endif
