// Another machine's metrics handed on as the readings the meters draw: the
// kernel's units, the host's clock, readings that hold between fetches and
// a restart that never gives a rate.

#include "source/host/hostsource.h"
#include "source/counterrates.h"
#include "source/kernel/rapl.h"
#include "support/exporter.h"
#include "support/harness.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using vk::FaultServer;

// A host with two processors whose counters, clock and disks are given.
std::string metrics(double clock, double user0, double user1, double read, bool interrupts) {
  char text[4096];
  std::snprintf(text, sizeof text,
                "# TYPE node_cpu_seconds_total counter\n"
                "node_cpu_seconds_total{cpu=\"0\",mode=\"idle\"} 140\n"
                "node_cpu_seconds_total{cpu=\"0\",mode=\"user\"} %.2f\n"
                "node_cpu_seconds_total{cpu=\"0\",mode=\"system\"} 7\n"
                "node_cpu_seconds_total{cpu=\"1\",mode=\"idle\"} 160\n"
                "node_cpu_seconds_total{cpu=\"1\",mode=\"user\"} %.2f\n"
                "node_cpu_seconds_total{cpu=\"1\",mode=\"system\"} 5.01\n"
                "node_time_seconds %.3f\n"
                "node_load1 0.52\nnode_load5 0.41\nnode_load15 0.3\n"
                "node_memory_MemTotal_bytes 2.097152e+09\n"
                "node_memory_MemFree_bytes 5.24288e+08\n"
                "node_memory_SwapTotal_bytes 1048576\nnode_memory_SwapFree_bytes 524288\n"
                "node_vmstat_pswpin 12\nnode_vmstat_pswpout 34\n"
                "node_disk_read_bytes_total{device=\"sda\"} %.0f\n"
                "node_disk_read_bytes_total{device=\"sda1\"} %.0f\n"
                "node_disk_written_bytes_total{device=\"sda\"} 4096\n"
                "node_network_receive_bytes_total{device=\"lo\"} 1000000\n"
                "node_network_receive_bytes_total{device=\"eth0\"} 5000\n"
                "node_network_receive_bytes_total{device=\"wlan0\"} 300\n"
                "node_network_transmit_bytes_total{device=\"eth0\"} 700\n"
                "node_pressure_cpu_waiting_seconds_total %.3f\n"
                "node_pressure_memory_waiting_seconds_total 0\n"
                "node_pressure_io_waiting_seconds_total 0\n"
                "%s",
                user0, user1, clock, read, read, clock / 4,
                interrupts ? "node_interrupts_total{cpu=\"0\",devices=\"timer\",info=\"IO-APIC\","
                             "type=\"0\"} 42\n"
                             "node_interrupts_total{cpu=\"1\",devices=\"timer\",info=\"IO-APIC\","
                             "type=\"0\"} 7\n"
                           : "");
  return vk::httpResponse("200 OK", text);
}

vk::HostAddress addressOf(const std::string &url) {
  vk::HostAddress a;
  std::string shown;
  EXPECT_TRUE(vk::parseHostAddress(url, a, shown)) << url;
  return a;
}

// Runs the loop's part of the poller until a fetch has ended.
bool nextFetch(HostSource &s) {
  vk::HostPoller &p = s.poller();
  return vk::waitUntil(
      [&] {
        std::vector<pollfd> fds;
        p.addPollFds(fds);
        long long wait = p.waitMicros(vk::monotonicMicrosNow());
        poll(fds.data(), fds.size(), (int)std::min<long long>(20, (wait + 999) / 1000));
        return p.advance(fds.data(), fds.size(), vk::monotonicMicrosNow());
      },
      10);
}

class HostSourceTest : public testing::Test {
protected:
  HostSourceTest() : server_(metrics(1000, 50, 30, 2048, false)) {}
  std::unique_ptr<HostSource> start() {
    std::unique_ptr<HostSource> s(
        new HostSource(addressOf(server_.url()), vk::FetchOptions(), 200));
    std::string message;
    EXPECT_TRUE(s->start(message)) << message;
    return s;
  }
  FaultServer server_;
};

