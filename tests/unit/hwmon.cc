// Temperatures from the hwmon and thermal classes: which file a sensor name
// takes, its limits and label, and the meter reading them when the old
// sensor tree is not there.

#include "support/harness.h"
#include "support/inprocess.h"

#include "app/vorkell.h"
#include "source/kernel/hwmon.h"
#include "source/kernel/snapshot.h"
#include "meters/lmstemp.h"
#include "support/pathsource.h"

#include <memory>
#include <string>

namespace {

std::string sysClass(const std::string &tree) {
  return std::string(VORKELL_FIXTURES) + "/sys/" + tree + "/class";
}

struct FindCase {
  const char *what, *tree, *name;
  const char *input, *max, *crit, *label; // relative to the class directory
};

class FindSensor : public testing::TestWithParam<FindCase> {};

TEST_P(FindSensor, TakesTheFileTheNameStandsFor) {
  const FindCase &c = GetParam();
  std::string root = sysClass(c.tree);
  SysfsSensor s;
  Snapshot snapshot;
  bool found = findSysfsSensor(root, c.name, s, snapshot);
  ASSERT_EQ(found, *c.input != 0);
  if (!found)
    return;
  auto rel = [&](const std::string &path) {
    return path.empty() ? path : path.substr(root.size() + 1);
  };
  EXPECT_EQ(rel(s.input), c.input);
  EXPECT_EQ(rel(s.max), c.max);
  EXPECT_EQ(rel(s.crit), c.crit);
  EXPECT_EQ(s.label, c.label);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, FindSensor,
    testing::Values(
        FindCase{"first", "temps", "temp", "hwmon/hwmon0/temp1_input", "",
                 "hwmon/hwmon0/temp1_crit", ""},
        FindCase{"numbered", "temps", "temp2", "hwmon/hwmon1/temp2_input",
                 "hwmon/hwmon1/temp2_max", "", "Core 0"},
        FindCase{"chip", "temps", "coretemp/temp1", "hwmon/hwmon1/temp1_input",
                 "hwmon/hwmon1/temp1_max", "hwmon/hwmon1/temp1_crit", "Package id 0"},
        FindCase{"nvme", "temps", "nvme/temp1", "hwmon/hwmon2/temp1_input",
                 "hwmon/hwmon2/temp1_max", "hwmon/hwmon2/temp1_crit", "Composite"},
        // hwmon10 comes after hwmon3, not between 1 and 2.
        FindCase{"order", "temps", "drivetemp/temp1", "hwmon/hwmon10/temp1_input", "",
                 "", ""},
        // An older driver's files below its device directory.
        FindCase{"device", "temps", "lm75/temp1", "hwmon/hwmon3/device/temp1_input",
                 "hwmon/hwmon3/device/temp1_max", "", ""},
        FindCase{"zone", "temps", "zone/x86_pkg_temp", "thermal/thermal_zone1/temp",
                 "thermal/thermal_zone1/trip_point_0_temp",
                 "thermal/thermal_zone1/trip_point_1_temp", ""},
        FindCase{"zonecrit", "temps", "zone/acpitz", "thermal/thermal_zone0/temp", "",
                 "thermal/thermal_zone0/trip_point_0_temp", ""},
        // With no hwmon class, a plain name falls to the first zone.
        FindCase{"zoneonly", "zones", "temp", "thermal/thermal_zone0/temp", "",
                 "thermal/thermal_zone0/trip_point_0_temp", ""},
        FindCase{"nochip", "temps", "k10temp/temp1", "", "", "", ""},
        FindCase{"nozone", "temps", "zone/iwlwifi", "", "", "", ""},
        FindCase{"nosensor", "temps", "remote_temp", "", "", "", ""},
        FindCase{"empty", "temps", "coretemp/", "", "", "", ""},
        FindCase{"notree", "no-such-tree", "temp", "", "", "", ""}),
    [](const testing::TestParamInfo<FindCase> &i) { return std::string(i.param.what); });

TEST(MatchInput, NameIsAPrefixOfAnInputFile) {
  std::vector<std::string> names = {"name", "temp1_crit", "temp1_input", "temp2_input",
                                    "temp20_input", "in0_input"};
  EXPECT_EQ(matchInput(names, "temp"), "temp1_input");
  EXPECT_EQ(matchInput(names, "temp2"), "temp2_input");
  EXPECT_EQ(matchInput(names, "temp3"), "");
  EXPECT_EQ(matchInput(names, "temp1_input"), "");
  EXPECT_EQ(matchInput(names, "in"), "in0_input");
}

TEST(ReadMillidegrees, TakesOneSignedInteger) {
  struct {
    const char *text;
    bool read;
    float degrees;
  } cases[] = {{"37000\n", true, 37},   {"-5500\n", true, -5.5}, {"42", true, 0.042f},
               {"", false, 99},         {"37.5\n", false, 99},   {"abc\n", false, 99},
               {"1e5\n", false, 99},    {"99999999999999999999\n", false, 99},
               // Beyond a thousand degrees either way no sensor reads.
               {"1000000\n", true, 1000}, {"-1000000\n", true, -1000},
               {"1000001\n", false, 99}, {"9223372036854775807\n", false, 99},
               {"-9223372036854775808\n", false, 99}, {"nan\n", false, 99}};
  for (auto &c : cases) {
    float d = 99;
    EXPECT_EQ(readMillidegrees(c.text, d), c.read) << c.text;
    EXPECT_FLOAT_EQ(d, c.degrees) << c.text;
  }
}

// The old tree's three numbers: a value that is no number, or beyond a
// sensor's range, ends the reading there.
TEST(ParseSensorTree, ReadsTheLimitAndTheTemperatureWithinASensorsRange) {
  struct {
    const char *text;
    bool haveMax, readable;
    float max, degrees;
  } cases[] = {{"60 55 42.5\n", true, true, 60, 42.5f},
               {"60.0 55.0 -45\n", true, true, 60, -45},
               {"60 55\n", true, false, 60, 0},
               {"sixty 55 41\n", false, false, 0, 0},
               {"60 55 1e30\n", true, false, 60, 0},
               {"1e30 55 40\n", false, false, 0, 0},
               {"60 55 nan\n", true, false, 60, 0},
               {"60 55 1234567890123456789012345678901234567890\n", true, false, 60, 0},
               {"", false, false, 0, 0}};
  for (auto &c : cases) {
    TemperatureReading r = parseSensorTree(c.text);
    EXPECT_TRUE(r.sensorTree) << c.text;
    EXPECT_EQ(r.haveMax, c.haveMax) << c.text;
    EXPECT_EQ(r.readable, c.readable) << c.text;
    EXPECT_FLOAT_EQ(r.max, c.max) << c.text;
    if (c.readable) {
      EXPECT_FLOAT_EQ(r.degrees, c.degrees) << c.text;
    }
  }
}

// ---- the meter --------------------------------------------------------------

Vorkell *application() {
  static Vorkell *app = [] {
    vk::isolateEnvironment();
    return vk::newInProcessApp({"-load", "-cpu", "-swap", "-page", "-int", "-wireless"});
  }();
  return app;
}

class TempView : public LmsTemp {
public:
  using LmsTemp::LmsTemp;
  unsigned long color(int i) const { return colors_[i]; }
};

class SysfsTemp : public testing::Test {
protected:
  void SetUp() override {
    app_ = application();
    app_->done(0);
  }
  void TearDown() override { app_->done(0); }

