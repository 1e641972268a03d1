#include "meters/pressuremeter.h"

#include "meters/descriptor.h"
#include "x11/xwin.h"
#include "source/source.h"

#include <algorithm>
#include <string>

// The start of its keys: "pressure" gives pressurePriority.
static constexpr char PREFIX[] = "pressure";

static const char *const FILES[3] = {"cpu", "memory", "io"};
static const float SCALE = 300;

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {PRESSURE_CPU_COLOR, PRESSURE_MEM_COLOR,
                                         PRESSURE_IO_COLOR, PRESSURE_IDLE_COLOR};

PressureMeter::PressureMeter(XWin *parent, Source &source)
    : FieldMeterGraph<float>(parent, 4, "PRESS", "CPU/MEM/IO/IDLE", 1, 1, 0),
      source_(source) {
  total_ = SCALE;
  fields_[3] = SCALE;
}

PressureMeter::~PressureMeter() {}

void PressureMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  setfieldcolors(COLOR_KEYS);
  checkCommonResources(PREFIX, ALLKEYS);
}

void PressureMeter::checkevent() {
  getpressure();
  drawfields(0);
}

static const PressureReadings::Resource &resource(const PressureReadings &r, int i) {
  return i == 0 ? r.cpu : i == 1 ? r.memory : r.io;
}

// Kernels without pressure stall information have no such files, and the
// meter is not made; files that go while the program runs leave the row
// stale, naming the directory when all have gone.
void PressureMeter::getpressure() {
  const PressureReadings *readings = source_.pressure();
  int missing = 0, first = -1;
  for (int i = 0; i < 3; i++)
    if (!readings || !resource(*readings, i).readable) {
      missing++;
      if (first < 0)
        first = i;
    }
  if (missing > 0) {
    std::string dir = source_.origin(Reading::Pressure);
    readingsGone(missing == 3 ? dir : dir + "/" + FILES[first]);
    return;
  }
  readingsBack();
  takeSample(*readings);
}

void PressureMeter::takeSample(const PressureReadings &readings) {
  total_ = SCALE;
  float sum = 0;
  for (int i = 0; i < 3; i++) {
    const PressureLine &some = resource(readings, i).some;
    if (some.have)
      fields_[i] = std::min(100.0f, std::max(0.0f, some.avg10));
    sum += fields_[i];
  }
  fields_[3] = total_ - sum;
  setUsed(sum, total_);
}

// ---- the descriptor ---------------------------------------------------------

static void makePressure(const MakeContext &c) {
  if (c.on() && c.fed(Reading::Pressure))
    c.add(new PressureMeter(c.window, c.source));
}

constexpr MeterDescriptor PRESSURE_METER = {
    "pressure", PREFIX, "*", "pressure", "processor, memory and I/O pressure", {},
    {switchKey("False"), colourKey(PRESSURE_CPU_COLOR, "blue"), colourKey(PRESSURE_MEM_COLOR, "DarkOrange"),
     colourKey(PRESSURE_IO_COLOR, "red"), colourKey(PRESSURE_IDLE_COLOR, "green2"),
     priorityKey("10"), decayKey("False"), graphKey("False"), usedFormatKey("percent")},
    makePressure};
