// Cost of one parse of each kernel file reader on a file of the most the
// snapshot keeps (16 MiB) in the shapes that once made a sample cost a
// parse per line or per byte: newlines, short words on short lines, one
// endless line.  The copy of the text stands for the read, to compare
// with.  Reported, never asserted.
//
//   bench_hugefiles

#include "source/kernel/interrupts.h"
#include "source/kernel/loadavg.h"
#include "source/kernel/meminfo.h"
#include "source/kernel/netdev.h"
#include "source/kernel/network.h"
#include "source/kernel/pressure.h"
#include "source/kernel/version.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// 16 × 1,048,576 = 16,777,216 bytes, the length of every shape below.
const size_t kCap = 16u << 20;

// All three texts are built together on the first call and then kept, about 48 MiB for the life of
// the process. Any index other than 0 or 1 gives the endless line.
const std::string &shape(int which) {
  static const std::string newlines(kCap, '\n'), line(kCap, 'x'), words = [] {
    std::string text;
    text.reserve(kCap);
    // Each line is 8 bytes and the room is checked before appending, so the text never passes
    // kCap; 16,777,216 / 8 gives 2,097,152 lines, which fill it exactly.
    while (text.size() + 8 <= kCap)
      text += "ab cd e\n";
    return text;
  }();
  return which == 0 ? newlines : which == 1 ? words : line;
}

// Fetches the text before the timed loop, so building it is not counted. The parser gets a view of
// the shared text, not a copy.
template <class Parse> void run(benchmark::State &state, Parse parse) {
  const std::string &text = shape((int)state.range(0));
  // These labels repeat the index order of shape(), so the two must change together.
  state.SetLabel(state.range(0) == 0 ? "newlines" : state.range(0) == 1 ? "short words"
                                                                         : "one line");
  for (auto _ : state)
    parse(std::string_view(text));
}

void Read(benchmark::State &state) {
  // Sized for the longest shape; a text longer than kCap would overrun it in the memcpy.
  std::vector<char> copy(kCap);
  run(state, [&](std::string_view t) {
    std::memcpy(copy.data(), t.data(), t.size());
    benchmark::DoNotOptimize(copy.data());
  });
}
void Meminfo(benchmark::State &state) {
  // Declared outside the lambda, so every iteration parses into the same object.
  MemoryReadings out;
  run(state, [&](std::string_view t) { parseMeminfo(t, out); });
}
void NetDev(benchmark::State &state) {
  NetDevReadings out;
  run(state, [&](std::string_view t) { parseNetDevInterfaces(t, out); });
}
// Times two passes over the text, the search for the chains and then their parse.
void Chains(benchmark::State &state) {
  run(state, [](std::string_view t) {
    bool in = false, out = false;
    findAccountingChains(t, &in, &out);
    benchmark::DoNotOptimize(parseChains(t));
  });
}
void IpAcct(benchmark::State &state) {
  const std::vector<uint32_t> interfaces = {0x7f000001};
  run(state, [&](std::string_view t) { benchmark::DoNotOptimize(parseIpAcct(t, interfaces)); });
}
void Pressure(benchmark::State &state) {
  run(state, [](std::string_view t) { benchmark::DoNotOptimize(parsePressure(t)); });
}
void LoadAvg(benchmark::State &state) {
  run(state, [](std::string_view t) { benchmark::DoNotOptimize(parseLoadAvg(t)); });
}
void Version(benchmark::State &state) {
  run(state, [](std::string_view t) { benchmark::DoNotOptimize(parseVersion(t)); });
}
// The column count is taken anew in each iteration, so its cost is part of the figure, while the
// parser and its output carry over.
void Interrupts(benchmark::State &state) {
  InterruptParser parser;
  InterruptReadings out;
  run(state, [&](std::string_view t) {
    parser.parse(t, false, InterruptParser::headerColumns(t), out);
  });
}

} // namespace

// DenseRange(0, 2) runs each benchmark with 0, 1 and 2, once per shape; a fourth shape needs a
// wider range here.
BENCHMARK(Read)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Meminfo)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(NetDev)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Chains)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(IpAcct)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Pressure)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAvg)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Version)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Interrupts)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
