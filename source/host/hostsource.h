#ifndef VORKELL_HOSTSOURCE_H
#define VORKELL_HOSTSOURCE_H

// Another machine's readings, from its node exporter: the same structs the
// /proc source hands out, built once per fetch from the last good one.
// Between fetches the readings stay as they are, and readingsSerial() says
// so, so that no meter takes a rate over no time.  A reading missing from
// one fetch keeps its last values (and is stale) until a fetch brings it.
// Counters are turned into the kernel's units (processor seconds into
// clock ticks, bytes into kilobytes), and a fetch in which any counter
// went back (the host or its exporter restarted) is skipped: the counters
// are carried on from where they stood, so that no rate is ever taken
// across the restart.

#include "source/host/exportermetrics.h"
#include "source/host/hostpoller.h"
#include "source/source.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

class HostSource : public Source {
public:
  HostSource(const vk::HostAddress &address, const vk::FetchOptions &options,
             double fetchesPerSec);

  // The first fetch, before any meter is made; false with the message
  // when it fails, or with none when abandoned (HostPoller::first).
  bool start(std::string &message, int wakeFd = -1,
             const std::function<bool()> &abandon = nullptr);
  // The same fetch run by the loop's wait: begun, then, once the poller
  // has ended it, taken (false with the message when it failed).
  void beginStart() { poller_.startFirst(); }
  bool finishStart(std::string &message);
  vk::HostPoller &poller() { return poller_; }
  const std::string &hostName() const { return poller_.address().name; }

  void begin() override;
  void end() override {}
  double now() override;
  unsigned long readingsSerial() override;
  bool ownSchedule() const override { return true; }

  bool offers(Reading kind) const override;
  std::string origin(Reading kind) const override;
  std::string lacks(Reading kind) const override;

  const ProcessorReadings *processors() override;
  const MemoryReadings *memory() override;
  const PagingReadings *paging() override;
  const LoadReadings *load() override;
  const KernelVersion *version() override;
  const InterruptReadings *interrupts() override;
  const NetworkReadings *network() override;
  const BatteryReadings *battery() override;
  const TemperatureReading *temperature(const std::string &name) override;
  const RaidReadings *raid() override;
  const WirelessReadings *wireless() override;
  const PressureReadings *pressure() override;
  const SwapReadings *swap() override;
  bool hasTemperature(const std::string &name) override;
  std::string temperatureOrigin(const std::string &name) override;
  const FrequencyReadings *frequencies() override;
  const std::vector<GpuReading> *gpus() override;
  const PowerReadings *power() override;
  const std::vector<FanReading> *fans() override;
  const NetDevReadings *interfaces() override;
  const DiskStatsReadings *diskStats() override;

  // Hands on one reading as if it had just been fetched.
  void takeReading(const vk::HostReading &reading);

  // The metric each kind of reading stands or falls with.
  static const char *metricOf(Reading kind);
  // Whether the last fetch lacked a reading the meters were made for: its
  // last values are handed out again.
  bool stale(Reading kind) const;
  bool tookKept() override;

private:
  struct Fetch;
  // One kind of reading: whether the host offers it (null), else the
  // metric it lacks, given the kind's own metric from the list of
  // readings; and the translation of a fetch into the reading, true when
  // the fetch held it.
  struct Row {
    Reading kind;
    const char *(*lacking)(const vk::Exposition &e, const vk::HostCounters &c,
                           const char *metric);
    bool (*take)(HostSource &self, Fetch &f);
  };
  static const Row ROWS[];

  vk::HostPoller poller_;
  unsigned long taken_ = 0;  // the poller's generation last looked at
  unsigned long serial_ = 0; // counts the readings handed out
  bool haveReadings_ = false;
  // Decided at the first fetch: the metric the host lacks for each kind,
  // null when it offers it.
  const char *lacking_[READING_KINDS] = {};
  bool decided_[READING_KINDS] = {};
  bool stale_[READING_KINDS] = {};
  bool tookKept_ = false; // a stale reading handed out since tookKept()

  // What the last fetches handed on.
  double clock_ = 0;
  ProcessorReadings processors_;
  MemoryReadings memory_;
  PagingReadings paging_;
  LoadReadings load_;
  KernelVersion version_;
  InterruptReadings interrupts_;
  NetworkReadings network_;
  BatteryReadings battery_;
  std::unordered_map<std::string, TemperatureReading> temperatures_;
  std::unordered_set<std::string> freshSensors_; // those the last answer held
  RaidReadings raid_;
  WirelessReadings wireless_;
  PressureReadings pressure_;
  vk::PressureHistory pressureHistory_;
  SwapReadings swap_;
  NetDevReadings interfaces_;
  DiskStatsReadings diskStats_;
  FrequencyReadings frequencies_;
  std::vector<GpuReading> gpus_;
  PowerReadings power_;
  std::vector<FanReading> fans_;

  // Each counter's last value as the host sent it, and what is added to
  // carry it on past a restart.
  struct Carried {
    double last = 0, offset = 0;
  };
  std::unordered_map<std::string, Carried> carried_;
  double lastRawClock_ = 0, clockOffset_ = 0;
  bool haveClock_ = false;

  void take();
  // True when the fetch is a new start of the host's counters.
  bool carry(vk::HostCounters &counters, double clock);
  void decide(const vk::Exposition &e, const vk::HostCounters &counters);
  const Row *row(Reading kind) const;
  bool has(Reading kind) const; // offered, and taken at least once
  // Before a reading is handed out: the fetch that is due, and the note of
  // a stale one.
  void handing(Reading kind);
};

#endif