TEST_F(HostSourceTest, HandsOnTheMetricsInTheKernelsUnits) {
  auto s = start();
  const ProcessorReadings *cpus = s->processors();
  ASSERT_TRUE(cpus);
  ASSERT_EQ(cpus->lines.size(), 3u);
  EXPECT_EQ(cpus->processorNames, (std::vector<std::string>{"cpu0", "cpu1"}));
  // Seconds become ticks of a hundredth, rounded; the summed line first.
  const ProcessorTimes &sum = cpus->lines[0], &cpu1 = cpus->lines[2];
  EXPECT_EQ(sum.name, "cpu");
  EXPECT_EQ(sum.counters[0], 8000);
  EXPECT_EQ(sum.counters[2], 1201);
  EXPECT_EQ(cpu1.counters[2], 501);
  EXPECT_EQ(cpu1.counters[3], 16000);
  EXPECT_EQ(cpus->lineNumber("cpu1"), 2);

  ASSERT_TRUE(s->memory());
  ASSERT_TRUE(s->memory()->find("MemTotal"));
  EXPECT_EQ(*s->memory()->find("MemTotal"), 2097152000);
  EXPECT_EQ(s->swap()->total, 1048576);
  EXPECT_EQ(s->swap()->free, 524288);
  EXPECT_FLOAT_EQ(s->load()->load1, 0.52f);
  EXPECT_TRUE(s->load()->readable);
  // Disks in kilobytes, the partition not counted again; the network
  // without lo.
  EXPECT_EQ(s->paging()->pageIn, 2u);
  EXPECT_EQ(s->paging()->pageOut, 4u);
  EXPECT_EQ(s->paging()->swapIn, 12u);
  EXPECT_EQ(s->network()->in, 5300u);
  EXPECT_EQ(s->network()->out, 700u);
  EXPECT_DOUBLE_EQ(s->now(), 1000);
}

