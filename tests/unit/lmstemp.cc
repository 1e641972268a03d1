// The sensor temperature meter: finding its file in the sensor tree and
// turning a reading into the three fields and the colour of the first.

#include "support/harness.h"
#include "support/inprocess.h"

#include "app/vorkell.h"
#include "meters/lmstemp.h"
#include "source/kernel/hwmon.h"
#include "support/pathsource.h"

#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string tree(const std::string &name) {
  return std::string(VORKELL_FIXTURES) + "/sensors/" + name;
}

// No sysfs class at all: only the old tree is looked at.
const std::string NO_CLASS = "/nonexistent/class";

ProcSource &on(const std::string &root) { return vk::sensorSourceOn(root, NO_CLASS); }

// One application for the whole program: the resource merge happens once
// per process.
Vorkell *application() {
  static Vorkell *app = [] {
    vk::isolateEnvironment();
    return vk::newInProcessApp(
        {"-load", "-cpu", "-swap", "-page", "-int", "-wireless"});
  }();
  return app;
}

class TempView : public LmsTemp {
public:
  using LmsTemp::LmsTemp;
  unsigned long color(int i) const { return colors_[i]; }
};

class Sensor : public testing::Test {
protected:
  void SetUp() override {
    app_ = application();
    app_->done(0);
  }
  void TearDown() override { app_->done(0); }

  std::unique_ptr<TempView> make(const std::string &root, const char *file,
                                 const char *legend = "ACT/HIGH/100",
                                 const char *label = "TMP") {
    std::unique_ptr<TempView> m(new TempView(app_, on(root), file, label, legend));
    vk::placeMeter(*m);
    return m;
  }
  unsigned long pixel(const char *name) { return app_->allocColor(name); }

  Vorkell *app_ = nullptr;
};

TEST_F(Sensor, IsMadeFromItsResources) {
  auto m = make(tree("two"), "temp", "ACT/HIGH/100", "TMP");
  EXPECT_EQ(m->numfields(), 3);
  EXPECT_EQ(m->usedformat(), USED_AUTOSCALE);
  EXPECT_EQ(m->highest(), 100);
  EXPECT_EQ(m->color(1), pixel("aquamarine"));
  EXPECT_EQ(m->color(2), pixel("red"));
  EXPECT_FALSE(app_->done());
}

struct ReadingCase {
  const char *tree, *file, *legend;
  float act, high, rest, total;
  const char *actColor;
};

class SensorReading : public Sensor, public testing::WithParamInterface<ReadingCase> {};

TEST_P(SensorReading, SplitsTheScaleIntoActualHeadroomAndRest) {
  const ReadingCase &c = GetParam();
  auto m = make(tree(c.tree), c.file, c.legend);
  m->checkevent();
  EXPECT_FLOAT_EQ(m->field(0), c.act);
  EXPECT_FLOAT_EQ(m->field(1), c.high);
  EXPECT_FLOAT_EQ(m->field(2), c.rest);
  EXPECT_FLOAT_EQ(m->total(), c.total);
  EXPECT_FLOAT_EQ(m->usedvalue(), c.act);
  EXPECT_EQ(m->color(0), pixel(c.actColor));
  EXPECT_FALSE(app_->done());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SensorReading,
    testing::Values(
        ReadingCase{"two", "temp", "ACT/HIGH/100", 42.5, 17.5, 40, 100, "blue"},
        // Over the chip's limit: no headroom, and the alarm colour.
        ReadingCase{"two", "remote_temp", "ACT/HIGH/100", 45, 0, 55, 100, "red"},
        ReadingCase{"two", "temp", "ACT/HIGH/90", 42.5, 17.5, 30, 90, "blue"},
        // Above the scale top the reading is kept whole.
        ReadingCase{"hot", "temp", "ACT/HIGH/100", 105.5, 0, 0, 100, "red"},
        // A legend without '/' keeps the scale at 100.
        ReadingCase{"prefix", "temp", "no scale", 30, 20, 50, 100, "blue"},
        // Limits written with decimals: 60.0 55.0 42.5 and 45.5 40.0 45.
        ReadingCase{"decimal", "temp", "ACT/HIGH/100", 42.5, 17.5, 40, 100, "blue"},
        ReadingCase{"decimal", "remote_temp", "ACT/HIGH/100", 45, 0.5, 54.5, 100,
                    "blue"}),
    [](const testing::TestParamInfo<ReadingCase> &i) {
      return std::string(i.param.tree) + "_" + i.param.file + "_" +
             std::to_string((int)i.param.total);
    });

struct FindCase {
  const char *tree, *name, *found; // found: path below the tree, "" for none
};

class SensorSearch : public Sensor, public testing::WithParamInterface<FindCase> {};

