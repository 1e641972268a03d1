/*
 * Turns the poller's latest exposition into the readings the meters draw. The first reading comes
 * in through start or finishStart; after that the accessors call begin, which takes a new reading
 * once the poller's generation has moved. Each one passes through carry, which keeps counters and
 * clock from going back, and then through the ROWS table, where each offered kind fills its own
 * member and notes whether it is stale. The accessors hand out pointers to those members, so a
 * later take changes what they point at.
 */
#include "source/host/hostsource.h"

#include <cmath>

using vk::Exposition;
using vk::HostCounters;

HostSource::HostSource(const vk::HostAddress &address, const vk::FetchOptions &options,
                       double fetchesPerSec)
    : poller_(address, options, fetchesPerSec) {}

// Waits for the first fetch and takes it at once, so that the offers are decided when this returns
// true. On false nothing is taken, and message is empty if the wait was given up.
bool HostSource::start(std::string &message, int wakeFd, const std::function<bool()> &abandon) {
  if (!poller_.first(message, wakeFd, abandon))
    return false;
  take();
  return true;
}

// The counterpart of start for a first fetch that ran in the program's loop. Call it once that
// fetch has ended, as it only asks the poller how it went and does not wait.
bool HostSource::finishStart(std::string &message) {
  if (!poller_.message(message))
    return false;
  take();
  return true;
}

// ---- the rows ----------------------------------------------------------------

struct HostSource::Fetch {
  const Exposition &metrics;
  HostCounters &counters;
  double clock;
};

namespace {

// Whether the host offers a kind of reading, from the first fetch: null
// when it does, else the metric it lacks (the row's own, metric, or one
// more the meter needs).
const char *lacksOwn(const Exposition &e, const HostCounters &, const char *metric) {
  return e.first(metric) ? nullptr : metric;
}
const char *never(const Exposition &, const HostCounters &, const char *metric) {
  return metric;
}
const char *always(const Exposition &, const HostCounters &, const char *) { return nullptr; }
const char *lacksProcessors(const Exposition &, const HostCounters &c, const char *metric) {
  return c.haveProcessors ? nullptr : metric;
}
// One direction is enough to offer the kind; lacksDisks below treats reads and writes the same
// way.
const char *lacksSwapping(const Exposition &, const HostCounters &c, const char *metric) {
  return c.haveSwapIn || c.haveSwapOut ? nullptr : metric;
}
const char *lacksDisks(const Exposition &, const HostCounters &c, const char *metric) {
  return c.haveRead || c.haveWrite ? nullptr : metric;
}
const char *lacksNetwork(const Exposition &, const HostCounters &c, const char *metric) {
  return c.haveNet ? nullptr : metric;
}
const char *lacksInterrupts(const Exposition &e, const HostCounters &, const char *metric) {
  return vk::interruptCounts(e).rows.empty() ? metric : nullptr;
}
// Mains adapters alone are no battery to show.
const char *lacksBattery(const Exposition &e, const HostCounters &, const char *metric) {
  for (const vk::ExpositionSample &info : e.find(metric)) {
    const std::string_view *type = info.label("type");
    if (type && *type == "Battery")
      return nullptr;
  }
  return metric;
}
const char *lacksTemperatures(const Exposition &e, const HostCounters &, const char *metric) {
  return e.first(metric) || e.first("node_thermal_zone_temp") ? nullptr : metric;
}
// Every resource the meter draws: a host with cpu pressure alone cannot
// feed it.
const char *lacksPressure(const Exposition &e, const HostCounters &, const char *metric) {
  // The first missing name is returned, not just the row's own, so that lacks() can tell the user
  // which metric is absent.
  for (const char *needed : {metric, "node_pressure_memory_waiting_seconds_total",
                             "node_pressure_io_waiting_seconds_total"})
    if (!e.first(needed))
      return needed;
  return nullptr;
}
const char *lacksGraphics(const Exposition &e, const HostCounters &, const char *metric) {
  return e.first(metric) || e.first("node_drm_memory_vram_size_bytes") ? nullptr : metric;
}
// A mains adapter's power alone is none to show, as with the battery.
const char *lacksPower(const Exposition &e, const HostCounters &c, const char *metric) {
  return c.packages.empty() && vk::batteryDraw(e).empty() ? metric : nullptr;
}

} // namespace