// What the host lacks is named, with the metric, for the warning at start.
TEST_F(HostSourceTest, NamesTheMetricItLacks) {
  auto s = start();
  const std::string host = "127.0.0.1";
  struct {
    Reading kind;
    std::string lacks;
  } cases[] = {
      {Reading::Processors, ""},
      {Reading::Load, ""},
      {Reading::Memory, ""},
      {Reading::Swap, ""},
      {Reading::Paging, ""},
      {Reading::Disk, ""},
      {Reading::Network, ""},
      {Reading::Pressure, ""},
      {Reading::Interrupts, host + " has no node_interrupts_total"},
      {Reading::Wireless, host + " has no node_wifi_station_signal_dbm"},
      {Reading::Battery, host + " has no node_power_supply_info"},
      {Reading::Raid, host + " has no node_md_disks"},
      {Reading::Temperature, host + " has no node_hwmon_temp_celsius"},
      {Reading::SerialPorts, host + " has no serial port lines"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(s->lacks(c.kind), c.lacks) << HostSource::metricOf(c.kind);
  EXPECT_TRUE(s->interrupts()->rows.empty());
}

// The readings hold between fetches; a new fetch moves the serial and the
// clock by the host's own time, and the pressure is the share stalled.
TEST_F(HostSourceTest, ReadingsHoldBetweenFetchesAndMoveWithTheHostsClock) {
  auto s = start();
  unsigned long first = s->readingsSerial();
  EXPECT_EQ(s->readingsSerial(), first);
  server_.setReply(metrics(1002, 51, 30, 4096, true));
  ASSERT_TRUE(nextFetch(*s));
  EXPECT_NE(s->readingsSerial(), first);
  EXPECT_DOUBLE_EQ(s->now(), 1002);
  EXPECT_EQ(s->processors()->lines[1].counters[0], 5100);
  // 0.5 s of waiting in 2 s.
  EXPECT_NEAR(s->pressure()->cpu.some.avg10, 25, 0.01);
  // The shape is settled at start: interrupts that come later are not
  // offered.
  EXPECT_FALSE(s->lacks(Reading::Interrupts).empty());
}

// A host that restarted sends lower counters: that fetch is skipped, and
// the next one's counters carry on from where the last good ones stood, on
// a clock that carries on too, so the rate is that of the host since its
// restart.
TEST_F(HostSourceTest, ARestartIsSkippedAndTheCountersCarryOn) {
  auto s = start();
  unsigned long before = s->readingsSerial();
  server_.setReply(metrics(1001, 2, 1, 1024, false));
  ASSERT_TRUE(nextFetch(*s));
  EXPECT_EQ(s->readingsSerial(), before);
  EXPECT_EQ(s->processors()->lines[1].counters[0], 5000);
  EXPECT_DOUBLE_EQ(s->now(), 1000);

  server_.setReply(metrics(1003, 3, 1, 3072, false));
  ASSERT_TRUE(nextFetch(*s));
  EXPECT_NE(s->readingsSerial(), before);
  EXPECT_EQ(s->processors()->lines[1].counters[0], 5000 + 100);
  EXPECT_EQ(s->processors()->lines[2].counters[0], 3000);
  EXPECT_EQ(s->paging()->pageIn, 2u + 2u);
  EXPECT_DOUBLE_EQ(s->now(), 1000 + 2);
}

// The batteries and temperatures a real exporter reports over a tree, in
// the structs the battery and sensor meters read.
TEST(HostSourceOverAnExporter, BatteriesAndTemperatures) {
  VK_REQUIRE_EXPORTER();
  namespace fs = std::filesystem;
  std::string root = vk::makeTempDir("hostsys");
  const std::string tree = std::string(VORKELL_FIXTURES) + "/exporter/tree";
  fs::copy(tree + "/sys", root + "/sys", fs::copy_options::recursive);
  fs::copy(tree + "/proc", root + "/proc", fs::copy_options::recursive);
  const std::string ps = root + "/sys/class/power_supply/";
  for (const auto &f : std::vector<std::pair<std::string, std::string>>{
           {"BAT0/type", "Battery"}, {"BAT0/status", "Charging"}, {"BAT0/present", "1"},
           {"BAT0/energy_now", "30000000"}, {"BAT0/energy_full", "60000000"},
           {"BAT1/type", "Battery"}, {"BAT1/charge_now", "1000000"},
           {"BAT1/charge_full", "4000000"}, {"AC/type", "Mains"}, {"AC/online", "1"}})
    vk::writeFile(ps + f.first, f.second + "\n");
  vk::Exporter exporter(root + "/proc", root + "/sys");
  ASSERT_TRUE(exporter.ok()) << exporter.why();

  HostSource s(addressOf(exporter.address()), vk::FetchOptions(), 1);
  std::string message;
  ASSERT_TRUE(s.start(message)) << message;
  EXPECT_EQ(s.lacks(Reading::Battery), "");
  const BatteryReadings *b = s.battery();
  ASSERT_TRUE(b);
  ASSERT_EQ(b->supplies.size(), 3u);
  int batteries = 0;
  for (const SupplyReading &r : b->supplies) {
    if (!r.battery)
      continue;
    batteries++;
    if (r.haveEnergy()) {
      EXPECT_TRUE(r.charging);
      EXPECT_DOUBLE_EQ(r.energyNow, 30000000);
      EXPECT_DOUBLE_EQ(r.energyFull, 60000000);
    } else {
      EXPECT_TRUE(r.haveCharge());
      EXPECT_DOUBLE_EQ(r.chargeFull, 4000000);
    }
  }
  EXPECT_EQ(batteries, 2);

  EXPECT_EQ(s.lacks(Reading::Temperature), "");
  const TemperatureReading *t = s.temperature("coretemp/temp1");
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->readable);
  EXPECT_FLOAT_EQ(t->degrees, 52);
  EXPECT_FALSE(s.temperature("coretemp/temp9"));
  // The interrupts collector is on: the meters of each processor column.
  EXPECT_EQ(s.lacks(Reading::Interrupts), "");
  EXPECT_FALSE(s.interrupts()->rows.empty());
}

// An array's disks by state and its progress in blocks: the working ones
// first, the missing ones after, and the share synced while it recovers.
TEST(HostSourceRaid, ArraysFromTheirCountsAndBlocks) {
  FaultServer server(vk::httpResponse(
      "200 OK",
      "node_load1 0\n"
      "node_md_disks{device=\"md0\",state=\"active\"} 1\n"
      "node_md_disks{device=\"md0\",state=\"failed\"} 1\n"
      "node_md_disks{device=\"md0\",state=\"spare\"} 0\n"
      "node_md_disks_required{device=\"md0\"} 2\n"
      "node_md_blocks{device=\"md0\"} 1000\n"
      "node_md_blocks_synced{device=\"md0\"} 250\n"
      "node_md_disks{device=\"md1\",state=\"active\"} 3\n"
      "node_md_disks_required{device=\"md1\"} 3\n"
      "node_md_blocks{device=\"md1\"} 1000\n"
      "node_md_blocks_synced{device=\"md1\"} 1000\n"
      "node_md_disks{device=\"md2\",state=\"active\"} 1e300\n"
      "node_md_disks_required{device=\"md2\"} NaN\n"));
  HostSource s(addressOf(server.url()), vk::FetchOptions(), 1);
  std::string message;
  ASSERT_TRUE(s.start(message)) << message;
  EXPECT_EQ(s.lacks(Reading::Raid), "");
  const RaidReadings *r = s.raid();
  ASSERT_TRUE(r);
  const RaidArray *md0 = r->find("md0"), *md1 = r->find("md1"), *md2 = r->find("md2");
  ASSERT_TRUE(md0 && md1 && md2);
  EXPECT_EQ(md0->disks, 2);
  EXPECT_EQ(md0->map, "+-");
  EXPECT_FLOAT_EQ(md0->done, 25);
  EXPECT_EQ(md1->map, "+++");
  EXPECT_FLOAT_EQ(md1->done, 100);
  // A figure beyond any machine is held to a size a meter can draw.
  EXPECT_LE(md2->disks, 4096);
  EXPECT_EQ((int)md2->map.size(), md2->disks);
}

} // namespace

