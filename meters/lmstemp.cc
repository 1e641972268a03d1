#include "meters/lmstemp.h"

#include "meters/descriptor.h"
#include "source/label.h"
#include "util/die.h"
#include "util/number.h"
#include "x11/xwin.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

// The start of its keys: "lmstemp" gives lmstempPriority.
static constexpr char PREFIX[] = "lmstemp";

// The scale top is the number after the legend's last '/'.
static int scaleTop(const char *caption) {
  const char *slash = strrchr(caption, '/');
  return slash ? readInt(slash + 1) : 100;
}

// The title column holds this many of the widest characters; a label of
// narrower ones may hold more.
static const char TITLE_COLUMN[] = "XXXXX";
static const size_t TITLE_CHARS = sizeof TITLE_COLUMN - 1;

// The colour of each field, in order: the temperature, the headroom up to
// the limit, the rest of the scale.  The temperature turns to the high
// colour at the limit.
static const char *const COLOR_KEYS[] = {LMSTEMP_ACT_COLOR, LMSTEMP_IDLE_COLOR,
                                         LMSTEMP_HIGH_COLOR};

LmsTemp::LmsTemp(XWin *parent, Source &source, const char *sensor, const char *label,
                 const char *caption)
    : FieldMeter<float>(parent, 3, label ? label : "TMP", caption, 1, 1, 0),
      source_(source), sensor_(sensor), highest_(100), actColor_(0), highColor_(0),
      inSysfs_(false), saidUnreadable_(false) {
  if (!source_.hasTemperature(sensor_)) {
    warn("Can not find file : %s\n", source_.temperatureOrigin(sensor_).c_str());
    parent_->done(1);
  } else if (const TemperatureReading *r = source_.temperature(sensor_)) {
    inSysfs_ = !r->sensorTree;
    if (!label)
      sensorLabel_ = r->label;
  }
  highest_ = scaleTop(caption);
}

LmsTemp::~LmsTemp() {}

void LmsTemp::checkResources() {
  FieldMeter<float>::checkResources();
  setfieldcolors(COLOR_KEYS);
  actColor_ = colors_[0];
  highColor_ = colors_[2];
  checkCommonResources(PREFIX, PRIORITY | USEDFORMAT);
  fitTitle();
}

// The driver's label, cut at a word to what the title column holds in the
// window's face: never fewer characters than the widest ones fill.
void LmsTemp::fitTitle() {
  if (sensorLabel_.empty())
    return;
  int room = parent_->textWidth(TITLE_COLUMN);
  std::string best = fitLabel(sensorLabel_, TITLE_CHARS);
  for (size_t n = TITLE_CHARS + 1; n <= sensorLabel_.size(); n++) {
    std::string fitted = fitLabel(sensorLabel_, n);
    if (parent_->textWidth(fitted.c_str()) > room)
      break;
    best = fitted;
  }
  title(best.c_str());
}

void LmsTemp::checkevent() {
  getlmstemp();
  drawfields(0);
}

void LmsTemp::getlmstemp() {
  const TemperatureReading *r = source_.temperature(sensor_);
  if (!r) {
    readingsGone(from_.empty() ? source_.temperatureOrigin(sensor_) : from_);
    return;
  }
  // A chip that came back under a new number is read where it is now.
  from_ = source_.temperatureOrigin(sensor_);
  readingsBack();
  takeReading(*r);
}

// The old tree's high limit is 0 when it cannot be read; a sysfs sensor's
// is the chip's maximum, else its critical limit, else the top of the scale.
void LmsTemp::takeReading(const TemperatureReading &r) {
  total_ = highest_;
  if (r.readable) {
    fields_[0] = std::max(r.degrees, 0.0f);
  } else if (!r.sensorTree && !saidUnreadable_) {
    // The old tree's readers never said so; a sysfs sensor says it once.
    warn("Can not read temperature : %s\n", source_.temperatureOrigin(sensor_).c_str());
    saidUnreadable_ = true;
  }
  if (r.sensorTree) {
    showReading(r.haveMax ? r.max : 0, true);
    return;
  }
  float high = r.haveMax ? r.max : r.haveCrit ? r.crit : (float)highest_;
  showReading(high, false);
}

// Field 0 turns to the high colour when the temperature reaches the chip's
// limit or fills the scale together with the headroom: a reading over the
// limit is never shown in the normal colour.  A sysfs limit often lies at
// or beyond the scale top (a critical 100 degrees), so there only the
// temperature itself reaching the top counts, not the headroom.
void LmsTemp::showReading(float high, bool headroomFills) {
  // Readings near the float limits must not make the headroom infinite.
  float headroom = std::min(high - fields_[0], FLT_MAX);
  bool atLimit = !(headroom > 0);
  fields_[1] = atLimit ? 0 : headroom;

  float rest = total_ - fields_[1] - fields_[0];
  bool scaleFull = !(rest > 0);
  fields_[2] = scaleFull ? 0 : rest;

  bool full = headroomFills ? scaleFull : !(fields_[0] < total_);
  setfieldcolor(0, (atLimit || full) ? highColor_ : actColor_);
  setUsed(fields_[0], total_);
}

// ---- the descriptor ---------------------------------------------------------

static void makeLmstemp(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Temperature))
    return;
  char legend[80];
  snprintf(legend, sizeof(legend), "ACT/HIGH/%s",
           c.window->getResourceOrUseDefault("lmstempHighest", "100"));
  bool missing = false;
  // The first sensor key that is missing or empty ends the list.
  for (int k = 1;; k++) {
    std::string n = std::to_string(k);
    const char *file =
        c.window->getResourceOrUseDefault(("lmstemp" + n).c_str(), nullptr);
    if (!file || !*file)
      break;
    // Without a label key the meter takes the sensor's own, or "TMP".
    const char *label =
        c.window->getResourceOrUseDefault(("lmstempLabel" + n).c_str(), nullptr);
    // A sensor that is not there, or cannot be read, is an error of the
    // configuration; at start every such one is named before the end, in
    // a reload the first refuses it.
    const char *fault = !c.source.hasTemperature(file) ? "Can not find file : %s\n"
                        : !c.source.temperature(file)  ? "Can not open file : %s\n"
                                                       : nullptr;
    if (fault) {
      std::string where = c.source.temperatureOrigin(file);
      missing = true;
      if (inConfigTrial()) {
        configError(1, fault, where.c_str());
        return;
      }
      warn(fault, where.c_str());
      continue;
    }
    c.add(new LmsTemp(c.window, c.source, file, label, legend));
  }
  if (missing)
    configError(1, "%s", "");
}

constexpr MeterDescriptor LMSTEMP_METER = {
    "lmstemp", PREFIX, "*", "lmstemp", "sensor temperatures", {},
    {switchKey("False"), colourKey(LMSTEMP_ACT_COLOR, "blue"), colourKey(LMSTEMP_HIGH_COLOR, "red"),
     colourKey(LMSTEMP_IDLE_COLOR, "aquamarine"), otherKey("lmstemp1", "temp"),
     otherKey("lmstemp2", "remote_temp"), otherKey("lmstempLabel2", "RTMP"), priorityKey("20"),
     usedFormatKey("autoscale")},
    makeLmstemp};