// Each kind the host can offer, its metric from the list of readings; each
// translation is in exportermetrics.  A kind without a row (cgroups) is
// never offered.
const HostSource::Row HostSource::ROWS[] = {
    {Reading::Processors, lacksProcessors,
     [](HostSource &s, Fetch &f) { return vk::takeProcessors(f.counters, s.processors_); }},
    {Reading::Memory, lacksOwn,
     [](HostSource &s, Fetch &f) { return vk::takeMemory(f.metrics, s.memory_); }},
    {Reading::MemoryStat, never, [](HostSource &, Fetch &) { return false; }},
    {Reading::Paging, lacksSwapping,
     [](HostSource &s, Fetch &f) { return vk::takeSwapping(f.counters, s.paging_); }},
    {Reading::Load, lacksOwn,
     [](HostSource &s, Fetch &f) { return vk::takeLoad(f.metrics, s.load_); }},
    {Reading::Version, always,
     [](HostSource &s, Fetch &f) { return vk::takeVersion(f.metrics, s.version_); }},
    {Reading::Interrupts, lacksInterrupts,
     [](HostSource &s, Fetch &f) {
       // On failure the serials stay as they were, so nothing looks newer than it is.
       if (!vk::takeInterrupts(f.metrics, s.interrupts_))
         return false;
       InterruptReadings &ir = s.interrupts_;
       // takeReading raises serial_ only after the rows have run, so the serial this fetch will
       // have is one ahead: with serial_ at 4 the table is marked 5, and serial_ then becomes 5.
       // All columns get the same mark, as they came in one answer.
       ir.serial = s.serial_ + 1;
       ir.columnSerials.assign((size_t)ir.width, ir.serial);
       return true;
     }},
    {Reading::Network, lacksNetwork,
     [](HostSource &s, Fetch &f) {
       return vk::takeNetwork(f.counters, s.network_, s.interfaces_);
     }},
    {Reading::Battery, lacksBattery,
     [](HostSource &s, Fetch &f) { return vk::takeBattery(f.metrics, s.battery_); }},
    {Reading::Temperature, lacksTemperatures,
     [](HostSource &s, Fetch &f) {
       // Also notes which sensors this answer held, since temperature() judges staleness by sensor
       // and not by kind.
       return vk::takeTemperatures(f.metrics, s.temperatures_, &s.freshSensors_);
     }},
    {Reading::Raid, lacksOwn,
     [](HostSource &s, Fetch &f) { return vk::takeRaid(f.metrics, s.raid_); }},
    {Reading::Wireless, lacksOwn,
     [](HostSource &s, Fetch &f) { return vk::takeWireless(f.metrics, s.wireless_); }},
    {Reading::Pressure, lacksPressure,
     [](HostSource &s, Fetch &f) {
       return vk::takePressure(f.metrics, f.clock, s.pressureHistory_, s.pressure_);
     }},
    {Reading::Frequency, lacksOwn,
     [](HostSource &s, Fetch &f) { return vk::takeFrequencies(f.metrics, s.frequencies_); }},
    {Reading::Graphics, lacksGraphics,
     [](HostSource &s, Fetch &f) { return vk::takeGpus(f.metrics, s.gpus_); }},
    {Reading::Power, lacksPower,
     [](HostSource &s, Fetch &f) { return vk::takePower(f.metrics, f.counters, s.power_); }},
    {Reading::Fans, lacksOwn,
     [](HostSource &s, Fetch &f) { return vk::takeFans(f.metrics, s.fans_); }},
    {Reading::Swap, lacksOwn,
     [](HostSource &s, Fetch &f) { return vk::takeSwap(f.metrics, s.swap_); }},
    {Reading::Disk, lacksDisks,
     [](HostSource &s, Fetch &f) {
       // This row fills two members, and only the byte counters decide whether the kind is stale.
       // They go into paging_, which the Paging row fills too.
       vk::takeDiskStats(f.counters, s.diskStats_);
       return vk::takeDiskBytes(f.counters, s.paging_);
     }},
    {Reading::SerialPorts, never, [](HostSource &, Fetch &) { return false; }},
};

const HostSource::Row *HostSource::row(Reading kind) const {
  for (const Row &r : ROWS)
    if (r.kind == kind)
      return &r;
  return nullptr;
}