// Each network device of the host, lo among them, for the net meter's own
// choice of interfaces; the rate is taken over the host's clock.
TEST_F(HostSourceTest, InterfacesByTheirDeviceLabels) {
  auto s = start();
  const NetDevReadings *each = s->interfaces();
  ASSERT_TRUE(each);
  ASSERT_EQ(each->interfaces.size(), 3u);
  EXPECT_EQ(each->interfaces[0].name, "lo");
  EXPECT_EQ(each->interfaces[0].received, 1000000u);
  EXPECT_EQ(each->interfaces[1].name, "eth0");
  EXPECT_EQ(each->interfaces[1].received, 5000u);
  EXPECT_EQ(each->interfaces[1].sent, 700u);
  EXPECT_EQ(each->interfaces[2].name, "wlan0");
  EXPECT_EQ(each->interfaces[2].sent, 0u);
}

namespace {

// A host's readings from bodies handed on as if fetched at the given
// clocks, no exporter needed.
struct Bodies {
  HostSource source{addressOf("http://127.0.0.1:1/metrics"), vk::FetchOptions(), 1};
  void take(const std::string &body, double clock) {
    vk::HostReading r;
    r.metrics = vk::parseExposition(body);
    r.clock = clock;
    r.hostClock = true;
    source.takeReading(r);
  }
};

// As exporter 1.5.0 writes them over tests/fixtures/sys/fans (captured),
// with a fan switched off and one without a fanN name.
const char FANS[] =
    "node_hwmon_fan_max_rpm{chip=\"platform_dell_smm_hwmon\",sensor=\"fan1\"} 4900\n"
    "node_hwmon_fan_max_rpm{chip=\"platform_nct6775_656\",sensor=\"fan2\"} 0\n"
    "node_hwmon_fan_rpm{chip=\"platform_dell_smm_hwmon\",sensor=\"fan1\"} 2400\n"
    "node_hwmon_fan_rpm{chip=\"platform_dell_smm_hwmon\",sensor=\"fan2\"} 0\n"
    "node_hwmon_fan_rpm{chip=\"platform_nct6775_656\",sensor=\"fan10\"} 870\n"
    "node_hwmon_fan_rpm{chip=\"platform_nct6775_656\",sensor=\"fan2\"} 1210\n"
    "node_hwmon_fan_rpm{chip=\"platform_nct6775_656\",sensor=\"fanx\"} 5\n"
    "node_hwmon_fan_rpm{chip=\"platform_thinkpad_hwmon\",sensor=\"fan1\"} NaN\n"
    "node_hwmon_sensor_label{chip=\"platform_dell_smm_hwmon\",label=\"Processor Fan\","
    "sensor=\"fan1\"} 1\n";

} // namespace

