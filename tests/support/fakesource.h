#ifndef VORKELL_TEST_FAKESOURCE_H
#define VORKELL_TEST_FAKESOURCE_H

// A source whose readings a test sets by hand: each is handed out as set,
// null while it is unset.  The clock stands still until the test moves it.

#include "source/procsource.h"
#include "source/source.h"

#include <map>
#include <optional>
#include <string>

namespace vk {

class FakeSource : public Source {
public:
  std::optional<ProcessorReadings> processorReadings;
  std::optional<MemoryReadings> memoryReadings, memoryStatReadings;
  std::optional<PagingReadings> pagingReadings;
  std::optional<LoadReadings> loadReadings;
  std::optional<KernelVersion> versionReading;
  std::optional<InterruptReadings> interruptReadings;
  std::optional<NetworkReadings> networkReadings;
  std::optional<BatteryReadings> batteryReadings;
  std::map<std::string, TemperatureReading> temperatures;
  std::optional<RaidReadings> raidReadings;
  std::optional<WirelessReadings> wirelessReadings;
  std::optional<PressureReadings> pressureReadings;
  std::optional<SwapReadings> swapReadings;
  double clock = 1000;

  void begin() override {}
  void end() override {}
  double now() override { return clock; }
  bool offers(Reading) const override { return true; }
  // Named as on this machine, so that messages read as the program's own.
  std::string origin(Reading kind) const override { return procOrigin(kind); }

  const ProcessorReadings *processors() override { return get(processorReadings); }
  const MemoryReadings *memory() override { return get(memoryReadings); }
  const MemoryReadings *memoryStat() override { return get(memoryStatReadings); }
  const PagingReadings *paging() override { return get(pagingReadings); }
  const LoadReadings *load() override { return get(loadReadings); }
  const KernelVersion *version() override { return get(versionReading); }
  const InterruptReadings *interrupts() override { return get(interruptReadings); }
  const NetworkReadings *network() override { return get(networkReadings); }
  const BatteryReadings *battery() override { return get(batteryReadings); }
  const TemperatureReading *temperature(const std::string &name) override {
    auto t = temperatures.find(name);
    return t == temperatures.end() ? nullptr : &t->second;
  }
  const RaidReadings *raid() override { return get(raidReadings); }
  const WirelessReadings *wireless() override { return get(wirelessReadings); }
  const PressureReadings *pressure() override { return get(pressureReadings); }
  const SwapReadings *swap() override { return get(swapReadings); }

private:
  template <class T> static const T *get(const std::optional<T> &r) {
    return r ? &*r : nullptr;
  }
};

} // namespace vk

#endif
