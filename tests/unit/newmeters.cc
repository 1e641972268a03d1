// The processor clock, graphics card, power and fan rows: what each makes
// of a reading, at the edges the kernel's files reach.

#include "support/fakesource.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include "app/vorkell.h"
#include "meters/fanmeter.h"
#include "meters/freqmeter.h"
#include "meters/gpumeter.h"
#include "meters/powermeter.h"

#include <memory>
#include <string>

namespace {

Vorkell *application() {
  static Vorkell *app = [] {
    vk::isolateEnvironment();
    // The rows under test are made by hand; the memory meter is the one
    // the application makes.
    return vk::newInProcessApp({"-load", "-cpu", "-swap", "-page", "-int", "-wireless"});
  }();
  return app;
}

template <class M> void expectFields(const M &m, float first, float second, float total) {
  EXPECT_FLOAT_EQ(m.field(0), first);
  EXPECT_FLOAT_EQ(m.field(1), second);
  EXPECT_FLOAT_EQ(m.total(), total);
}

ProcessorFrequency clock(unsigned n, double current, double max, bool have = true) {
  ProcessorFrequency f;
  f.processor = n;
  f.haveFrequency = have;
  f.currentKHz = current;
  f.maxKHz = max;
  return f;
}

TEST(FreqMeter, EachProcessorAgainstItsOwnHighestClock) {
  vk::FakeSource source;
  FreqMeter one(application(), source, 1);
  one.checkResources();
  EXPECT_STREQ(one.title(), "FRQ1");
  FrequencyReadings r;
  r.processors = {clock(0, 800000, 4800000), clock(1, 2400000, 3600000)};
  one.takeReading(r);
  expectFields(one, 2400000, 1200000, 3600000);
  EXPECT_FLOAT_EQ(one.usedvalue(), 2.4f);
  EXPECT_EQ(one.usedformat(), USED_FLOAT);

  // Boost above the reported highest: the bar full, the number the clock.
  r.processors[1].currentKHz = 4100000;
  one.takeReading(r);
  expectFields(one, 3600000, 0, 3600000);
  EXPECT_FLOAT_EQ(one.usedvalue(), 4.1f);

  // Its files stop reading, or it goes away: the last picture stays.
  r.processors[1].haveFrequency = false;
  one.takeReading(r);
  r.processors.pop_back();
  one.takeReading(r);
  expectFields(one, 3600000, 0, 3600000);
}

TEST(FreqMeter, TheSummedRowShowsTheMeanOfThoseWithAClock) {
  vk::FakeSource source;
  FreqMeter all(application(), source, FreqMeter::SUMMED);
  all.checkResources();
  EXPECT_STREQ(all.title(), "FRQ");
  FrequencyReadings r;
  r.processors = {clock(0, 1000000, 4000000), clock(1, 3000000, 2000000),
                  clock(2, 9000000, 9000000, false)};
  all.takeReading(r);
  expectFields(all, 2000000, 1000000, 3000000);
  EXPECT_FLOAT_EQ(all.usedvalue(), 2.0f);
}

TEST(GpuMeter, ALoadRowAndAMemoryRowPerCard) {
  vk::FakeSource source;
  GpuMeter load(application(), source, 0, GpuMeter::LOAD, "card1");
  GpuMeter vram(application(), source, 0, GpuMeter::VRAM, "card1");
  load.checkResources();
  vram.checkResources();
  EXPECT_STREQ(load.title(), "GPU1");
  EXPECT_STREQ(vram.title(), "VRAM1");
  EXPECT_EQ(load.usedformat(), USED_PERCENT);
  EXPECT_EQ(vram.usedformat(), USED_AUTOSCALE);

  GpuReading r;
  r.haveBusy = true;
  r.busyPercent = 40;
  r.haveVram = true;
  r.vramUsed = 4e9;
  r.vramTotal = 8e9;
  load.takeReading(r);
  vram.takeReading(r);
  expectFields(load, 40, 60, 100);
  expectFields(vram, 4e9, 4e9, 8e9);

  // Asleep: idle, the memory row as it was.
  GpuReading asleep;
  asleep.awake = false;
  load.takeReading(asleep);
  vram.takeReading(asleep);
  expectFields(load, 0, 100, 100);
  expectFields(vram, 4e9, 4e9, 8e9);

  // A driver's share beyond 100 and memory beyond the total stay on the bar.
  r.busyPercent = 250;
  r.vramUsed = 9e9;
  load.takeReading(r);
  vram.takeReading(r);
  expectFields(load, 100, 0, 100);
  expectFields(vram, 8e9, 0, 8e9);
}

BatteryDraw battery(double watts, bool charging) {
  BatteryDraw b;
  b.havePower = true;
  b.watts = watts;
  b.charging = charging;
  return b;
}

RaplZone zone(const char *name, uint64_t energy) {
  RaplZone z;
  z.zone = name;
  z.readable = true;
  z.energyUj = energy;
  z.maxEnergyRangeUj = 262143328850u;
  return z;
}

TEST(PowerMeter, BatteriesAndPackagesAgainstAStretchingScale) {
  vk::FakeSource source;
  PowerMeter m(application(), source, 50, {"intel-rapl:0"});
  m.checkResources();
  PowerReadings r;
  // A charging battery's power flows into it and is not drawn.
  r.batteries = {battery(12.5, false), battery(30, true)};
  // intel-rapl:1 was not readable at start and is not counted.
  r.packages = {zone("intel-rapl:0", 262138328850u), zone("intel-rapl:1", 0)};
  m.takeReading(r, 100);
  EXPECT_FLOAT_EQ(m.field(0), 12.5f);
  EXPECT_FLOAT_EQ(m.field(1), 0); // no rate yet
  EXPECT_FLOAT_EQ(m.field(2), 37.5f);
  EXPECT_FLOAT_EQ(m.usedvalue(), 12.5f);

  // 5 J to the end of the range and 7 J past it in half a second: 24 W.
  r.packages = {zone("intel-rapl:0", 7000000), zone("intel-rapl:1", 1000000000)};
  m.takeReading(r, 100.5);
  EXPECT_FLOAT_EQ(m.field(1), 24);
  EXPECT_FLOAT_EQ(m.field(2), 13.5f);

  // Above the scale the bar stretches to the sum.
  r.packages = {zone("intel-rapl:0", 47000000)};
  m.takeReading(r, 101);
  EXPECT_FLOAT_EQ(m.field(1), 80);
  EXPECT_FLOAT_EQ(m.field(2), 0);
  EXPECT_FLOAT_EQ(m.total(), 92.5f);
}

TEST(FanMeter, AgainstItsMaximumOrTheScale) {
  vk::FakeSource source;
  FanMeter m(application(), source, 0, "FAN1", 5000);
  m.checkResources();
  FanReading r;
  r.readable = true;
  r.rpm = 2400;
  m.takeReading(r);
  expectFields(m, 2400, 2600, 5000);
  r.haveMax = true;
  r.maxRpm = 3300;
  m.takeReading(r);
  expectFields(m, 2400, 900, 3300);
  // Faster than its maximum: the bar stretches.
  r.rpm = 4000;
  m.takeReading(r);
  expectFields(m, 4000, 0, 4000);
  // Switched off, it reads nothing: the last picture stays.
  FanReading off;
  m.takeReading(off);
  expectFields(m, 4000, 0, 4000);
}

TEST(FanMeter, TitledByItsLabelFittedElseByItsPlace) {
  FanReading r;
  EXPECT_EQ(FanMeter::titleFor(r, 3), "FAN3");
  r.label = "CPU";
  EXPECT_EQ(FanMeter::titleFor(r, 3), "CPU");
  r.label = "Processor Fan";
  EXPECT_LE(FanMeter::titleFor(r, 1).size(), 6u);
  EXPECT_EQ(FanMeter::titleFor(r, 1).compare(0, 4, "Proc"), 0);
}

} // namespace
