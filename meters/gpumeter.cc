#include "meters/gpumeter.h"

#include "meters/descriptor.h"
#include "source/absence.h"
#include "source/source.h"
#include "x11/xwin.h"

#include <algorithm>

// The start of its keys: "gpu" gives gpuPriority.
static constexpr char PREFIX[] = "gpu";
// The keys besides the colours it reads.
static constexpr char GPU_VRAM_USED_FORMAT[] = "gpuVramUsedFormat";

static const char *const LOAD_COLOR_KEYS[] = {GPU_BUSY_COLOR, GPU_IDLE_COLOR};
static const char *const VRAM_COLOR_KEYS[] = {GPU_VRAM_USED_COLOR, GPU_VRAM_FREE_COLOR};

GpuMeter::GpuMeter(XWin *parent, Source &source, size_t index, Part part,
                   const std::string &card)
    : FieldMeterGraph<float>(parent, 2, titleFor(card, part).c_str(),
                             part == LOAD ? "BUSY/IDLE" : "USED/FREE", 0, 0, 0),
      source_(source), index_(index), part_(part) {}

GpuMeter::~GpuMeter() {}

std::string GpuMeter::titleFor(const std::string &card, Part part) {
  // "card0" gives its number.
  std::string number = card.substr(std::min(card.size(), card.find_first_of("0123456789")));
  return (part == LOAD ? "GPU" : "VRAM") + number;
}

void GpuMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  if (part_ == LOAD) {
    setfieldcolors(LOAD_COLOR_KEYS);
    checkCommonResources(PREFIX, ALLKEYS);
  } else {
    setfieldcolors(VRAM_COLOR_KEYS);
    checkCommonResources(PREFIX, ALLKEYS & ~USEDFORMAT);
    SetUsedFormat(parent_->getResource(GPU_VRAM_USED_FORMAT));
  }
}

void GpuMeter::checkevent() {
  const std::vector<GpuReading> *cards = source_.gpus();
  if (cards && index_ < cards->size()) {
    const GpuReading &card = (*cards)[index_];
    if (!card.present) {
      readingsGone(source_.itemOrigin(Reading::Graphics, card.card));
    } else {
      readingsBack();
      takeReading(card);
    }
  }
  drawfields(0);
}

void GpuMeter::takeReading(const GpuReading &r) {
  if (part_ == LOAD) {
    if (r.awake && !r.haveBusy)
      return; // keeps its last picture
    float busy = r.awake ? (float)std::clamp(r.busyPercent, 0.0, 100.0) : 0;
    total_ = 100;
    fields_[0] = busy;
    fields_[1] = 100 - busy;
    setUsed(busy, total_);
    return;
  }
  if (!r.awake || !r.haveVram)
    return;
  total_ = (float)r.vramTotal;
  fields_[0] = (float)std::min(r.vramUsed, r.vramTotal);
  fields_[1] = total_ - fields_[0];
  setUsed(fields_[0], total_);
}

// ---- the descriptor ---------------------------------------------------------

// Per card a load row and, where the card has video memory, its row; a
// card asleep at start may have memory too, and gets the row.  Without a
// card that reports its load the meter says so once and is left out.
static void makeGpu(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Graphics))
    return;
  const std::vector<GpuReading> *cards = c.source.gpus();
  if (!cards || cards->empty()) {
    reportCannotOpen(c.source, c.source.origin(Reading::Graphics));
    return;
  }
  for (size_t i = 0; i < cards->size(); i++) {
    const GpuReading &card = (*cards)[i];
    c.add(new GpuMeter(c.window, c.source, i, GpuMeter::LOAD, card.card));
    if (card.haveVram || !card.awake)
      c.add(new GpuMeter(c.window, c.source, i, GpuMeter::VRAM, card.card));
  }
}

constexpr MeterDescriptor GPU_METER = {
    "gpu", PREFIX, "*", "gpu", "graphics card load and video memory, per card", {},
    {switchKey("False"), colourKey(GPU_BUSY_COLOR, "red"), colourKey(GPU_IDLE_COLOR, "green2"),
     colourKey(GPU_VRAM_USED_COLOR, "DarkOrange"), colourKey(GPU_VRAM_FREE_COLOR, "aquamarine"),
     priorityKey("10"), decayKey("True"), graphKey("False"), usedFormatKey("percent"),
     otherKey(GPU_VRAM_USED_FORMAT, "autoscale")},
    makeGpu};
