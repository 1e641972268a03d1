/*
 * Reads one figure at a time from a process's status file or from a clock, keeping no state
 * between calls.
 */
#include "support/processfigures.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace vk {

long statusValue(int pid, const char *name) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  // The colon makes the name match whole; atol then skips the blanks and stops before the unit.
  std::string key = std::string(name) + ":", line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0)
      return std::atol(line.c_str() + key.size());
  return 0;
}

long peakKB(int pid) { return statusValue(pid, "VmHWM"); }

double monotonicSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

double ownCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

} // namespace vk