TEST_P(SensorSearch, TakesTheFirstFileWhoseNameBeginsWithTheSensorName) {
  const FindCase &c = GetParam();
  std::string root = tree(c.tree);
  testing::internal::CaptureStderr();
  auto m = make(root, c.name);
  std::string err = testing::internal::GetCapturedStderr();
  if (*c.found) {
    EXPECT_EQ(m->sensorFile(), root + "/" + c.found);
    EXPECT_EQ(err, "");
    EXPECT_FALSE(app_->done());
  } else {
    // Without the old tree the message names the class it was looked for in.
    std::string place = std::string(c.tree) == "missing"
                            ? NO_CLASS + "/hwmon/*/" + c.name + "_input"
                            : root + "/*/" + c.name;
    EXPECT_EQ(err, "Can not find file : " + place + "\n");
    EXPECT_TRUE(app_->done()); // the program stops before its first sample
  }
}

INSTANTIATE_TEST_SUITE_P(
    Trees, SensorSearch,
    testing::Values(FindCase{"two", "temp", "lm75-i2c-0-48/temp"},
                    FindCase{"two", "remote_temp", "w83781d-isa-0290/remote_temp"},
                    FindCase{"prefix", "temp", "it87-isa-0290/temp1"},
                    FindCase{"prefix", "temp1", "it87-isa-0290/temp1"},
                    FindCase{"prefix", "temp2", ""},
                    FindCase{"substring", "temp", ""}, // a prefix, not a part
                    FindCase{"hidden", "temp", ""},    // dot entries are skipped
                    FindCase{"flat", "temp", ""},      // files outside chip dirs
                    FindCase{"missing", "temp", ""}), // no tree at all
    [](const testing::TestParamInfo<FindCase> &i) {
      return std::string(i.param.tree) + "_" + i.param.name;
    });

// Runs body with the rights of an ordinary user when this is root, who
// could read any directory.
void asUser(const std::function<void()> &body) {
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(seteuid(65534), 0);
  }
  body();
  if (root) {
    ASSERT_EQ(seteuid(0), 0);
  }
}

std::vector<std::string> entries(const std::string &dir) {
  std::vector<std::string> names;
  DIR *d = opendir(dir.c_str());
  while (struct dirent *e = d ? readdir(d) : nullptr)
    if (e->d_name[0] != '.')
      names.push_back(e->d_name);
  if (d)
    closedir(d);
  return names;
}

// A tree anyone may walk, outside the build tree whose parents may be closed.
std::string openTree() {
  char pattern[] = "/tmp/vk-sensors-XXXXXX";
  std::string root = mkdtemp(pattern);
  chmod(root.c_str(), 0755);
  return root;
}

TEST_F(Sensor, AnUnreadableChipIsReportedAndTheSearchGoesOn) {
  std::string root = openTree();
  mkdir((root + "/chip-a").c_str(), 0755);
  mkdir((root + "/chip-b").c_str(), 0755);
  // The first chip in listing order is closed, the file is in the second.
  std::vector<std::string> chips = entries(root);
  ASSERT_EQ(chips.size(), 2u);
  std::string closed = root + "/" + chips[0], open = root + "/" + chips[1];
  vk::writeFile(open + "/temp", "60 55 42.5\n");
  chmod((open + "/temp").c_str(), 0644);
  chmod(closed.c_str(), 0);

  std::string err;
  std::unique_ptr<TempView> m;
  asUser([&] {
    testing::internal::CaptureStderr();
    m.reset(new TempView(app_, on(root), "temp", "TMP", "ACT/HIGH/100"));
    err = testing::internal::GetCapturedStderr();
  });
  EXPECT_EQ(err, "The directory " + closed + " exists but cannot be read.\n");
  EXPECT_EQ(m->sensorFile(), open + "/temp");
  EXPECT_FALSE(app_->done());
  vk::runToEnd({"rm", "-rf", root});
}

TEST_F(Sensor, AnUnreadableValueKeepsTheLastOne) {
  auto m = make(tree("two"), "temp");
  m->checkevent();
  for (const char *text : {"60 55\n", "", "sixty 55 41\n", "60 55 hot\n"}) {
    m->takeReading(parseSensorTree(text));
    EXPECT_FLOAT_EQ(m->field(0), 42.5) << '"' << text << '"';
  }
}

// Gone while the program runs: the row stays, stale, says so once, and
// takes the file again when it is back.
TEST_F(Sensor, AFileGoneAtASampleLeavesTheRowWaiting) {
  std::string root = vk::makeTempDir("sensors");
  vk::writeFile(root + "/chip/temp", "60 55 42.5\n");
  auto m = make(root, "temp");
  m->checkevent();
  unlink((root + "/chip/temp").c_str());
  testing::internal::CaptureStderr();
  m->checkevent();
  m->checkevent();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vorkell: " + root + "/chip/temp: gone; the lmstemp meter waits for it\n");
  EXPECT_FALSE(app_->done());
  EXPECT_FALSE(m->tookReading());
  EXPECT_FLOAT_EQ(m->field(0), 42.5);
  EXPECT_FLOAT_EQ(m->field(1), 17.5);

  vk::writeFile(root + "/chip/temp", "60 55 40\n");
  testing::internal::CaptureStderr();
  m->beginTurn();
  m->checkevent();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(m->tookReading());
  EXPECT_FLOAT_EQ(m->field(0), 40);
}

} // namespace
