// What watching another machine costs: the default window reading a real
// exporter over this machine's /proc and /sys (with the interrupts
// collector) at one fetch a second, beside the floor, a bare fetch of the
// same body with the same library in this process at the same rate and
// meanwhile (and, for comparison, the same fetches back to back); how often
// the program woke; and the peak resident memory of the program with and
// without a host.  Reported, never asserted.
//
//   bench_host [SECONDS]   (30 by default; starts its own Xvfb)

#include "source/host/fetcher.h"
#include "support/exporter.h"
#include "support/harness.h"
#include "support/conduct.h"
#include "support/processfigures.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {


struct Run {
  double cpu = 0, seconds = 0;
  long peak = 0, wakes = 0;
};

// How often the process has waited and been woken (its voluntary context
// switches).
long wakesOf(int pid) { return vk::statusValue(pid, "voluntary_ctxt_switches"); }

// The default window for a while, measured from its first drawing;
// beside calls beside() once a second meanwhile.
Run watch(Display *dpy, const std::vector<std::string> &args, const std::string &title,
          int seconds, const std::function<void()> &beside = nullptr) {
  Run r;
  vk::Process p(vk::vorkellArgv(args), vk::cleanEnv());
  Window w = vk::waitForWindow(dpy, title, p);
  if (!w) {
    std::fprintf(stderr, "no window %s: %s\n", title.c_str(), p.errSoFar().c_str());
    return r;
  }
  double c0 = vk::cpuSeconds(p.pid()), t0 = vk::monotonicSeconds();
  long w0 = wakesOf(p.pid());
  for (int i = 1; i <= seconds; i++) {
    if (beside)
      beside();
    double left = t0 + i - vk::monotonicSeconds();
    if (left > 0)
      usleep((useconds_t)(left * 1e6));
  }
  r.cpu = vk::cpuSeconds(p.pid()) - c0;
  r.wakes = wakesOf(p.pid()) - w0;
  r.seconds = vk::monotonicSeconds() - t0;
  r.peak = vk::peakKB(p.pid());
  vk::sendKey(dpy, w, "q");
  p.wait(30);
  return r;
}

} // namespace

int main(int argc, char **argv) {
  int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  std::string why;
  if (!vk::Exporter::available(&why)) {
    std::fprintf(stderr, "needs the node exporter: %s\n", why.c_str());
    return 0;
  }
  vk::Exporter exporter("/proc", "/sys");
  if (!exporter.ok()) {
    std::fprintf(stderr, "the exporter did not start: %s\n", exporter.why().c_str());
    return 0;
  }
  Display *dpy = vk::openTestDisplay();
  long processors = sysconf(_SC_NPROCESSORS_ONLN);

  // The floor: a bare fetch of the same body with the same library, once a
  // second beside the window as it fetches, so that both find the caches
  // as a fetch a second leaves them.
  vk::HostAddress a;
  std::string shown;
  vk::parseHostAddress(exporter.address(), a, shown);
  vk::Fetcher fetcher(a, vk::FetchOptions());
  size_t body = 0;
  double floorCpu = 0;
  int bare = 0;
  auto fetchBare = [&] {
    double f0 = vk::ownCpuSeconds();
    body = fetcher.fetchNow().body.size();
    floorCpu += vk::ownCpuSeconds() - f0;
    bare++;
  };
  Run host = watch(dpy, {"-title", "bench-host", "-host", exporter.address(), "-xrm",
                         "*hostSamplesPerSec: 1"},
                   "bench-host", seconds, fetchBare);
  Run local = watch(dpy, {"-title", "bench-local"}, "bench-local", seconds);
  int fetches = (int)(host.seconds + 0.5);
  double floor = floorCpu / std::max(1, bare);

  // The same fetches back to back, the caches warm from the one before.
  double b0 = vk::ownCpuSeconds();
  for (int i = 0; i < fetches; i++)
    fetcher.fetchNow();
  double backToBack = (vk::ownCpuSeconds() - b0) / std::max(1, fetches);

  double perFetch = host.cpu / std::max(1, fetches);
  std::printf("host: %ld processors, body %zu bytes, %d fetches in %.1f s\n", processors, body,
              fetches, host.seconds);
  std::printf("vorkell -host: %.3f ms CPU per fetch (all its work in that second)\n",
              perFetch * 1e3);
  std::printf("wakes:         %.1f per fetch\n", (double)host.wakes / std::max(1, fetches));
  std::printf("bare fetch:    %.3f ms CPU per fetch, one a second beside it\n", floor * 1e3);
  std::printf("back to back: %.3f ms CPU per fetch\n", backToBack * 1e3);
  std::printf("ratio:         %.1f\n", floor > 0 ? perFetch / floor : 0);
  std::printf("vorkell local: %.3f ms CPU per second\n",
              local.seconds > 0 ? local.cpu / local.seconds * 1e3 : 0);
  std::printf("peak RSS:      %ld kB with -host, %ld kB without\n", host.peak, local.peak);
  return 0;
}
