/*
 * Watches a running program from outside, through /proc and its X window, and turns what it saw
 * into test expectations. watchConduct waits for the window, samples memory and processor time,
 * presses q and collects the outcome in a Conduct. expectSound then logs that record and asserts
 * on it. The remaining functions tell what kind of build and kernel the tests run on, since some
 * limits and messages depend on them.
 */
#include "support/conduct.h"

#include <cerrno>
#include <dirent.h>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#endif

namespace vk {

long residentKiB(int pid) {
  // For a process that is gone the file does not open, so the loop is never entered and the result
  // is 0.
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      in >> kib;
      return kib;
    }
    // Dropping the rest of the line keeps the next word read a key, not part of a value.
    in.ignore(1 << 20, '\n');
  }
  return 0;
}

// The scheduler's own count, to the nanosecond, summed over the threads
// alive now; -1 when the kernel keeps none.
static double scheduledSeconds(int pid) {
  std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR *d = opendir(dir.c_str());
  if (!d)
    return -1;
  unsigned long long ns = 0;
  bool any = false;
  while (dirent *e = readdir(d)) {
    if (e->d_name[0] == '.')
      continue;
    std::ifstream in(dir + "/" + e->d_name + "/schedstat");
    unsigned long long run = 0;
    // A thread that ends between the listing and this read just fails to open or parse, and is
    // left out of the sum.
    if (in >> run) {
      ns += run;
      any = true;
    }
  }
  closedir(d);
  // A total of 0 counts as no figure too, which sends cpuSeconds on to the coarser tick counts in
  // stat.
  return any && ns > 0 ? ns / 1e9 : -1;
}

double cpuSeconds(int pid) {
  double scheduled = scheduledSeconds(pid);
  if (scheduled >= 0)
    return scheduled;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold blanks and parentheses: fields count from
  // the last ')'.
  size_t close = text.rfind(')');
  if (close == std::string::npos)
    return -1;
  // Skipping the parenthesis and the blank after it makes the first word read field 3, so the loop
  // counts from 3 and finds the user ticks at 14 and the system ticks at 15.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; i++) {
    if (i == 14)
      utime = std::stoull(field);
    if (i == 15) {
      stime = std::stoull(field);
      break;
    }
  }
  // Ticks become seconds: at 100 ticks a second, 200 user and 50 system ticks give 2.5.
  return double(utime + stime) / sysconf(_SC_CLK_TCK);
}

Conduct watchConduct(Display *dpy, Process &p, const std::string &title,
                     double watchSeconds, const std::function<void()> &step,
                     double quitLimit) {
  using Clock = std::chrono::steady_clock;
  Conduct c;
  Window w = waitForWindow(dpy, title, p);
  c.shown = w != 0;
  if (c.shown) {
    c.rssFirstKiB = c.rssPeakKiB = residentKiB(p.pid());
    double cpuBefore = cpuSeconds(p.pid());
    Clock::time_point start = Clock::now();
    double elapsed = 0;
    while (elapsed < watchSeconds && p.running()) {
      if (step)
        step();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      c.rssPeakKiB = std::max(c.rssPeakKiB, residentKiB(p.pid()));
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    // Read before q is sent, so that the work of shutting down is not charged to the watch.
    double cpuAfter = cpuSeconds(p.pid());
    // One failed reading leaves the share at -1, which expectSound reports as a failure. Otherwise
    // 0.6 s of processor time over a 3 s watch gives 0.2.
    if (cpuBefore >= 0 && cpuAfter >= 0 && elapsed > 0)
      c.cpuShare = (cpuAfter - cpuBefore) / elapsed;
    Clock::time_point pressed = Clock::now();
    if (p.running())
      sendKey(dpy, w, "q");
    c.endedAfterQ = p.wait(quitLimit);
    if (c.endedAfterQ)
      c.quitSeconds = std::chrono::duration<double>(Clock::now() - pressed).count();
  }
  // Reached with the process alive when no window came or q was not obeyed; it must end before its
  // result is taken.
  if (p.running()) {
    p.kill(9);
    p.wait(10);
  }
  c.result = p.result();
  return c;
}

std::string describe(const Conduct &c) {
  char line[200];
  snprintf(line, sizeof line,
           "cpu %.2f core, rss %ld KiB first, %ld KiB peak, q answered in %.2f s, "
           "status %d, %zu bytes on stderr",
           c.cpuShare, c.rssFirstKiB, c.rssPeakKiB, c.quitSeconds, c.result.status,
           c.result.err.size());
  return line;
}

void expectSound(const Conduct &c, const std::string &what, long maxRssKiB,
                 size_t maxErr) {
  // The figures go to the log, for comparing runs; nothing asserts on time.
  std::cout << "[ conduct  ] " << what << ": " << describe(c) << std::endl;
  EXPECT_TRUE(c.shown) << what << ": no window; stderr: " << c.result.err.substr(0, 400);
  // Without a window the other figures still hold their defaults, and checking them would only
  // bury the real failure.
  if (!c.shown)
    return;
  EXPECT_GE(c.cpuShare, 0) << what;
  if (sanitizedBuild()) {
    std::cout << "[ conduct  ] " << what << ": core and memory not checked in a "
                 "sanitized build" << std::endl;
  } else {
    EXPECT_LT(c.cpuShare, 0.5) << what << ": spinning";
    EXPECT_LE(c.rssPeakKiB, maxRssKiB) << what << ": resident memory";
  }
  EXPECT_TRUE(c.endedAfterQ) << what << ": q did not end it";
  EXPECT_EQ(c.result.status, 0) << what << " (128 + n is signal n)";
  EXPECT_LE(c.result.err.size(), maxErr) << what << ": " << c.result.err.substr(0, 400);
}

// The nesting matters: a compiler without __has_feature could not parse it in the same condition
// as the test for its existence.
bool sanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

bool kernelWithoutPortIo() {
#if defined(__i386__) || defined(__x86_64__)
  // Port 0x80 is the POST diagnostic port, harmless to ask for.
  if (ioperm(0x80, 1, 1) == 0) {
    // The right was granted, so it is given back at once; the question must not change what the
    // test process may do.
    ioperm(0x80, 1, 0);
    return false;
  }
  // Any other error, such as a missing privilege, means the call exists and was merely refused.
  return errno == ENOSYS;
#else
  return true; // no port I/O instructions at all
#endif
}

std::string portRefusalMessage() {
  if (kernelWithoutPortIo())
    return "vorkell: ioperm: Function not implemented\n";
  return "SerialMeter::SerialMeter() : vorkell must be suid root to use the "
         "serial meter.\n";
}

} // namespace vk
