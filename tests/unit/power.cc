// Power drawn: from the batteries the battery meter counts, and from the
// processor packages' RAPL energy counters, which wrap at their range and
// may be readable by root only.

#include <gtest/gtest.h>

#include "source/kernel/batterydraw.h"
#include "source/counterrates.h"
#include "source/kernel/rapl.h"
#include "support/harness.h"
#include "support/recordingtree.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(BatteryPower, FromPowerNowElseCurrentTimesVoltage) {
  struct Case {
    const char *what;
    BatteryPowerValues v;
    bool have;
    double microwatts;
  } cases[] = {
      {"power_now", {true, false, false, 12500000, 0, 0}, true, 12500000},
      {"power_now beside the other two", {true, true, true, 12500000, 99, 99}, true, 12500000},
      {"a signed power_now", {true, false, false, -8000000, 0, 0}, true, 8000000},
      {"current and voltage", {false, true, true, 0, 1500000, 11800000}, true, 17700000},
      {"a signed current", {false, true, true, 0, -1500000, 11800000}, true, 17700000},
      {"no current flowing", {false, true, true, 0, 0, 12600000}, true, 0},
      {"voltage alone", {false, false, true, 0, 0, 12600000}, false, 0},
      {"current alone", {false, true, false, 0, 1500000, 0}, false, 0},
      {"nothing", {}, false, 0},
  };
  for (const Case &c : cases) {
    double microwatts = -1;
    EXPECT_EQ(batteryMicrowatts(c.v, microwatts), c.have) << c.what;
    if (c.have) {
      EXPECT_DOUBLE_EQ(microwatts, c.microwatts) << c.what;
    }
  }
}

TEST(BatteryPower, TheBatteriesTheBatteryMeterCounts) {
  vk::RecordingTree tree(vk::sysFixture("power"));
  std::vector<BatteryDraw> b = readBatteryDraw(tree);
  // AC is no battery, BAT2's bay is empty, the mouse's battery is its own.
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].name, "BAT0");
  EXPECT_TRUE(b[0].havePower);
  EXPECT_DOUBLE_EQ(b[0].watts, 12.5);
  EXPECT_EQ(b[1].name, "BAT1");
  EXPECT_TRUE(b[1].havePower);
  EXPECT_DOUBLE_EQ(b[1].watts, 17.7);
  EXPECT_FALSE(b[1].charging);
  double watts = 0;
  ASSERT_TRUE(totalWatts(b, watts));
  EXPECT_DOUBLE_EQ(watts, 30.2);
  // power_now given: current and voltage are not read.
  EXPECT_FALSE(tree.wasRead("/class/power_supply/BAT0/current_now"));
}

TEST(BatteryPower, ChargingAndUnknown) {
  vk::RecordingTree charging(vk::sysFixture("power-charging"));
  std::vector<BatteryDraw> b = readBatteryDraw(charging);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_TRUE(b[0].charging);
  EXPECT_DOUBLE_EQ(b[0].watts, 25.2);

  vk::RecordingTree unknown(vk::sysFixture("power-unknown"));
  b = readBatteryDraw(unknown);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_FALSE(b[0].havePower);
  double watts = 42;
  EXPECT_FALSE(totalWatts(b, watts));
  EXPECT_EQ(watts, 42);

  vk::RecordingTree none(vk::makeTempDir("power-none"));
  EXPECT_TRUE(readBatteryDraw(none).empty());
}

TEST(Rapl, ThePackageZonesOnly) {
  vk::RecordingTree tree(vk::sysFixture("rapl"));
  // Not the control type, the core subzone, the platform zone nor the
  // second interface to the first package.
  EXPECT_EQ(listRaplPackages(tree), (std::vector<std::string>{"intel-rapl:0", "intel-rapl:1"}));
  RaplZone z = readRaplZone(tree, "intel-rapl:1");
  EXPECT_EQ(z.name, "package-1");
  EXPECT_TRUE(z.readable);
  EXPECT_EQ(z.energyUj, 83004277151u);
  EXPECT_EQ(z.maxEnergyRangeUj, 262143328850u);
}

