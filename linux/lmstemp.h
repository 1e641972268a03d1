#ifndef VORKELL_LMSTEMP_H
#define VORKELL_LMSTEMP_H

#include "meter/fieldmeter.h"

#include <iosfwd>
#include <string>

#include "linux/kernelpaths.h"

// One hardware-sensor temperature: the current reading, the headroom up to
// the chip's high limit and the rest of a fixed scale.
class LmsTemp : public FieldMeter<float> {
public:
  LmsTemp(Vorkell *parent, const char *filename, const char *label,
          const char *caption, const char *root = PROC_SENSORS);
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

  const std::string &sensorFile() const { return sensorFile_; }
  int highest() const { return highest_; }

private:
  std::string root_;
  std::string sensorFile_;
  int highest_;
  unsigned long actColor_, highColor_;

  bool searchChip(const std::string &chip, const char *name);
};

#endif
