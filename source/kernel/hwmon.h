#ifndef VORKELL_HWMON_H
#define VORKELL_HWMON_H

#include "source/readings.h"

class Snapshot;

#include <string>
#include <string_view>
#include <vector>

// Where one temperature of the hwmon or thermal class lies: the file of the
// current value and those of its limits, all in millidegrees Celsius.
struct SysfsSensor {
  std::string input;
  std::string max;   // "" when there is none
  std::string crit;  // "" when there is none
  std::string label; // the driver's own name for it, "" when none
};

// The first name of a directory listing that sensor name n takes as its
// input: one beginning with n and ending in "_input" ("temp" takes
// temp1_input, "temp2" temp2_input).  "" when none.
std::string matchInput(const std::vector<std::string> &names, const std::string &n);

// Finds the sensor that name stands for under classDir ("/sys/class"):
// "chip/N" looks in the hwmon directories whose name reads chip, "zone/TYPE"
// takes the thermal zone of that type, a plain N looks through every hwmon
// directory in numeric order and then the thermal zones.  Files are read
// through snapshot.
bool findSysfsSensor(const std::string &classDir, const std::string &name,
                     SysfsSensor &sensor, Snapshot &snapshot);

// A value in millidegrees, as degrees.  False, degrees untouched, when the
// text holds no such value (a sensor switched off reads as nothing) or one
// beyond what any sensor gives (MAX_DEGREES either way).
bool readMillidegrees(const std::string &text, float &degrees);

// No sensor reads or warns at more than this many degrees, above or below
// zero: a value beyond it is a broken driver's, and no reading.
const float MAX_DEGREES = 1000;

// The first regular file whose name begins with name in one of the chip
// directories under root (the old /proc/sys/dev/sensors tree), in listing
// order, names beginning with '.' passed over.  A chip directory that cannot
// be read is reported on standard error and the search goes on.
bool findSensorTreeFile(const std::string &root, const std::string &name, std::string &path);

// The text of a sensor tree's file: the high limit, a second limit (not
// used) and the temperature, apart by white space.  A value that cannot be
// read, or is beyond MAX_DEGREES, leaves the rest unread.
TemperatureReading parseSensorTree(std::string_view text);

#endif
