// What a fleet costs: a real Prometheus server scraping one node exporter
// under N instance labels, and the fleet window over it.  Per refresh: the
// server's time (the wall time of the refresh's queries, one after the
// other), vorkell's CPU time beside the floor (a bare fetch and read of the
// same answers with libcurl and RapidJSON in this process), how long q
// takes to end the window while a refresh is in flight, and the peak
// resident memory.  Reported, never asserted.
//
//   bench_fleet [MACHINES...]   (50 and 1000 by default; starts its own Xvfb)

#include "source/fleet/fleetpoller.h"
#include "source/fleet/promanswer.h"
#include "source/fleet/promserver.h"
#include "support/exporter.h"
#include "support/harness.h"
#include "support/conduct.h"
#include "support/processfigures.h"
#include "support/prometheus.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {


struct Figures {
  int machines = 0;
  double serverMs = 0, vorkellMs = 0, floorMs = 0, quitMs = 0;
  size_t answerBytes = 0;
  long peakKB = 0;
};

const int REFRESHES_PER_SEC = 2, SECONDS = 10, ROUNDS = 20;

Figures measure(Display *dpy, int machines) {
  Figures f;
  f.machines = machines;
  vk::Exporter exporter(std::string(VORKELL_FIXTURES) + "/exporter/tree/proc", "",
                        {"--collector.disable-defaults", "--collector.cpu", "--collector.meminfo",
                         "--collector.netdev", "--collector.diskstats"});
  if (!exporter.ok()) {
    std::fprintf(stderr, "the exporter did not start: %s\n", exporter.why().c_str());
    return f;
  }
  std::vector<vk::PromTarget> targets;
  for (int i = 1; i <= machines; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "m%05d:9100", i);
    targets.push_back({exporter.address(), name});
  }
  vk::Prometheus prom(vk::promConfig(targets, "5s"));
  if (!prom.ok()) {
    std::fprintf(stderr, "the server did not start: %s\n", prom.why().c_str());
    return f;
  }
  std::string count = "\"" + std::to_string(machines) + "\"";
  vk::waitUntil([&] { return prom.query("count(up == 1)").find(count) != std::string::npos; },
                120);
  // Two scrapes of each, for the rates.
  sleep(6);

  // The queries a refresh of the default window sends.
  vk::HostAddress server;
  std::string shown;
  vk::parsePromServer(prom.url(), server, shown);
  vk::FleetOptions options;
  options.selection.selector = "job=\"node\"";
  options.meters = {"cpu", "mem", "net", "disk"};
  vk::FleetPoller poller(server, vk::FetchOptions(), options);
  std::vector<std::unique_ptr<vk::Fetcher>> fetchers;
  for (const std::string &q : poller.queries()) {
    vk::HostAddress a = server;
    a.target = vk::queryURL(server.url, q);
    fetchers.emplace_back(new vk::Fetcher(a, vk::FetchOptions()));
  }

  // The server's time and the floor: the same answers fetched and read.
  std::vector<double> walls;
  double c0 = vk::ownCpuSeconds();
  for (int r = 0; r < ROUNDS; r++) {
    double t0 = vk::monotonicSeconds();
    f.answerBytes = 0;
    for (auto &fetcher : fetchers) {
      vk::FetchResult result = fetcher->fetchNow();
      f.answerBytes += result.body.size();
      vk::PromAnswer a = vk::promAnswerOf(result);
      if (!a.ok)
        std::fprintf(stderr, "a query failed: %s\n", a.error.c_str());
    }
    walls.push_back(vk::monotonicSeconds() - t0);
  }
  f.floorMs = (vk::ownCpuSeconds() - c0) / ROUNDS * 1e3;
  std::sort(walls.begin(), walls.end());
  f.serverMs = walls[walls.size() / 2] * 1e3;

  // The window itself, refreshing twice a second.
  vk::Process p(vk::vorkellArgv({"-prometheus", prom.url(), "-fleet", "job=\"node\"", "-xrm",
                                 "*fleetSamplesPerSec: " + std::to_string(REFRESHES_PER_SEC)}),
                vk::cleanEnv());
  std::string title = "vorkell: " + std::to_string(machines) + " machines";
  Window w = vk::waitForWindow(dpy, title, p, 60);
  if (!w) {
    std::fprintf(stderr, "no window %s: %s\n", title.c_str(), p.errSoFar().c_str());
    return f;
  }
  double v0 = vk::cpuSeconds(p.pid()), t0 = vk::monotonicSeconds();
  sleep(SECONDS);
  double elapsed = vk::monotonicSeconds() - t0;
  f.vorkellMs = (vk::cpuSeconds(p.pid()) - v0) / (elapsed * REFRESHES_PER_SEC) * 1e3;
  f.peakKB = vk::peakKB(p.pid());
  vk::sendKey(dpy, w, "q");
  p.wait(30);

  // q while a refresh is in flight: the server behind a proxy that stops
  // answering, a refresh started after it did.
  vk::AuthProxy proxy(prom.port(), "");
  vk::Process q(vk::vorkellArgv({"-prometheus", proxy.url(), "-fleet", "job=\"node\"", "-xrm",
                                 "*fleetSamplesPerSec: 4", "-xrm", "*hostTimeout: 60"}),
                vk::cleanEnv());
  Window qw = vk::waitForWindow(dpy, title, q, 60);
  if (qw) {
    proxy.setSilent(true);
    sleep(1);
    double s0 = vk::monotonicSeconds();
    vk::sendKey(dpy, qw, "q");
    q.wait(30);
    f.quitMs = (vk::monotonicSeconds() - s0) * 1e3;
  }
  return f;
}

} // namespace

int main(int argc, char **argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; i++)
    sizes.push_back(std::max(1, std::atoi(argv[i])));
  if (sizes.empty())
    sizes = {50, 1000};
  std::string why;
  if (!vk::Exporter::available(&why) || !vk::Prometheus::available(&why)) {
    std::fprintf(stderr, "needs %s\n", why.c_str());
    return 0;
  }
  Display *dpy = vk::openTestDisplay();
  std::vector<Figures> all;
  for (int n : sizes) {
    Figures f = measure(dpy, n);
    all.push_back(f);
    std::printf("%5d machines: server %.1f ms per refresh (%zu bytes of JSON), vorkell %.2f ms "
                "CPU per refresh, bare fetch and read %.2f ms, ratio %.1f, q in %.0f ms with a "
                "refresh in flight, peak RSS %ld kB\n",
                f.machines, f.serverMs, f.answerBytes, f.vorkellMs, f.floorMs,
                f.floorMs > 0 ? f.vorkellMs / f.floorMs : 0, f.quitMs, f.peakKB);
    std::fflush(stdout);
  }
  if (all.size() >= 2 && all.back().machines > all.front().machines) {
    const Figures &a = all.front(), &b = all.back();
    double span = b.machines - a.machines;
    auto at = [&](double x, double y0, double y1) { return y0 + (y1 - y0) / span * (x - a.machines); };
    std::printf("10000 machines, by the growth from %d to %d: server %.0f ms per refresh, "
                "vorkell %.1f ms CPU per refresh, peak RSS %.0f kB\n",
                a.machines, b.machines, at(10000, a.serverMs, b.serverMs),
                at(10000, a.vorkellMs, b.vorkellMs), at(10000, a.peakKB, b.peakKB));
  }
  return 0;
}