// The fixture copied, so that a test may change it.
std::string copyOfFixture(const std::string &name) {
  std::string root = vk::makeTempDir("rapl-copy");
  chmod(root.c_str(), 0755);
  fs::copy(vk::sysFixture(name), root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  return root;
}

TEST(Rapl, ACounterThatWrapsGivesItsTruePower) {
  std::string root = copyOfFixture("rapl");
  CounterRates rates;
  auto sample = [&](double time) {
    vk::RecordingTree tree(root);
    RaplZone z = readRaplZone(tree, "intel-rapl:0");
    rates.begin(time);
    CounterRate r = rates.take(z.zone, z.energyUj, z.maxEnergyRangeUj);
    rates.end();
    return r;
  };
  EXPECT_FALSE(sample(10).known);
  // 5 J to the end of the range, 7 J after it, in half a second.
  vk::writeFile(root + "/class/powercap/intel-rapl:0/energy_uj", "7000000\n");
  CounterRate r = sample(10.5);
  ASSERT_TRUE(r.known);
  EXPECT_DOUBLE_EQ(r.perSecond / 1e6, 24.0);
}

TEST(Rapl, PackagesSummedFromTheirSecondSample) {
  std::string root = copyOfFixture("rapl");
  CounterRates rates;
  auto zones = [&] {
    vk::RecordingTree tree(root);
    std::vector<RaplZone> z;
    for (const std::string &name : listRaplPackages(tree))
      z.push_back(readRaplZone(tree, name));
    return z;
  };
  std::vector<RaplZone> first = zones();
  first[1].readable = false; // as for a user who may not read it
  EXPECT_FALSE(packagePower(rates, 1, first).known);
  vk::writeFile(root + "/class/powercap/intel-rapl:0/energy_uj", "7000000\n");
  vk::writeFile(root + "/class/powercap/intel-rapl:1/energy_uj", "83010277151\n");
  std::vector<RaplZone> second = zones();
  PackagePower p = packagePower(rates, 2, second);
  ASSERT_TRUE(p.known);
  // package-0 wrapped: 12 J; package-1 is new this sample and adds nothing.
  EXPECT_DOUBLE_EQ(p.watts, 12);
  p = packagePower(rates, 3, second);
  ASSERT_TRUE(p.known);
  EXPECT_DOUBLE_EQ(p.watts, 0);
}

// What a user who is not root finds of the zones, with the second zone's
// counter readable by root only, as kernels since 5.10 make it.
int unreadableZoneSeen(const std::string &root) {
  vk::RecordingTree tree(root);
  std::vector<std::string> zones = listRaplPackages(tree);
  if (zones.size() != 2)
    return 10;
  if (!readRaplZone(tree, "intel-rapl:0").readable)
    return 11;
  RaplZone z = readRaplZone(tree, "intel-rapl:1");
  return z.readable ? 12 : 0;
}

TEST(Rapl, AZoneReadableByRootOnlyIsNotReadable) {
  std::string root = copyOfFixture("rapl");
  ASSERT_EQ(chmod((root + "/class/powercap/intel-rapl:1/energy_uj").c_str(), 0), 0);
  int status;
  if (geteuid() != 0) {
    status = unreadableZoneSeen(root);
  } else {
    // Root reads any file: the check runs as nobody.
    vk::RunResult r = vk::runInChild([&] {
      if (setgid(65534) != 0 || setuid(65534) != 0)
        return 20;
      if (access((root + "/class/powercap/intel-rapl:0/name").c_str(), R_OK) != 0)
        return 21;
      return unreadableZoneSeen(root);
    });
    status = r.status;
    if (status == 21)
      GTEST_SKIP() << "the user nobody cannot reach the test's directory " << root;
  }
  EXPECT_EQ(status, 0) << "10: zones not found, 11: the readable zone unread, 12: the "
                          "root-only zone read, 20: could not become nobody";
}

} // namespace
