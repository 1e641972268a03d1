#include "meters/memmeter.h"

#include "meters/descriptor.h"
#include "x11/xwin.h"
#include "source/source.h"

// The start of its keys: "mem" gives memPriority.
static constexpr char PREFIX[] = "mem";

// The colour of each field of the two legends, in their order.
static const char *const SHARED_COLOR_KEYS[] = {
    MEM_USED_COLOR, MEM_SHARED_COLOR, MEM_BUFFER_COLOR, MEM_CACHE_COLOR,
    MEM_FREE_COLOR};
static const char *const COLOR_KEYS[] = {MEM_USED_COLOR, MEM_BUFFER_COLOR,
                                         MEM_CACHE_COLOR, MEM_FREE_COLOR};

MemMeter::MemMeter(XWin *parent, Source &source, bool shared)
    : FieldMeterGraph<double>(parent, shared ? 5 : 4, "MEM",
                              shared ? "USED/SHAR/BUFF/CACHE/FREE"
                                     : "USED+SHAR/BUFF/CACHE/FREE",
                              0, 0, 0),
      source_(source), values_(), sharedShift_(shared ? 0 : -1) {}

// The old memstat reading, where there is one, adds the shared field.  The
// meter table has made sure the memory reading was there.
MemMeter::MemMeter(XWin *parent, Source &source)
    : MemMeter(parent, source, source.memoryStat() != nullptr) {}

MemMeter::~MemMeter() {}

void MemMeter::checkResources() {
  FieldMeterGraph<double>::checkResources();
  if (sharedShift_ == 0)
    setfieldcolors(SHARED_COLOR_KEYS);
  else
    setfieldcolors(COLOR_KEYS);
  checkCommonResources(PREFIX, ALLKEYS);
}

void MemMeter::checkevent() {
  getmeminfo();
  drawfields(0);
}

static void take(const MemoryReadings &readings, const char *key, double &value) {
  if (const double *bytes = readings.find(key))
    value = *bytes;
}

// A file gone while the program runs leaves the row stale until it is back.
void MemMeter::getmeminfo() {
  const MemoryReadings *info = source_.memory();
  const MemoryReadings *stat = sharedShift_ == 0 ? source_.memoryStat() : nullptr;
  if (!info || (sharedShift_ == 0 && !stat)) {
    readingsGone(source_.origin(info ? Reading::MemoryStat : Reading::Memory));
    return;
  }
  readingsBack();
  take(*info, "MemTotal", values_[MEMTOTAL]);
  take(*info, "MemFree", values_[MEMFREE]);
  take(*info, "Buffers", values_[BUFFERS]);
  take(*info, "Cached", values_[CACHED]);
  if (stat)
    take(*stat, "Shared", values_[SHARED]);
  computeFields();
}

void MemMeter::computeFields() {
  total_ = values_[MEMTOTAL];
  int s = sharedShift_;
  if (s == 0)
    fields_[1] = values_[SHARED];
  fields_[s + 2] = values_[BUFFERS];
  fields_[s + 3] = values_[CACHED] - (s == 0 ? values_[SHARED] : 0);
  fields_[s + 4] = values_[MEMFREE];
  fields_[0] = total_;
  for (int i = 1; i < numfields_; i++)
    fields_[0] -= fields_[i];
  if (total_ != 0)
    setUsed(total_ - fields_[s + 4], total_);
}

// ---- the descriptor ---------------------------------------------------------

static void makeMem(const MakeContext &c) {
  if (c.on() && c.fed(Reading::Memory))
    c.add(new MemMeter(c.window, c.source));
}

constexpr MeterDescriptor MEM_METER = {
    "mem", PREFIX, "*", "mem", "memory", {},
    {switchKey("True"), unreadColourKey("memKernelColor", "SkyBlue"), colourKey(MEM_USED_COLOR, "blue"),
     colourKey(MEM_SHARED_COLOR, "yellow"), colourKey(MEM_BUFFER_COLOR, "DarkOrange"),
     colourKey(MEM_CACHE_COLOR, "red"), colourKey(MEM_FREE_COLOR, "green2"), priorityKey("10"),
     decayKey("False"), graphKey("False"), usedFormatKey("autoscale")},
    makeMem};
