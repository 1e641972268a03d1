#ifndef VORKELL_TEST_PATHSOURCE_H
#define VORKELL_TEST_PATHSOURCE_H

// A /proc source whose files of their own lie elsewhere, kept for the rest
// of the test program: a meter made on it may outlive the test's scope.

#include "source/kernel/procsource.h"

#include <deque>
#include <memory>
#include <string>

namespace vk {

inline ProcSource &sourceWith(const ProcSource::Paths &paths) {
  static std::deque<std::unique_ptr<ProcSource>> kept;
  kept.emplace_back(new ProcSource(paths));
  return *kept.back();
}

// The md state read from path.
inline ProcSource &raidSourceOn(const std::string &path) {
  ProcSource::Paths paths;
  paths.raid = path;
  return sourceWith(paths);
}

// The temperatures of an old sensor tree at sensors and of a sysfs class
// directory at sysClass ("<fixture>/class").
inline ProcSource &sensorSourceOn(const std::string &sensors, const std::string &sysClass) {
  ProcSource::Paths paths;
  paths.sensors = sensors;
  paths.sysClass = sysClass;
  return sourceWith(paths);
}

} // namespace vk

#endif
