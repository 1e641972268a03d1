/*
 * Finds the files of a temperature sensor from its configured name and turns their text into
 * degrees. For sysfs, findSysfsSensor picks the hwmon or the thermal search, which fills a
 * SysfsSensor with paths, and readMillidegrees converts what is read from them. The older sensor
 * tree has its own pair, findSensorTreeFile for the path and parseSensorTree for the text.
 * Searches stop at the first match, so the order of a listing decides between several.
 */
#include "source/kernel/hwmon.h"

#include "source/kernel/snapshot.h"
#include "util/die.h"
#include "source/kernel/kernelfile.h"

#include <cmath>
#include <cstring>
#include <dirent.h>
#include <sstream>
#include <sys/stat.h>

static const char INPUT_SUFFIX[] = "_input";

// A chip's directory holds some files for each of up to MAX_SENSOR_NUMBER
// sensors of each kind (a many-core coretemp five per core): its listing
// takes them all.
static const size_t CHIP_FILES = 16 * 256;

static bool endsWith(const std::string &s, const std::string &end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// compare stops at the end of a shorter s, which then differs from start. An empty start matches
// every string.
static bool beginsWith(const std::string &s, const std::string &start) {
  return s.compare(0, start.size(), start) == 0;
}

static bool isRegularFile(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file that cannot be read and one that holds no word both give "", so callers treat them alike.
static std::string readWord(Snapshot &snapshot, const std::string &path) {
  std::string text;
  return readKernelFile(snapshot, path, text) ? std::string(sysfsWord(text)) : "";
}

std::string matchInput(const std::vector<std::string> &names, const std::string &n) {
  for (const std::string &name : names)
    if (beginsWith(name, n) && endsWith(name, INPUT_SUFFIX) &&
        name.size() >= n.size() + sizeof INPUT_SUFFIX - 1)
      return name;
  return "";
}

static std::string existing(const std::string &path) {
  return isRegularFile(path) ? path : "";
}

// The input for n in one directory, with the limits and label beside it.
static bool searchHwmonDir(Snapshot &snapshot, const std::string &dir, const std::string &n,
                           SysfsSensor &sensor) {
  std::string input = matchInput(listDirectory(dir, CHIP_FILES), n);
  if (input.empty() || !isRegularFile(dir + "/" + input))
    return false;
  // With temp1_input the stem ends in temp1, from which temp1_max, temp1_crit and temp1_label
  // follow. sensor is not written before the input is known to exist, so a failed search leaves it
  // as it was.
  std::string stem = dir + "/" + input.substr(0, input.size() - (sizeof INPUT_SUFFIX - 1));
  sensor.input = dir + "/" + input;
  sensor.max = existing(stem + "_max");
  sensor.crit = existing(stem + "_crit");
  sensor.label = readWord(snapshot, stem + "_label");
  return true;
}

// Older drivers keep their files in the device directory below.
static bool searchHwmon(Snapshot &snapshot, const std::string &root, const std::string &chip,
                        const std::string &n, SysfsSensor &sensor) {
  for (const std::string &entry : listDirectory(root)) {
    if (!beginsWith(entry, "hwmon"))
      continue;
    std::string dir = root + "/" + entry;
    // Without a chip name every directory is a candidate and no name file is read. With one, the
    // name must match in full, and a chip of that name without a fitting input does not end the
    // search.
    if (!chip.empty()) {
      std::string name = readWord(snapshot, dir + "/name");
      if (name.empty())
        name = readWord(snapshot, dir + "/device/name");
      if (name != chip)
        continue;
    }
    if (searchHwmonDir(snapshot, dir, n, sensor) ||
        searchHwmonDir(snapshot, dir + "/device", n, sensor))
      return true;
  }
  return false;
}

// A zone has one temperature; its trip points of type hot and critical
// stand for the limits.
static void takeZone(Snapshot &snapshot, const std::string &dir, SysfsSensor &sensor) {
  sensor.input = dir + "/temp";
  // The limits are cleared first because an empty one means "not found yet" in the loop below. The
  // first trip point of each type whose temperature file exists is kept.
  sensor.max = sensor.crit = sensor.label = "";
  for (const std::string &entry : listDirectory(dir)) {
    if (!beginsWith(entry, "trip_point_") || !endsWith(entry, "_type"))
      continue;
    std::string type = readWord(snapshot, dir + "/" + entry);
    // The 5 characters dropped are "_type": trip_point_0_type leads to trip_point_0_temp.
    std::string temp = dir + "/" + entry.substr(0, entry.size() - 5) + "_temp";
    if (type == "hot" && sensor.max.empty())
      sensor.max = existing(temp);
    else if (type == "critical" && sensor.crit.empty())
      sensor.crit = existing(temp);
  }
}

// type empty: the first zone whose temperature file name begins with n.
static bool searchThermal(Snapshot &snapshot, const std::string &root, const std::string &type,
                          const std::string &n, SysfsSensor &sensor) {
  for (const std::string &entry : listDirectory(root)) {
    if (!beginsWith(entry, "thermal_zone"))
      continue;
    std::string dir = root + "/" + entry;
    if (!isRegularFile(dir + "/temp"))
      continue;
    // Here n must be a beginning of "temp", not the reverse: "temp" accepts a zone, while "temp2"
    // never does.
    if (type.empty() ? !beginsWith("temp", n) : readWord(snapshot, dir + "/type") != type)
      continue;
    takeZone(snapshot, dir, sensor);
    return true;
  }
  return false;
}

bool findSysfsSensor(const std::string &classDir, const std::string &name,
                     SysfsSensor &sensor, Snapshot &snapshot) {
  std::string hwmon = classDir + "/hwmon", thermal = classDir + "/thermal";
  std::string::size_type slash = name.find('/');
  if (slash == std::string::npos)
    return !name.empty() && (searchHwmon(snapshot, hwmon, "", name, sensor) ||
                             searchThermal(snapshot, thermal, "", name, sensor));
  // Only the first slash divides the name. "zone" is taken as the thermal class before any chip is
  // looked at, so a hwmon chip of that name cannot be chosen this way.
  std::string first = name.substr(0, slash), rest = name.substr(slash + 1);
  if (first.empty() || rest.empty())
    return false;
  if (first == "zone")
    return searchThermal(snapshot, thermal, rest, "", sensor);
  return searchHwmon(snapshot, hwmon, first, rest, sensor);
}

bool readMillidegrees(const std::string &text, float &degrees) {
  int64_t value;
  // The range is checked in double before narrowing to float, and the limit itself is allowed:
  // 1000000 reads as 1000 degrees, 1000001 is refused.
  if (!parseSysfsInteger(text, value) || std::fabs((double)value / 1000) > MAX_DEGREES)
    return false;
  degrees = (float)((double)value / 1000);
  return true;
}

static bool searchChip(const std::string &chip, const std::string &name, std::string &path) {
  DIR *dir = opendir(chip.c_str());
  if (!dir) {
    warn("The directory %s exists but cannot be read.\n", chip.c_str());
    return false;
  }
  bool found = false;
  while (struct dirent *entry = readdir(dir)) {
    std::string file = chip + "/" + entry->d_name;
    // Comparing name.size() characters makes this a prefix match; a shorter entry fails at its
    // terminating zero.
    if (strncmp(entry->d_name, name.c_str(), name.size()) == 0 && isRegularFile(file)) {
      path = file;
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

bool findSensorTreeFile(const std::string &root, const std::string &name, std::string &path) {
  DIR *dir = opendir(root.c_str());
  if (!dir)
    return false;
  bool found = false;
  // A match ends the loop through its condition rather than a return, so closedir below is reached
  // in every case.
  while (!found) {
    struct dirent *entry = readdir(dir);
    if (!entry)
      break;
    if (entry->d_name[0] == '.')
      continue;
    std::string chip = root + "/" + entry->d_name;
    struct stat st;
    if (stat(chip.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      found = searchChip(chip, name, path);
  }
  closedir(dir);
  return found;
}

// A stream reads the numbers as the tree's readers always have: decimals
// allowed, a word that is no number ending the reading.
static bool readDegrees(std::istream &in, float &value) {
  // Reading into a local keeps value unchanged on failure, since a failed extraction can overwrite
  // its target.
  float v;
  if (!(in >> v) || !std::isfinite(v) || std::fabs(v) > MAX_DEGREES)
    return false;
  value = v;
  return true;
}

TemperatureReading parseSensorTree(std::string_view text) {
  TemperatureReading r;
  r.sensorTree = true;
  std::istringstream in{std::string(text)};
  float low = 0;
  r.haveMax = readDegrees(in, r.max);
  // The && chain stops at the first bad value. "60 50 42.5" gives max 60 and degrees 42.5; "60 x
  // 42.5" keeps the max but is not readable.
  r.readable = r.haveMax && readDegrees(in, low) && readDegrees(in, r.degrees);
  if (!r.haveMax)
    r.max = 0;
  return r;
}
