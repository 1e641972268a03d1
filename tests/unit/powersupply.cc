// The battery meter on the power supply class: which entries are the
// machine's batteries, how their charge adds up, and the charging colour.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "meters/btrymeter.h"
#include "source/kernel/powersupply.h"
#include "source/kernel/procsource.h"
#include "support/fakesource.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string sysTree(const std::string &name) {
  return std::string(VORKELL_FIXTURES) + "/sys/" + name;
}

std::string tree(const std::string &name) { return sysTree(name) + "/class/power_supply"; }

struct TreeCase {
  const char *tree;
  int batteries;
  bool known;
  float percent;
  bool charging;
};

class Supplies : public testing::TestWithParam<TreeCase> {};

TEST_P(Supplies, SumTheMachinesBatteries) {
  const TreeCase &c = GetParam();
  BatteryState s = readBatteries(tree(c.tree));
  EXPECT_EQ(s.batteries, c.batteries);
  EXPECT_EQ(s.known, c.known);
  EXPECT_NEAR(s.percent, c.percent, 0.01);
  EXPECT_EQ(s.charging, c.charging);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, Supplies,
    testing::Values(
        // 11.81 + 20 of 27.37 + 40 Wh, not the mean of 43 and 50 percent.
        TreeCase{"battery-two", 2, true, 47.217f, false},
        TreeCase{"battery-charging", 1, true, 75, true},
        // The absent battery and the mouse's own do not count.
        TreeCase{"battery-capacity", 1, true, 64, false},
        TreeCase{"battery-none", 0, false, 0, false},
        TreeCase{"no-such-tree", 0, false, 0, false}),
    [](const testing::TestParamInfo<TreeCase> &i) {
      std::string n = i.param.tree;
      for (char &ch : n)
        if (ch == '-')
          ch = '_';
      return n;
    });

PowerSupply battery() {
  PowerSupply s;
  s.battery = true;
  return s;
}

PowerSupply withText(PowerSupply s, const std::string &attribute, const std::string &text) {
  takeSupplyAttribute(s, attribute, text);
  return s;
}

TEST(CombineBatteries, NeverMixesEnergyWithCharge) {
  PowerSupply energy = withText(withText(battery(), "energy_now", "10\n"), "energy_full", "40\n");
  PowerSupply charge = withText(withText(battery(), "charge_now", "900\n"), "charge_full", "1000\n");
  PowerSupply capacity = withText(battery(), "capacity", "50\n");
  struct {
    const char *what;
    std::vector<PowerSupply> supplies;
    bool known;
    float percent;
  } cases[] = {
      {"energy", {energy, energy}, true, 25},
      {"charge", {charge}, true, 90},
      // Mixed units: the mean of each battery's own percentage.
      {"mixed", {energy, charge}, true, 57.5},
      {"mixed with capacity", {energy, capacity}, true, 37.5},
      {"nothing to go by", {battery()}, false, 0},
      // Full of nothing: no division by zero.
      {"zero full", {withText(withText(battery(), "energy_now", "5"), "energy_full", "0")},
       false, 0},
  };
  for (auto &c : cases) {
    BatteryState s = combineBatteries(c.supplies);
    EXPECT_EQ(s.known, c.known) << c.what;
    EXPECT_FLOAT_EQ(s.percent, c.percent) << c.what;
  }
}

TEST(CombineBatteries, ClampsToZeroToHundred) {
  // A charge now above full (a worn battery) and a capacity of 150.
  PowerSupply over = withText(withText(battery(), "energy_now", "50"), "energy_full", "40");
  EXPECT_FLOAT_EQ(combineBatteries({over}).percent, 100);
  EXPECT_FLOAT_EQ(combineBatteries({withText(battery(), "capacity", "150")}).percent, 100);
  EXPECT_FLOAT_EQ(combineBatteries({withText(battery(), "capacity", "-3")}).percent, 0);
}

// The largest count sysfs can write is a reading like any other: the bar
// is drawn full or empty, never left blank.
TEST(CombineBatteries, TheLargestCountsStillGiveACharge) {
  const std::string max = "9223372036854775807\n";
  const struct {
    const char *what;
    PowerSupply supply;
    float percent;
  } cases[] = {
      {"capacity", withText(battery(), "capacity", max), 100},
      {"energy now", withText(withText(battery(), "energy_now", max), "energy_full", "40"), 100},
      {"energy full", withText(withText(battery(), "energy_now", "40"), "energy_full", max), 0},
      {"both", withText(withText(battery(), "charge_now", max), "charge_full", max), 100},
  };
  for (const auto &c : cases) {
    BatteryState s = combineBatteries({c.supply, c.supply});
    EXPECT_TRUE(s.known) << c.what;
    EXPECT_NEAR(s.percent, c.percent, 1e-3) << c.what;
  }
}

