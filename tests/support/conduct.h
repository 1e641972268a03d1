#ifndef VORKELL_TEST_CONDUCT_H
#define VORKELL_TEST_CONDUCT_H

// How the running binary behaves under a hostile input: its share of a
// processor core and its memory while it runs, whether the key q still
// ends it, and what it wrote.

#include "support/harness.h"

#include <functional>
#include <string>

namespace vk {

struct Conduct {
  bool shown = false;       // the window appeared
  double cpuShare = -1;     // of one core over the watch, -1 not measured
  long rssFirstKiB = 0;     // resident memory when the watch began
  long rssPeakKiB = 0;      // the most seen during the watch
  bool endedAfterQ = false; // ended in time once q was pressed
  double quitSeconds = -1;  // how long that took, for reports only
  RunResult result;         // status and standard error of the run
};

// Resident memory of a process in KiB (VmRSS), 0 when it is gone.
long residentKiB(int pid);
// Processor time of a process so far in seconds (user and system, to the
// nanosecond where the kernel counts it so), -1 when it is gone.
double cpuSeconds(int pid);

// Waits for p's window titled title, watches the process for watchSeconds
// (calling step between the samples of its memory, every 50 ms or so), then
// presses q and waits up to quitLimit seconds for its end (killing it when
// it does not end).  A window that never shows leaves cpuShare at -1.
Conduct watchConduct(Display *dpy, Process &p, const std::string &title,
                     double watchSeconds = 3,
                     const std::function<void()> &step = {},
                     double quitLimit = 30);

// The figures of a watch on one line.
std::string describe(const Conduct &c);

// True in a build with AddressSanitizer: the program then runs several
// times slower and keeps freed memory in quarantine, so neither its share
// of a core nor its resident memory says anything about the code.
bool sanitizedBuild();

// The conduct of a program that is not in trouble: its window shown, well
// under half a core (the figures are written to standard output too), at
// most maxRssKiB resident, ended by q with status 0 and without a signal,
// at most maxErr bytes on standard error.  In a sanitized build the core
// and memory figures are reported only.
void expectSound(const Conduct &c, const std::string &what, long maxRssKiB,
                 size_t maxErr = 512);

// What a serial meter refused its ports says on standard error here: the
// suid message where the kernel refuses for want of the right, the reason
// line where it has no port I/O at all (ENOSYS, to root too).
std::string portRefusalMessage();
// True when this kernel has no port I/O (ioperm gives ENOSYS).
bool kernelWithoutPortIo();

} // namespace vk

#endif
