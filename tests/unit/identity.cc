// What every meter is called, what its row shows before any sample and how
// often it samples with the built-in resources: one row per meter.

#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "meters/btrymeter.h"
#include "meters/cpumeter.h"
#include "meters/diskmeter.h"
#include "meters/intmeter.h"
#include "meters/lmstemp.h"
#include "meters/loadmeter.h"
#include "meters/memmeter.h"
#include "meters/netmeter.h"
#include "meters/pagemeter.h"
#include "meters/pressuremeter.h"
#include "meters/raidmeter.h"
#include "meters/swapmeter.h"
#include "meters/wirelessmeter.h"
#include "source/kernel/interrupts.h"
#include "source/kernel/meminfo.h"
#include "source/kernel/procsource.h"
#include "source/kernel/procstat.h"
#include "source/kernel/version.h"
#include "support/fakesource.h"
#include "support/pathsource.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include <functional>
#include <memory>
#include <string>

namespace {

// Gives the path only, not the contents. The proc-style fixtures go on through vk::readFile and a
// parser, while the pressure, raid and sensor paths are handed to sources that do their own
// reading.
std::string fixture(const std::string &name) {
  return std::string(VORKELL_FIXTURES) + "/" + name;
}

// The application is started once for the suite, before the first test, and the meters are built
// on it through app_.
class Identity : public vk::AppSuite {
protected:
  static void SetUpTestSuite() {
    start({"-load", "-cpu", "-mem", "-page", "-int", "-wireless"});
  }
};

TEST_F(Identity, EveryMeterHasItsNameTitleLegendAndPriority) {
  vk::FakeSource fake;
  // The CPU row asks for cpu10, so the fixture must list a processor with that number; a two-digit
  // one also shows that the title keeps both digits, CPU10.
  fake.given.processors = parseProcessorLines(vk::readFile(fixture("cpu/twelvecpu.stat")));
  fake.given.memory = parseMeminfo(vk::readFile(fixture("mem/meminfo")));
  // Default readings are enough here, as no row checks a measured value.
  fake.given.paging = PagingReadings();
  fake.given.swap = SwapReadings();
  fake.given.version = parseVersion(vk::readFile(fixture("int/version-2.4")));
  // The highest numbered line in this fixture is 15, which gives the legend INTs (0-15). The false
  // says the text has a header line, and one column is enough for processor 0.
  fake.given.interrupts =
      parseInterrupts(vk::readFile(fixture("int/interrupts-up16")), false, 1);
  // Only the pressure path is replaced. The source is a local that its row captures by reference,
  // so it has to be declared ahead of the table and outlive the meters.
  ProcSource::Paths paths;
  paths.pressure = fixture("pressure/full");
  ProcSource pressure(paths);
  const std::string raid = fixture("raid/resync"), sensors = fixture("sensors/two");

  struct Row {
    const char *name, *title, *legend;
    int priority;
    // Building is put off until the loop calls this, so one meter exists at a time. It returns a
    // bare pointer that the caller must own.
    std::function<Meter *()> make;
  } rows[] = {
      {"LoadMeter", "LOAD", "PROCS/MIN", 20, [&] { return new LoadMeter(app_, fake); }},
      {"CPUMeter", "CPU10", "USR/NICE/SYS/FREE", 1,
       [&] { return new CPUMeter(app_, fake, "cpu10"); }},
      {"MemMeter", "MEM", "USED+SHAR/BUFF/CACHE/FREE", 10,
       [&] { return new MemMeter(app_, fake); }},
      {"SwapMeter", "SWAP", "USED/FREE", 10, [&] { return new SwapMeter(app_, fake); }},
      {"PageMeter", "PAGE", "IN/OUT/IDLE", 5, [&] { return new PageMeter(app_, fake, 120); }},
      {"NetMeter", "NET", "IN/OUT/IDLE", 2, [&] { return new NetMeter(app_, fake, 1000000); }},
      {"DiskMeter", "DISK", "READ/WRITE/IDLE", 10,
       [&] { return new DiskMeter(app_, fake, 10000000); }},
      // The bit meters keep the base class's name, which their warnings show.
      {"Meter", "INTS", "INTs (0-15)", 1, [&] { return new IntMeter(app_, fake, 0); }},
      {"BtryMeter", "BTRY", "AVAIL/USED", 50, [&] { return new BtryMeter(app_, fake); }},
      {"WirelessMeter", "WL2", "/Link-Quality", 1,
       [&] { return new WirelessMeter(app_, fake, 2, "WL2"); }},
      {"Meter", "RAID", "MD0", 20, [&] { return new RAIDMeter(app_, vk::raidSourceOn(raid), 0); }},
      {"LmsTemp", "TMP", "ACT/HIGH/100", 20,
       [&] {
         // The class directory does not exist, so the sensor can only come from the fixture's old
         // tree and never from the machine running the test.
         return new LmsTemp(app_, vk::sensorSourceOn(sensors, "/nonexistent/class"), "temp",
                            "TMP", "ACT/HIGH/100");
       }},
      {"PressureMeter", "PRESS", "CPU/MEM/IO/IDLE", 10,
       [&] { return new PressureMeter(app_, pressure); }},
  };
  for (const Row &r : rows) {
    std::unique_ptr<Meter> m(r.make());
    vk::placeMeter(*m);
    // A failure here prints the title, because two rows share the name Meter and the name alone
    // would not tell them apart.
    EXPECT_STREQ(m->name(), r.name) << r.title;
    EXPECT_STREQ(m->title(), r.title) << r.name;
    EXPECT_STREQ(m->legend(), r.legend) << r.name;
    EXPECT_EQ(m->priority(), r.priority) << r.name;
  }
  // A meter that cannot find its input marks the application done, as LmsTemp does for an unknown
  // sensor. This one check after the loop covers all rows but does not say which one failed.
  EXPECT_FALSE(app_->done());
}

} // namespace
