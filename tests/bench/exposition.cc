// Cost of reading a host: parsing the exporter's text, and one whole fetch
// from a real exporter over this machine's /proc and /sys (with the
// interrupts collector) on a free local port.  Reported, never asserted.
//
//   bench_exposition

#include "source/host/exportermetrics.h"
#include "source/host/exposition.h"
#include "source/host/fetcher.h"
#include "support/exporter.h"
#include "support/processortree.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<vk::Exporter> &liveExporter() {
  static std::unique_ptr<vk::Exporter> e = [] {
    auto p = std::make_unique<vk::Exporter>("/proc", "/sys");
    return p->ok() ? std::move(p) : nullptr;
  }();
  return e;
}

std::string liveBody() {
  static std::string body = [] {
    if (!liveExporter())
      return std::string();
    vk::HostAddress a;
    std::string shown;
    vk::parseHostAddress(liveExporter()->address(), a, shown);
    return vk::Fetcher(a, vk::FetchOptions()).fetchNow().body;
  }();
  return body;
}

void parse(benchmark::State &state, const std::string &body) {
  if (body.empty()) {
    state.SkipWithError("no body");
    return;
  }
  size_t samples = 0;
  for (auto _ : state) {
    vk::Exposition e = vk::parseExposition(body);
    samples = e.samples().size();
    benchmark::DoNotOptimize(samples);
  }
  state.counters["bytes"] = (double)body.size();
  state.counters["samples"] = (double)samples;
  state.SetBytesProcessed(state.iterations() * body.size());
}

void BM_ParseFixtureBody(benchmark::State &state) {
  parse(state, vk::readFile(std::string(VORKELL_FIXTURES) + "/exporter/tree.metrics"));
}
BENCHMARK(BM_ParseFixtureBody);

void BM_ParseLiveBody(benchmark::State &state) { parse(state, liveBody()); }
BENCHMARK(BM_ParseLiveBody);

// As a host is read: each answer parsed into the storage of the one before.
void BM_ParseLiveBodyReused(benchmark::State &state) {
  const std::string &body = liveBody();
  if (body.empty()) {
    state.SkipWithError("no body");
    return;
  }
  vk::Exposition e;
  std::string text;
  for (auto _ : state) {
    text.assign(body);
    vk::parseExposition(std::move(text), e);
    benchmark::DoNotOptimize(e.samples().size());
    text = e.takeText();
  }
  state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_ParseLiveBodyReused);

// A large host: 256 processors and 200 interrupt lines, as a real
// exporter over a generated tree reports them.
std::string bigHostBody() {
  static std::string body = [] {
    vk::ProcFixture fx;
    vk::writeProcessorTree(fx, 256, 200);
    vk::Exporter exporter(fx);
    if (!exporter.ok())
      return std::string();
    vk::HostAddress a;
    std::string shown;
    vk::parseHostAddress(exporter.address(), a, shown);
    return vk::Fetcher(a, vk::FetchOptions()).fetchNow().body;
  }();
  return body;
}

void BM_ParseBigHostBody(benchmark::State &state) { parse(state, bigHostBody()); }
BENCHMARK(BM_ParseBigHostBody)->Unit(benchmark::kMillisecond);

void BM_GatherFigures(benchmark::State &state) {
  vk::Exposition e = vk::parseExposition(liveBody());
  for (auto _ : state) {
    double v;
    benchmark::DoNotOptimize(vk::processorSeconds(e));
    benchmark::DoNotOptimize(vk::memoryValues(e));
    benchmark::DoNotOptimize(vk::interruptCounts(e));
    benchmark::DoNotOptimize(vk::sumOverDisks(e, "node_disk_read_bytes_total", v));
    benchmark::DoNotOptimize(vk::sumOverNetworkDevices(e, "node_network_receive_bytes_total", v));
    benchmark::DoNotOptimize(vk::pressureTotals(e));
  }
}
BENCHMARK(BM_GatherFigures);

// One request over the kept connection, the exporter's own scrape included
// in the real time; the CPU time is this process's.
void BM_FetchLive(benchmark::State &state) {
  if (!liveExporter()) {
    state.SkipWithError("no exporter");
    return;
  }
  vk::HostAddress a;
  std::string shown;
  vk::parseHostAddress(liveExporter()->address(), a, shown);
  vk::Fetcher f(a, vk::FetchOptions());
  for (auto _ : state) {
    vk::FetchResult r = f.fetchNow();
    if (!r.ok) {
      state.SkipWithError(r.reason.c_str());
      return;
    }
  }
}
BENCHMARK(BM_FetchLive)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
