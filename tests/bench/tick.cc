// Cost of the sampling loop with the default meters against the live /proc,
// and the memory the process holds afterwards.  Reported, never asserted.

#include "support/harness.h" // first: it orders gtest before Xlib

#include "app/vorkell.h"
#include "support/inprocess.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

static Vorkell *application() {
  static Vorkell *app = nullptr;
  if (!app) {
    vk::isolateEnvironment();
    app = vk::newInProcessApp({});
    vk::waitUntil([] {
      app->checkevent();
      return app->exposedOnce() && app->visible();
    });
  }
  return app;
}

// Every meter sampled and redrawn incrementally, as on each visible tick.
static void BM_DefaultTick(benchmark::State &state) {
  Vorkell *app = application();
  for (auto _ : state)
    app->tick();
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["maxRSS_KiB"] = (double)usage.ru_maxrss;
  state.counters["meters"] = app->meterCount();
}
BENCHMARK(BM_DefaultTick)->Unit(benchmark::kMicrosecond);

// A full redraw, as after an exposure or a resize.
static void BM_FullRedraw(benchmark::State &state) {
  Vorkell *app = application();
  for (auto _ : state) {
    app->reallydraw();
    XSync(app->display(), False);
  }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
