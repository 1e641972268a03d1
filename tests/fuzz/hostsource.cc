// A libFuzzer target for the host source: every input is read as two
// bodies fetched one after the other from a host (split at a line "#--"),
// and the readings handed on must be what the meters can draw: no NaN,
// infinite or negative counter, a share of time between 0 and 100, an
// array's map as long as its disks.  A broken promise aborts.

#include "source/host/exportermetrics.h"
#include "source/host/hostsource.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void fail(const char *what) {
  std::fprintf(stderr, "fuzz: host source broke a promise: %s\n", what);
  std::abort();
}

bool fine(double v) { return std::isfinite(v) && v >= 0; }

void check(HostSource &s) {
  if (const ProcessorReadings *p = s.processors()) {
    if (p->lines.empty() || p->lines[0].name != "cpu" ||
        p->processorNames.size() + 1 != p->lines.size())
      fail("processor lines");
    for (const ProcessorTimes &t : p->lines)
      for (double c : t.counters)
        if (!fine(c))
          fail("processor counter");
  }
  if (const MemoryReadings *m = s.memory())
    for (const MemoryValue &v : m->values)
      if (!fine(v.bytes))
        fail("memory value");
  const PressureReadings *pr = s.pressure();
  for (const PressureReadings::Resource *r : {&pr->cpu, &pr->memory, &pr->io})
    for (const PressureLine *l : {&r->some, &r->full})
      if (!(l->avg10 >= 0 && l->avg10 <= 100))
        fail("pressure share");
  for (const RaidArray &a : s.raid()->arrays)
    if ((int)a.map.size() != a.disks || !(a.done >= 0 && a.done <= 100))
      fail("raid array");
  const InterruptReadings *ir = s.interrupts();
  for (const InterruptReadings::Row &row : ir->rows)
    if (row.first + (size_t)row.columns > ir->counts.size())
      fail("interrupt row");
  if (!std::isfinite(s.now()))
    fail("clock");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string input((const char *)data, size);
  size_t cut = input.find("\n#--\n");
  std::string bodies[2] = {input.substr(0, cut),
                           cut == std::string::npos ? input : input.substr(cut + 5)};
  vk::HostAddress address;
  std::string shown;
  vk::parseHostAddress("127.0.0.1:1", address, shown);
  HostSource source(address, vk::FetchOptions(), 1);
  for (int i = 0; i < 2; i++) {
    vk::HostReading r;
    r.metrics = vk::parseExposition(bodies[i]);
    r.hostClock = vk::hostClock(r.metrics, r.clock);
    if (!r.hostClock)
      r.clock = 1000 + i;
    source.takeReading(r);
    check(source);
  }
  return 0;
}