  std::unique_ptr<TempView> make(const char *name, const char *label = nullptr,
                                 const std::string &tree = "temps") {
    std::string none = vk::makeTempDir("nosensors");
    std::unique_ptr<TempView> m(new TempView(app_, vk::sensorSourceOn(none, sysClass(tree)),
                                             name, label, "ACT/HIGH/100"));
    vk::placeMeter(*m);
    return m;
  }
  unsigned long pixel(const char *name) { return app_->allocColor(name); }

  Vorkell *app_ = nullptr;
};

struct SampleCase {
  const char *name;
  float act, high, rest;
  const char *actColor;
};

class SysfsReading : public SysfsTemp, public testing::WithParamInterface<SampleCase> {};

TEST_P(SysfsReading, SplitsTheScaleByCurrentAndLimit) {
  const SampleCase &c = GetParam();
  auto m = make(c.name);
  ASSERT_TRUE(m->inSysfs());
  m->checkevent();
  EXPECT_FALSE(app_->done());
  EXPECT_FLOAT_EQ(m->field(0), c.act);
  EXPECT_FLOAT_EQ(m->field(1), c.high);
  EXPECT_FLOAT_EQ(m->field(2), c.rest);
  EXPECT_FLOAT_EQ(m->total(), 100);
  EXPECT_EQ(m->color(0), pixel(c.actColor));
}

INSTANTIATE_TEST_SUITE_P(
    Sensors, SysfsReading,
    testing::Values(
        // max 80 before crit 100.
        SampleCase{"coretemp/temp1", 52, 28, 20, "blue"},
        // Only crit, at the scale top: still the normal colour.
        SampleCase{"acpitz/temp1", 37, 63, 0, "blue"},
        // No limit at all: the scale top stands for it.
        SampleCase{"drivetemp/temp1", 33, 67, 0, "blue"},
        // Over its critical limit.
        SampleCase{"coretemp/temp3", 95.5f, 0, 4.5f, "red"},
        // Below zero, without limits: drawn as none, never over the title.
        SampleCase{"nvme/temp2", 0, 100, 0, "blue"},
        SampleCase{"zone/x86_pkg_temp", 61, 29, 10, "blue"}),
    [](const testing::TestParamInfo<SampleCase> &i) {
      std::string n = i.param.name;
      for (char &ch : n)
        if (!isalnum((unsigned char)ch))
          ch = '_';
      return n;
    });

TEST_F(SysfsTemp, TheDriversLabelTitlesTheMeterUnlessALabelIsGiven) {
  EXPECT_STREQ(make("coretemp/temp1")->title(), "Packa"); // cut to the column
  EXPECT_STREQ(make("temp2")->title(), "Core"); // cut at a word
  EXPECT_STREQ(make("coretemp/temp1", "CPU")->title(), "CPU");
  EXPECT_STREQ(make("acpitz/temp1")->title(), "TMP");
}

TEST_F(SysfsTemp, NotFoundAnywhereNamesTheOldTree) {
  testing::internal::CaptureStderr();
  std::string none = vk::makeTempDir("nosensors");
  LmsTemp m(app_, vk::sensorSourceOn(none, sysClass("temps")), "k10temp/temp1", nullptr,
            "ACT/HIGH/100");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Can not find file : " + none + "/*/k10temp/temp1\n");
  EXPECT_TRUE(app_->done());
}

// The old tree is searched first and, where it has the sensor, read as ever.
TEST_F(SysfsTemp, TheOldTreeComesFirst) {
  std::string old = std::string(VORKELL_FIXTURES) + "/sensors/two";
  LmsTemp m(app_, vk::sensorSourceOn(old, sysClass("temps")), "temp", nullptr, "ACT/HIGH/100");
  EXPECT_FALSE(m.inSysfs());
  EXPECT_STREQ(m.title(), "TMP");
}

// A sensor switched off reads as nothing: the last reading stays, and is
// said once; a limit that cannot be read is none.
TEST_F(SysfsTemp, AnUnreadableValueKeepsTheLastReading) {
  auto m = make("coretemp/temp1");
  m->checkevent();
  TemperatureReading off;
  off.haveMax = true;
  off.max = 80;
  testing::internal::CaptureStderr();
  m->takeReading(off);
  m->takeReading(off);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Can not read temperature : " + sysClass("temps") + "/hwmon/hwmon1/temp1_input\n");
  EXPECT_FLOAT_EQ(m->field(0), 52);
  TemperatureReading noLimit;
  noLimit.readable = true;
  noLimit.degrees = 60;
  m->takeReading(noLimit);
  EXPECT_FLOAT_EQ(m->field(0), 60);
  EXPECT_FLOAT_EQ(m->field(1), 40); // the scale top stands in for the limit
}

} // namespace