// The list of readings is expanded into one case per kind. Its entries come in shapes with
// different arguments, hence the separate macros, which are undefined again right after use. A
// kind that no case names gives "".
const char *HostSource::metricOf(Reading kind) {
  switch (kind) {
#define VORKELL_METRIC(kind, accessor, Struct, origin, metric) \
  case Reading::kind: return metric;
#define VORKELL_KIND_METRIC(kind, origin, metric) \
  case Reading::kind: return metric;
    VORKELL_READINGS(VORKELL_METRIC, VORKELL_KIND_METRIC, VORKELL_READING_NONE)
#undef VORKELL_METRIC
#undef VORKELL_KIND_METRIC
  }
  return "";
}

bool HostSource::offers(Reading kind) const {
  size_t i = (size_t)kind;
  // A null in lacking_ alone would not do: it also stands for a kind nobody has decided on,
  // because no fetch came yet or no row exists. The bound comes first to keep the index inside the
  // arrays.
  return i < READING_KINDS && decided_[i] && !lacking_[i];
}

bool HostSource::has(Reading kind) const { return offers(kind) && haveReadings_; }

bool HostSource::stale(Reading kind) const {
  size_t i = (size_t)kind;
  return i < READING_KINDS && offers(kind) && stale_[i];
}

std::string HostSource::origin(Reading kind) const {
  return poller_.address().url + " " + metricOf(kind);
}

std::string HostSource::lacks(Reading kind) const {
  if (offers(kind))
    return "";
  size_t i = (size_t)kind;
  // Names the metric found missing at the first fetch, which may be another than the kind's own,
  // as with pressure. Before that fetch, or for a kind without a row, the kind's own metric is
  // named.
  const char *metric = i < READING_KINDS && lacking_[i] ? lacking_[i] : metricOf(kind);
  return hostName() + " has no " + metric;
}

void HostSource::begin() {
  // Compared for inequality only: if several readings came since the last look, just the latest is
  // taken. While fetches fail the generation stands, and the old readings remain.
  if (poller_.generation() != taken_)
    take();
}

// The clock of the last reading taken, not the present time. It does not call begin, so it stays
// in step with the readings already handed out.
double HostSource::now() { return clock_; }

unsigned long HostSource::readingsSerial() {
  begin();
  return serial_;
}

// ---- one fetch into the readings ---------------------------------------------

void HostSource::take() {
  // Noted before the work, so that a reading whose rows are skipped after a restart is not taken a
  // second time.
  taken_ = poller_.generation();
  takeReading(poller_.latest());
}

// The meters are made to the host's shape at the first fetch: what it
// offers then is what it offers for the run.
void HostSource::decide(const Exposition &e, const HostCounters &counters) {
  for (const Row &r : ROWS) {
    size_t i = (size_t)r.kind;
    // The pointer returned is kept for the run, so a lacking function must return a string that
    // lives as long, such as a literal or the metric passed in.
    lacking_[i] = r.lacking(e, counters, metricOf(r.kind));
    decided_[i] = true;
  }
}

// A counter that went back, or a clock that did not go on, makes the fetch
// a new start: the counters are carried on from where they stood.
bool HostSource::carry(HostCounters &counters, double clock) {
  // Written as a negation so that an equal clock counts as a restart too, and so does one that is
  // not a number. Without an earlier clock there is nothing to compare, so the first fetch is
  // never a restart.
  bool restarted = haveClock_ && !(clock > lastRawClock_);
  // One counter that fell restarts them all, so this pass has to finish before the next one
  // changes any value.
  counters.eachCounter([&](const std::string &key, double &value) {
    auto it = carried_.find(key);
    if (it != carried_.end() && value < it->second.last)
      restarted = true;
  });
  counters.eachCounter([&](const std::string &key, double &value) {
    Carried &c = carried_[key];
    // With last at 1000 and a new raw value of 50, the offset grows by 950 and the value handed on
    // is again 1000; a raw 80 at the next fetch then gives 1030. The offset needs the old last, so
    // it is worked out before last is overwritten.
    if (restarted)
      c.offset += c.last - value;
    c.last = value;
    value += c.offset;
  });
  if (restarted)
    clockOffset_ += lastRawClock_ - clock;
  lastRawClock_ = clock;
  haveClock_ = true;
  return restarted;
}

void HostSource::takeReading(const vk::HostReading &reading) {
  const Exposition &e = reading.metrics;
  HostCounters counters = vk::hostCounters(e);
  bool restarted = carry(counters, reading.clock);
  // Must follow carry and come before the rows, because offers() is false for every kind until
  // this has run.
  if (!haveReadings_)
    decide(e, counters);
  // The meters keep their picture over a restart until the next fetch.
  if (restarted && haveReadings_)
    return;
  clock_ = reading.clock + clockOffset_;
  Fetch fetch{e, counters, clock_};
  // Kinds not offered are never filled. A row that returns false marks its kind stale until a
  // later fetch succeeds.
  for (const Row &r : ROWS)
    if (offers(r.kind))
      stale_[(size_t)r.kind] = !r.take(*this, fetch);
  haveReadings_ = true;
  serial_++;
}

