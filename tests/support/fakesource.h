#ifndef VORKELL_TEST_FAKESOURCE_H
#define VORKELL_TEST_FAKESOURCE_H

// A source whose readings a test sets by hand: each is handed out as set,
// null while it is unset.  The clock stands still until the test moves it.

#include "source/kernel/procsource.h"
#include "source/source.h"

#include <map>
#include <optional>
#include <string>

namespace vk {

class FakeSource : public Source {
public:
  // Each reading as the test sets it, by its accessor's name
  // (given.processors, given.interfaces, ...).
  struct Given {
#define VORKELL_FAKE_GIVEN(kind, accessor, Struct, ...) std::optional<Struct> accessor;
    VORKELL_READINGS(VORKELL_FAKE_GIVEN, VORKELL_READING_NONE, VORKELL_FAKE_GIVEN)
#undef VORKELL_FAKE_GIVEN
  } given;
  std::map<std::string, TemperatureReading> temperatures;
  // The groups of any tree asked for, and each group's memory by its path.
  std::optional<CgroupReadings> cgroupReadings;
  std::map<std::string, CgroupMemory> cgroupMemories;
  double clock = 1000;

  void begin() override {}
  void end() override {}
  double now() override { return clock; }
  bool scheduled = false; // readings on the source's own schedule, as a host's
  bool ownSchedule() const override { return scheduled; }
  bool offers(Reading) const override { return true; }
  // Named as on this machine, so that messages read as the program's own.
  std::string origin(Reading kind) const override { return procOrigin(kind); }

#define VORKELL_FAKE_ACCESSOR(kind, accessor, Struct, ...) \
  const Struct *accessor() override { return get(given.accessor); }
  VORKELL_READINGS(VORKELL_FAKE_ACCESSOR, VORKELL_READING_NONE, VORKELL_FAKE_ACCESSOR)
#undef VORKELL_FAKE_ACCESSOR
  const TemperatureReading *temperature(const std::string &name) override {
    auto t = temperatures.find(name);
    return t == temperatures.end() ? nullptr : &t->second;
  }
  bool hasTemperature(const std::string &name) override { return temperatures.count(name) > 0; }
  std::string temperatureOrigin(const std::string &name) override {
    return std::string(SENSORSDIR) + "/*/" + name;
  }

  const CgroupReadings *cgroups(const CgroupRequest &) override { return get(cgroupReadings); }
  bool cgroupMemory(const CgroupRequest &, const std::string &path, CgroupMemory &m) override {
    auto i = cgroupMemories.find(path);
    if (i == cgroupMemories.end())
      return false;
    m = i->second;
    return true;
  }

private:
  // Takes the optional by reference and points into it. Assigning a new value to a set field
  // changes what an earlier pointer shows; resetting the field leaves that pointer dangling.
  template <class T> static const T *get(const std::optional<T> &r) {
    return r ? &*r : nullptr;
  }
};

} // namespace vk

#endif
