#ifndef VORKELL_LMSTEMP_H
#define VORKELL_LMSTEMP_H

#include "draw/fieldmeter.h"
#include "source/source.h"

#include <string>

// One hardware-sensor temperature: the current reading, the headroom up to
// the chip's high limit and the rest of a fixed scale.  The source finds it
// in the old sensor tree, else among the hwmon chips and thermal zones.
class LmsTemp : public FieldMeter<float> {
public:
  // A null label titles the meter with the driver's label for the sensor,
  // or "TMP".
  LmsTemp(XWin *parent, Source &source, const char *sensor, const char *label,
          const char *caption);
  ~LmsTemp() override;

  const char *name() const override { return "LmsTemp"; }
  void checkevent() override;
  void checkResources() override;

  void getlmstemp();
  // Draws one reading.  A temperature below zero draws as none; one the
  // source could not read keeps the last (a sysfs sensor says so once on
  // standard error).
  void takeReading(const TemperatureReading &reading);

  // The file the temperature is read from, once found.
  std::string sensorFile() const { return source_.temperatureOrigin(sensor_); }
  bool inSysfs() const { return inSysfs_; }
  int highest() const { return highest_; }

private:
  Source &source_;
  std::string sensor_;
  std::string sensorLabel_; // the driver's, "" when none or a label is given
  int highest_;
  unsigned long actColor_, highColor_;
  bool inSysfs_;
  bool saidUnreadable_;
  std::string from_; // the file of the last reading

  void fitTitle();
  void showReading(float high, bool headroomFills);
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char LMSTEMP_ACT_COLOR[] = "lmstempActColor";
inline constexpr char LMSTEMP_IDLE_COLOR[] = "lmstempIdleColor";
inline constexpr char LMSTEMP_HIGH_COLOR[] = "lmstempHighColor";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor LMSTEMP_METER;

#endif