TEST(HostSourceNewerMeters, FansChipByChipAndFanByNumber) {
  Bodies b;
  b.take(FANS, 100);
  EXPECT_EQ(b.source.lacks(Reading::Fans), "");
  const std::vector<FanReading> *fans = b.source.fans();
  ASSERT_TRUE(fans);
  struct {
    const char *label;
    bool readable;
    double rpm;
    bool haveMax;
    double max;
  } want[] = {
      {"Processor Fan", true, 2400, true, 4900}, // dell fan1
      {"", true, 0, false, 0},                   // dell fan2
      {"", true, 1210, false, 0},                // nct fan2: a max of 0 is none
      {"", true, 870, false, 0},                 // nct fan10 after fan2
      {"", false, 0, false, 0},                  // thinkpad fan1 reads as nothing
  };
  ASSERT_EQ(fans->size(), std::size(want));
  for (size_t i = 0; i < std::size(want); i++) {
    const FanReading &f = (*fans)[i];
    EXPECT_EQ(f.label, want[i].label) << i;
    EXPECT_EQ(f.readable, want[i].readable) << i;
    EXPECT_EQ(f.rpm, want[i].rpm) << i;
    EXPECT_EQ(f.haveMax, want[i].haveMax) << i;
    EXPECT_EQ(f.maxRpm, want[i].max) << i;
  }
}

// The clocks in kHz against the hardware's highest, else the governor's;
// a processor with no highest has no frequency.
TEST(HostSourceNewerMeters, ProcessorClocks) {
  Bodies b;
  b.take("node_cpu_scaling_frequency_hertz{cpu=\"0\"} 1.2e+09\n"
         "node_cpu_scaling_frequency_hertz{cpu=\"1\"} 2.4e+09\n"
         "node_cpu_scaling_frequency_hertz{cpu=\"10\"} 8e+08\n"
         "node_cpu_scaling_frequency_hertz{cpu=\"2\"} 1e+09\n"
         "node_cpu_scaling_frequency_hertz{cpu=\"x\"} 1e+09\n"
         "node_cpu_frequency_max_hertz{cpu=\"0\"} 3.6e+09\n"
         "node_cpu_scaling_frequency_max_hertz{cpu=\"0\"} 3e+09\n"
         "node_cpu_scaling_frequency_max_hertz{cpu=\"1\"} 3e+09\n"
         "node_cpu_scaling_frequency_max_hertz{cpu=\"10\"} 2e+09\n",
         100);
  const FrequencyReadings *f = b.source.frequencies();
  ASSERT_TRUE(f);
  struct {
    unsigned cpu;
    bool have;
    double current, max;
  } want[] = {{0, true, 1.2e6, 3.6e6}, {1, true, 2.4e6, 3e6}, {2, false, 1e6, 0},
              {10, true, 8e5, 2e6}};
  ASSERT_EQ(f->processors.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); i++) {
    EXPECT_EQ(f->processors[i].processor, want[i].cpu) << i;
    EXPECT_EQ(f->processors[i].haveFrequency, want[i].have) << i;
    EXPECT_DOUBLE_EQ(f->processors[i].currentKHz, want[i].current) << i;
    EXPECT_DOUBLE_EQ(f->processors[i].maxKHz, want[i].max) << i;
  }
}

// The cards in natural order; video memory only with both figures and a
// size above 0.
TEST(HostSourceNewerMeters, GraphicsCards) {
  Bodies b;
  b.take("node_drm_gpu_busy_percent{card=\"card10\"} 5\n"
         "node_drm_gpu_busy_percent{card=\"card2\"} 37\n"
         "node_drm_memory_vram_used_bytes{card=\"card2\"} 1.073741824e+09\n"
         "node_drm_memory_vram_size_bytes{card=\"card2\"} 8.589934592e+09\n"
         "node_drm_memory_vram_used_bytes{card=\"card10\"} 0\n"
         "node_drm_memory_vram_size_bytes{card=\"card10\"} 0\n",
         100);
  const std::vector<GpuReading> *cards = b.source.gpus();
  ASSERT_TRUE(cards);
  ASSERT_EQ(cards->size(), 2u);
  EXPECT_EQ((*cards)[0].card, "card2");
  EXPECT_TRUE((*cards)[0].haveBusy);
  EXPECT_EQ((*cards)[0].busyPercent, 37);
  EXPECT_TRUE((*cards)[0].haveVram);
  EXPECT_EQ((*cards)[0].vramUsed, 1073741824);
  EXPECT_EQ((*cards)[0].vramTotal, 8589934592);
  EXPECT_EQ((*cards)[1].card, "card10");
  EXPECT_FALSE((*cards)[1].haveVram);
}

