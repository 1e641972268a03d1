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
  std::optional<FrequencyReadings> frequencyReadings;
  std::optional<std::vector<GpuReading>> gpuReadings;
  std::optional<PowerReadings> powerReadings;
  std::optional<std::vector<FanReading>> fanReadings;
  std::optional<NetDevReadings> interfaceReadings;
  std::optional<SwapReadings> swapReadings;
  double clock = 1000;

  void begin() override {}
  void end() override {}
  double now() override { return clock; }
  bool scheduled = false; // readings on the source's own schedule, as a host's
  bool ownSchedule() const override { return scheduled; }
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
  bool hasTemperature(const std::string &name) override { return temperatures.count(name) > 0; }
  std::string temperatureOrigin(const std::string &name) override {
    return std::string(SENSORSDIR) + "/*/" + name;
  }
  const RaidReadings *raid() override { return get(raidReadings); }
  const WirelessReadings *wireless() override { return get(wirelessReadings); }
  const PressureReadings *pressure() override { return get(pressureReadings); }
  const FrequencyReadings *frequencies() override { return get(frequencyReadings); }
  const std::vector<GpuReading> *gpus() override { return get(gpuReadings); }
  const PowerReadings *power() override { return get(powerReadings); }
  const std::vector<FanReading> *fans() override { return get(fanReadings); }
  const NetDevReadings *interfaces() override { return get(interfaceReadings); }
  const SwapReadings *swap() override { return get(swapReadings); }

private:
  template <class T> static const T *get(const std::optional<T> &r) {
    return r ? &*r : nullptr;
  }
};

} // namespace vk

#endif