// ---- the readings ------------------------------------------------------------

void HostSource::handing(Reading kind) {
  // begin has to come first, as it may take a reading that changes the stale mark. The flag then
  // gathers over several accessors until tookKept reads it.
  begin();
  tookKept_ = tookKept_ || stale(kind);
}

// Reading clears the flag, so the answer covers only what was handed out since the last call. A
// second call right after the first gives false.
bool HostSource::tookKept() {
  bool kept = tookKept_;
  tookKept_ = false;
  return kept;
}

// Null when the host does not offer the kind. Some accessors below, such as load and version,
// return their member's address regardless, so a caller must ask offers() or has() to know whether
// it was ever filled.
const ProcessorReadings *HostSource::processors() {
  handing(Reading::Processors);
  return offers(Reading::Processors) ? &processors_ : nullptr;
}
const MemoryReadings *HostSource::memory() {
  handing(Reading::Memory);
  return offers(Reading::Memory) ? &memory_ : nullptr;
}
// The swapping and the block I/O counters together, as /proc/vmstat has
// them.
const PagingReadings *HostSource::paging() {
  // Two rows write into paging_, so both kinds are checked: if either is stale, the whole counts
  // as kept.
  handing(Reading::Paging);
  handing(Reading::Disk);
  return &paging_;
}
const LoadReadings *HostSource::load() {
  handing(Reading::Load);
  return &load_;
}
const KernelVersion *HostSource::version() {
  handing(Reading::Version);
  return &version_;
}
const InterruptReadings *HostSource::interrupts() {
  handing(Reading::Interrupts);
  return &interrupts_;
}
const NetworkReadings *HostSource::network() {
  handing(Reading::Network);
  return &network_;
}
const BatteryReadings *HostSource::battery() {
  handing(Reading::Battery);
  return &battery_;
}
// Each sensor by itself: one the last answer lacked is kept, and stale.
const TemperatureReading *HostSource::temperature(const std::string &name) {
  // Uses begin and not handing, as the stale mark of the whole kind would say nothing about this
  // one sensor.
  begin();
  auto it = temperatures_.find(name);
  if (it == temperatures_.end())
    return nullptr;
  tookKept_ = tookKept_ || !freshSensors_.count(name);
  return &it->second;
}
bool HostSource::hasTemperature(const std::string &name) {
  begin();
  return temperatures_.count(name) != 0;
}
std::string HostSource::temperatureOrigin(const std::string &name) {
  return poller_.address().url + " node_hwmon_temp_celsius " + name;
}
const RaidReadings *HostSource::raid() {
  handing(Reading::Raid);
  return &raid_;
}
const WirelessReadings *HostSource::wireless() {
  handing(Reading::Wireless);
  return offers(Reading::Wireless) ? &wireless_ : nullptr;
}
const PressureReadings *HostSource::pressure() {
  handing(Reading::Pressure);
  return &pressure_;
}
const SwapReadings *HostSource::swap() {
  handing(Reading::Swap);
  return &swap_;
}
const DiskStatsReadings *HostSource::diskStats() {
  handing(Reading::Disk);
  return offers(Reading::Disk) ? &diskStats_ : nullptr;
}
// Filled by the same row as network(), so both share one offer and one stale mark.
const NetDevReadings *HostSource::interfaces() {
  handing(Reading::Network);
  return offers(Reading::Network) ? &interfaces_ : nullptr;
}
const FrequencyReadings *HostSource::frequencies() {
  handing(Reading::Frequency);
  return offers(Reading::Frequency) ? &frequencies_ : nullptr;
}
const std::vector<GpuReading> *HostSource::gpus() {
  handing(Reading::Graphics);
  return offers(Reading::Graphics) ? &gpus_ : nullptr;
}
const PowerReadings *HostSource::power() {
  handing(Reading::Power);
  return offers(Reading::Power) ? &power_ : nullptr;
}
const std::vector<FanReading> *HostSource::fans() {
  handing(Reading::Fans);
  return offers(Reading::Fans) ? &fans_ : nullptr;
}