// The batteries' draw, a charging one marked, a mains adapter left out;
// the packages' energy from their joules, the memory-mapped zone that
// counts a package again left out; their power over the host's clock, and
// a fetch whose counter went back skipped.
TEST(HostSourceNewerMeters, BatteriesDrawAndPackagesEnergy) {
  auto body = [](double joules0, double joules1) {
    char text[2048];
    std::snprintf(
        text, sizeof text,
        "node_power_supply_info{power_supply=\"AC\",type=\"Mains\"} 1\n"
        "node_power_supply_info{power_supply=\"BAT0\",status=\"Discharging\",type=\"Battery\"} 1\n"
        "node_power_supply_info{power_supply=\"BAT1\",status=\"Charging\",type=\"Battery\"} 1\n"
        "node_power_supply_power_watt{power_supply=\"AC\"} 60\n"
        "node_power_supply_power_watt{power_supply=\"BAT0\"} 12.5\n"
        "node_power_supply_power_watt{power_supply=\"BAT1\"} 9\n"
        "node_rapl_package_joules_total{index=\"0\",path=\"/sys/class/powercap/"
        "intel-rapl-mmio:0\"} 0.000111\n"
        "node_rapl_package_joules_total{index=\"0\",path=\"/sys/class/powercap/"
        "intel-rapl:0\"} %.6f\n"
        "node_rapl_package_joules_total{index=\"1\",path=\"/sys/class/powercap/"
        "intel-rapl:1\"} %.6f\n",
        joules0, joules1);
    return std::string(text);
  };
  Bodies b;
  b.take(body(1000, 500), 100);
  const PowerReadings *p = b.source.power();
  ASSERT_TRUE(p);
  ASSERT_EQ(p->batteries.size(), 2u);
  EXPECT_EQ(p->batteries[0].name, "BAT0");
  EXPECT_FALSE(p->batteries[0].charging);
  EXPECT_DOUBLE_EQ(p->batteries[0].watts, 12.5);
  EXPECT_TRUE(p->batteries[1].charging);
  ASSERT_EQ(p->packages.size(), 2u);
  EXPECT_EQ(p->packages[0].zone, "intel-rapl:0");
  EXPECT_EQ(p->packages[1].name, "package-1");
  EXPECT_TRUE(p->packages[1].readable);
  EXPECT_EQ(p->packages[0].energyUj, 1000000000u);

  CounterRates rates;
  packagePower(rates, b.source.now(), p->packages);
  b.take(body(1030, 510), 102);
  PackagePower w = packagePower(rates, b.source.now(), b.source.power()->packages);
  EXPECT_TRUE(w.known);
  EXPECT_NEAR(w.watts, 15 + 5, 1e-6);
  // The host restarted: nothing moves, and the next fetch carries on.
  b.take(body(2, 1), 103);
  EXPECT_EQ(b.source.power()->packages[0].energyUj, 1030000000u);
  b.take(body(22, 1), 105);
  w = packagePower(rates, b.source.now(), b.source.power()->packages);
  EXPECT_NEAR(w.watts, 10, 1e-6);
}

// A host without the newer metrics leaves their meters out with the
// metric named.
TEST(HostSourceNewerMeters, AHostWithoutThemLacksThem) {
  Bodies b;
  // A mains adapter's power is no battery's.
  b.take("node_load1 0.5\n"
         "node_power_supply_info{power_supply=\"AC\",type=\"Mains\"} 1\n"
         "node_power_supply_power_watt{power_supply=\"AC\"} 60\n",
         100);
  struct {
    Reading kind;
    const char *metric;
  } cases[] = {{Reading::Fans, "node_hwmon_fan_rpm"},
               {Reading::Frequency, "node_cpu_scaling_frequency_hertz"},
               {Reading::Graphics, "node_drm_gpu_busy_percent"},
               {Reading::Power, "node_rapl_package_joules_total"}};
  for (const auto &c : cases)
    EXPECT_EQ(b.source.lacks(c.kind), std::string("127.0.0.1 has no ") + c.metric);
  EXPECT_FALSE(b.source.fans());
  EXPECT_FALSE(b.source.frequencies());
  EXPECT_FALSE(b.source.gpus());
  EXPECT_FALSE(b.source.power());
}
