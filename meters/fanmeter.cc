#include "meters/fanmeter.h"

#include "meters/descriptor.h"
#include "source/label.h"
#include "source/source.h"
#include "util/die.h"

#include <algorithm>

// The start of its keys: "fan" gives fanPriority.
static constexpr char PREFIX[] = "fan";
// The keys besides the colours it reads.
static constexpr char FAN_SCALE[] = "fanScale";

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {FAN_SPEED_COLOR, FAN_IDLE_COLOR};

// The characters of the title column beside a used label.
static const size_t TITLE_COLUMNS = 6;

FanMeter::FanMeter(XWin *parent, Source &source, size_t index, const std::string &title,
                   float scale)
    : FieldMeterGraph<float>(parent, 2, title.c_str(), "RPM/IDLE", 0, 0, 0), source_(source),
      index_(index), scale_(scale > 0 ? scale : 5000) {}

FanMeter::~FanMeter() {}

std::string FanMeter::titleFor(const FanReading &fan, size_t position) {
  // Two chips may each have a fan1: the position keeps the titles apart.
  if (fan.label.empty())
    return "FAN" + std::to_string(position);
  return fitLabel(fan.label, TITLE_COLUMNS);
}

void FanMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  setfieldcolors(COLOR_KEYS);
  checkCommonResources(PREFIX, ALLKEYS);
}

void FanMeter::checkevent() {
  const std::vector<FanReading> *fans = source_.fans();
  if (fans && index_ < fans->size())
    takeReading((*fans)[index_]);
  drawfields(0);
}

void FanMeter::takeReading(const FanReading &r) {
  if (!r.readable)
    return;
  float rpm = (float)std::max(0.0, r.rpm);
  float scale = r.haveMax ? (float)r.maxRpm : scale_;
  total_ = std::max(scale, rpm);
  fields_[0] = rpm;
  fields_[1] = total_ - rpm;
  setUsed(rpm, total_);
}

// ---- the descriptor ---------------------------------------------------------

// One row per fan; without any, a warning and no rows.
static void makeFan(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Fans))
    return;
  const std::vector<FanReading> *fans = c.source.fans();
  if (!fans || fans->empty()) {
    warn("Warning:  no fan under %s: no fan meter\n",
         c.source.origin(Reading::Fans).c_str());
    return;
  }
  float scale = c.number(FAN_SCALE);
  for (size_t i = 0; i < fans->size(); i++)
    c.add(new FanMeter(c.window, c.source, i, FanMeter::titleFor((*fans)[i], i + 1), scale));
}

constexpr MeterDescriptor FAN_METER = {
    "fan", PREFIX, "*", "fan", "fan speeds, one row per fan", {},
    {switchKey("False"), otherKey(FAN_SCALE, "5000      ! rpm, for fans without a maximum"),
     colourKey(FAN_SPEED_COLOR, "blue"), colourKey(FAN_IDLE_COLOR, "aquamarine"), priorityKey("10"),
     decayKey("False"), graphKey("False"), usedFormatKey("autoscale")},
    makeFan};
