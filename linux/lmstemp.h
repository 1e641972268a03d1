#ifndef VORKELL_LMSTEMP_H
#define VORKELL_LMSTEMP_H

#include "source/hwmon.h"
#include "meter/fieldmeter.h"

#include <iosfwd>
#include <string>

#include "source/kernelpaths.h"

// One hardware-sensor temperature: the current reading, the headroom up to
// the chip's high limit and the rest of a fixed scale.  Without the old
// sensor tree it reads the hwmon and thermal classes of sysfs.
class LmsTemp : public FieldMeter<float> {
public:
  // A null label titles the meter with the driver's label for the sensor,
  // or "TMP".
  LmsTemp(XWin *parent, const char *filename, const char *label,
          const char *caption, const char *root = SENSORSDIR,
          const char *sysClass = SYSCLASSDIR);
  ~LmsTemp() override;

  const char *name() const override { return "LmsTemp"; }
  void checkevent() override;
  void checkResources() override;

  // Finds the first regular file whose name begins with name in one of the
  // chip directories under the root.
  bool checksensors(const char *name);
  void getlmstemp();
  // Takes one reading: high limit, a second limit (unused), temperature.
  void readlmstemp(std::istream &in);
  // Takes one reading of the sysfs sensor from the texts of its input and
  // of its limits (null when the sensor has no such file).
  void readSysfsTemp(const std::string &input, const std::string *max,
                     const std::string *crit);

  const std::string &sensorFile() const { return sensorFile_; }
  bool inSysfs() const { return inSysfs_; }
  const SysfsSensor &sysfsSensor() const { return sysfs_; }
  int highest() const { return highest_; }

private:
  std::string root_;
  std::string sensorFile_;
  int highest_;
  unsigned long actColor_, highColor_;
  bool inSysfs_;
  SysfsSensor sysfs_;

  bool searchChip(const std::string &chip, const char *name);
  void getSysfsTemp();
  void showReading(float high, bool headroomFills);
};

// The colour keys it reads; the meter table gives their defaults.
inline constexpr char LMSTEMP_ACT_COLOR[] = "lmstempActColor";
inline constexpr char LMSTEMP_IDLE_COLOR[] = "lmstempIdleColor";
inline constexpr char LMSTEMP_HIGH_COLOR[] = "lmstempHighColor";

#endif