TEST(SupplyAttributes, ReadAsTheClassWritesThem) {
  EXPECT_TRUE(withText(PowerSupply(), "type", "Battery\n").battery);
  EXPECT_FALSE(withText(PowerSupply(), "type", "Mains\n").battery);
  EXPECT_FALSE(withText(PowerSupply(), "type", "battery\n").battery);
  EXPECT_FALSE(withText(PowerSupply(), "present", "0\n").present);
  EXPECT_TRUE(withText(PowerSupply(), "present", "1\n").present);
  EXPECT_TRUE(withText(PowerSupply(), "present", "junk\n").present);
  EXPECT_TRUE(withText(PowerSupply(), "scope", "Device\n").deviceScope);
  EXPECT_TRUE(withText(PowerSupply(), "status", "Charging\n").charging);
  EXPECT_FALSE(withText(PowerSupply(), "status", "Not charging\n").charging);
  for (const char *bad : {"", "12abc", "1e5", "99999999999999999999999", " - "})
    EXPECT_FALSE(withText(PowerSupply(), "capacity", bad).haveCapacity) << bad;
  EXPECT_FLOAT_EQ(withText(PowerSupply(), "capacity", " 87 \n").capacity, 87);
}

// ---- the meter --------------------------------------------------------------

class SupplyMeter : public vk::AppSuite {
protected:
  static void SetUpTestSuite() {
    start({"-load", "-cpu", "-mem", "-page", "-int", "-wireless"});
  }
  void SetUp() override { app_->done(0); }
  void TearDown() override { app_->done(0); }
};

class ColourView : public BtryMeter {
public:
  using BtryMeter::BtryMeter;
  unsigned long color(int i) const { return colors_[i]; }
};

TEST_F(SupplyMeter, ChargingShowsInTheChargeColour) {
  vk::FakeSource source;
  ColourView m(app_, source);
  vk::placeMeter(m);
  EXPECT_EQ(m.chargePixel(), app_->allocColor("green"));
  BatteryState s;
  s.batteries = 1;
  s.known = true;
  s.percent = 40;
  s.charging = true;
  m.takeBatteries(s);
  EXPECT_FLOAT_EQ(m.field(0), 40);
  EXPECT_FLOAT_EQ(m.field(1), 60);
  EXPECT_FLOAT_EQ(m.usedvalue(), 40);
  EXPECT_EQ(m.color(0), app_->allocColor("green"));
  // Unplugged, and the charge unknown for a moment: the last one stays.
  s.charging = false;
  s.known = false;
  m.takeBatteries(s);
  EXPECT_FLOAT_EQ(m.field(0), 40);
  EXPECT_EQ(m.color(0), app_->allocColor("blue"));
}

// Without /proc/apm (as here, where the test cannot put one) the source
// reads the class; with no battery there, it names the APM report as
// missing (the message at start), and a meter made all the same waits.
TEST_F(SupplyMeter, NoBatteryIsMissingAsWithoutApm) {
  if (access("/proc/apm", F_OK) == 0)
    GTEST_SKIP() << "this machine has /proc/apm";
  ProcSource::Paths paths;
  paths.sys = sysTree("battery-none");
  ProcSource noneSource(paths);
  EXPECT_EQ(noneSource.absent(Reading::Battery), "/proc/apm");
  BtryMeter none(app_, noneSource);
  vk::placeMeter(none);
  testing::internal::CaptureStderr();
  none.checkevent();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vorkell: /proc/apm: gone; the battery meter waits for it\n");
  EXPECT_FALSE(app_->done());
  EXPECT_FALSE(none.tookReading());

  // An entry whose type cannot be read (here a loop of links, and a type
  // that is no file) may be the battery: its file is named, with the
  // reason where there is one.
  paths.sys = vk::makeTempDir("supply-broken");
  std::string broken = paths.sys + "/class/power_supply";
  std::filesystem::create_directories(broken + "/BAT0");
  std::filesystem::create_symlink("type", broken + "/BAT0/type");
  std::filesystem::create_directories(broken + "/BAT1/type");
  ProcSource brokenSource(paths);
  EXPECT_EQ(brokenSource.absent(Reading::Battery), broken + "/BAT0/type");
  EXPECT_EQ(brokenSource.reason(broken + "/BAT0/type"), "Too many levels of symbolic links");
  std::filesystem::remove_all(broken + "/BAT0");
  ProcSource dirSource(paths);
  EXPECT_EQ(dirSource.absent(Reading::Battery), broken + "/BAT1/type");
  EXPECT_EQ(dirSource.reason(broken + "/BAT1/type"), "");

  paths.sys = sysTree("battery-two");
  ProcSource twoSource(paths);
  EXPECT_EQ(twoSource.absent(Reading::Battery), "");
  BtryMeter two(app_, twoSource);
  vk::placeMeter(two);
  two.checkevent();
  EXPECT_TRUE(two.tookReading());
  EXPECT_NEAR(two.field(0), 47.217, 0.01);
}

} // namespace
