// The RAID meter: reading the md state lines of its own device and turning
// them into disk cells and a resync bar.

#include "support/harness.h"
#include "support/inprocess.h"

#include "app/vorkell.h"
#include "meters/raidmeter.h"
#include "source/kernel/mdstat.h"
#include "support/pathsource.h"

#include <memory>
#include <string>
#include <vector>

namespace {

std::string fixture(const std::string &name) {
  return std::string(VORKELL_FIXTURES) + "/raid/" + name;
}

// Exposes the pixels the meter chose.
class RAIDView : public RAIDMeter {
public:
  using RAIDMeter::RAIDMeter;
  unsigned long color(int i) const { return colors_[i]; }
  unsigned long onPixel() const { return onpixel_; }
  unsigned long offPixel() const { return offpixel_; }
};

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

class RAID : public testing::Test {
protected:
  void SetUp() override { app_ = application(); }

  std::unique_ptr<RAIDView> make(const std::string &file, int device = 0) {
    std::unique_ptr<RAIDView> m(new RAIDView(app_, vk::raidSourceOn(fixture(file)), device));
    vk::placeMeter(*m);
    return m;
  }
  unsigned long pixel(const char *name) { return app_->allocColor(name); }

  Vorkell *app_ = nullptr;
};

TEST_F(RAID, IsMadeFromItsResources) {
  auto m = make("resync");
  EXPECT_STREQ(m->fieldlegend(), "Done/ToDo");
  EXPECT_EQ(m->numbits(), 2);
  EXPECT_EQ(m->numfields(), 2);
  EXPECT_FLOAT_EQ(m->total(), 100);
  EXPECT_EQ(m->onPixel(), pixel("green2"));
  EXPECT_EQ(m->offPixel(), pixel("red"));
}

struct StateCase {
  const char *file;
  int device;
  std::vector<bool> disks;
  float done;
  const char *doneColor; // field 0
};

class RAIDState : public RAID, public testing::WithParamInterface<StateCase> {};

TEST_P(RAIDState, ShowsDisksAndResyncProgress) {
  const StateCase &c = GetParam();
  auto m = make(c.file, c.device);
  m->checkevent();
  ASSERT_EQ(m->numbits(), (int)c.disks.size());
  for (size_t i = 0; i < c.disks.size(); i++)
    EXPECT_EQ(m->bit((int)i), c.disks[i]) << "disk " << i;
  EXPECT_FLOAT_EQ(m->field(0), c.done);
  EXPECT_FLOAT_EQ(m->field(1), 100 - c.done);
  EXPECT_FLOAT_EQ(m->usedvalue(), c.done); // percent of 100
  EXPECT_EQ(m->color(0), pixel(c.doneColor));
  EXPECT_EQ(m->color(1), pixel("red")); // the to-do colour
}

INSTANTIATE_TEST_SUITE_P(
    Mdstat, RAIDState,
    testing::Values(
        StateCase{"resync", 0, {true, false}, 12.5, "yellow"},
        StateCase{"idle", 0, {true, false}, 100, "green"},
        // Another status than resync= counts as complete; a map shorter
        // than the count leaves the missing disks off.
        StateCase{"shortmap", 0, {true, false, false}, 100, "green"},
        StateCase{"two", 0, {true, true, false, true}, 37.5, "yellow"},
        StateCase{"two", 1, {false, true}, 100, "green"},
        // Keys match whole: md_disk_count.10 is not device 1's.
        StateCase{"device10", 1, {true, true, true}, 100, "green"},
        StateCase{"device10", 10, {false, false, false, false, false, false, false},
                  100, "green"},
        // A key without a value changes nothing; words after the value
        // are ignored.
        StateCase{"oddspacing", 0, {true, true}, 100, "green"},
        // The mainline format, read when the file has no count line: the
        // slots of [n/m], their map, and the progress of any kind of sync.
        StateCase{"mdtwo", 0, {true, true}, 100, "green"},
        StateCase{"mdtwo", 1, {false, true}, 100, "green"},
        StateCase{"mdresync", 0, {true, true}, 8.5, "yellow"},
        StateCase{"mdrecovery", 1, {true, true, true, false}, 47.3, "yellow"},
        StateCase{"mddelayed", 0, {true, true}, 0, "yellow"},
        StateCase{"mddelayed", 1, {true, true}, 12, "yellow"},
        StateCase{"mdraid0", 0, {true, true}, 100, "green"}),
    [](const testing::TestParamInfo<StateCase> &i) {
      return std::string(i.param.file) + "_md" + std::to_string(i.param.device);
    });

struct DisabledCase {
  const char *file;
  int device;
};

class RAIDDisabled : public RAID, public testing::WithParamInterface<DisabledCase> {};

// No md_disk_count line for the device: one grey cell, one grey field.
TEST_P(RAIDDisabled, WithoutADiskCountTheMeterIsGrey) {
  const DisabledCase &c = GetParam();
  auto m = make(c.file, c.device);
  m->checkevent();
  EXPECT_TRUE(m->disabled());
  EXPECT_EQ(m->diskCount(), 0);
  EXPECT_EQ(m->numbits(), 1);
  EXPECT_EQ(m->numfields(), 1);
  EXPECT_STREQ(m->fieldlegend(), "Disabled");
  EXPECT_STREQ(m->legend(), ("MD" + std::to_string(c.device)).c_str());
  EXPECT_EQ(m->onPixel(), pixel("grey"));
  EXPECT_EQ(m->offPixel(), pixel("grey"));
  EXPECT_EQ(m->color(0), pixel("grey"));
  EXPECT_EQ(m->priority(), 20); // it still samples, at its own rate
  EXPECT_FLOAT_EQ(m->usedvalue(), 100); // Done 100: nothing to resync
}

INSTANTIATE_TEST_SUITE_P(
    Mdstat, RAIDDisabled,
    testing::Values(DisabledCase{"nocount", 0},
                    // Reading stops at the blank line, before md0's lines.
                    DisabledCase{"blank", 0},
                    DisabledCase{"only10", 1},
                    DisabledCase{"resync", 1}),
    [](const testing::TestParamInfo<DisabledCase> &i) {
      return std::string(i.param.file) + "_md" + std::to_string(i.param.device);
    });

// A count beyond what md can hold is cut, not taken as a row of millions of
// cells; one past the range of an int does not wrap round to a small count.
TEST_F(RAID, AnAbsurdDiskCountIsCut) {
  struct {
    const char *file;
    int count;
  } cases[] = {{"hugecount", 1024}, {"wrapcount", 1024}};
  for (const auto &c : cases) {
    auto m = make(c.file);
    m->checkevent();
    EXPECT_EQ(m->diskCount(), c.count) << c.file;
    EXPECT_EQ(m->numbits(), c.count) << c.file;
    EXPECT_TRUE(m->bit(0)) << c.file;
    EXPECT_FALSE(m->bit(1)) << c.file;
    m->draw();
  }
}

TEST_F(RAID, ValuesPersistAndALaterCountDoesNotResizeTheRow) {
  auto m = make("resync");
  m->takeReading(parseMdstat("md_disk_count.0 5\nmd_working_disk_map.0 -+\n"));
  EXPECT_EQ(m->diskCount(), 5);
  EXPECT_EQ(m->workingMap(), "-+");
  EXPECT_EQ(m->resyncStatus(), "resync=12.5"); // kept from the first reading
  EXPECT_EQ(m->numbits(), 2);
}

TEST_F(RAID, ReadingEndsAtALineWithoutAKey) {
  auto m = make("idle");
  m->takeReading(parseMdstat("md_working_disk_map.0 --\n   \nmd_resync_status.0 resync=1\n"));
  EXPECT_EQ(m->workingMap(), "--");
  EXPECT_EQ(m->resyncStatus(), "idle");
  struct {
    const char *text;
    bool counted; // md0's count line was read
  } cases[] = {{"\nmd_disk_count.0 2\n", false},
               {"  \nmd_disk_count.0 2\n", false},
               {"unrelated line\nmd_disk_count.0 2\n", true},
               {"md_disk_count.0\nmd_disk_count.0 2\n", true}};
  for (const auto &c : cases) {
    RaidReadings r = parseMdstat(c.text);
    const RaidArray *a = r.find("md0");
    EXPECT_EQ(a && a->haveDiskCount, c.counted) << c.text;
  }
}

TEST_F(RAID, LongValuesAreCutAndKeysMatchWhole) {
  RaidReadings r = parseMdstat("md_resync_status.0 resync=12.5abcdefghijklmnop\n"
                               "md_disk_count.01 3\nmd_disk_count.1 4\nmd_disk_count 5\n");
  const RaidArray *md0 = r.find("md0");
  ASSERT_NE(md0, nullptr);
  EXPECT_EQ(md0->resyncStatus, "resync=12.5abcdefgh"); // 19 characters
  EXPECT_FALSE(md0->haveDiskCount);
  ASSERT_NE(r.find("md1"), nullptr);
  EXPECT_EQ(r.find("md1")->diskCount, 4);
  EXPECT_EQ(r.find("md10"), nullptr);
  auto m = make("idle");
  m->takeReading(r);
  EXPECT_EQ(m->resyncStatus(), "resync=12.5abcdefgh");
  EXPECT_EQ(m->diskCount(), 2) << "md_disk_count.01 is not device 0's";
}

// The file is read afresh at every sample; the first field changes colour
// when the resync ends and back when another one starts.
TEST_F(RAID, EachSampleRereadsTheFile) {
  std::string path = vk::makeTempDir("raid") + "/mdstat";
  const char *head = "md_disk_count.0 2\nmd_working_disk_map.0 ++\n";
  vk::writeFile(path, std::string(head) + "md_resync_status.0 resync=99.9\n");
  std::unique_ptr<RAIDView> m(new RAIDView(app_, vk::raidSourceOn(path), 0));
  vk::placeMeter(*m);
  struct {
    const char *status;
    float done;
    const char *color;
  } steps[] = {{"resync=99.9", 99.9f, "yellow"},
               {"idle", 100, "green"},
               {"resync=0.5", 0.5f, "yellow"}};
  for (auto &s : steps) {
    vk::writeFile(path, std::string(head) + "md_resync_status.0 " + s.status + "\n");
    m->checkevent();
    EXPECT_FLOAT_EQ(m->field(0), s.done) << s.status;
    EXPECT_EQ(m->color(0), pixel(s.color)) << s.status;
  }
}

// The source says where the file would be, for the message at start; a
// file gone while the program runs leaves the row waiting.
TEST_F(RAID, AMissingFileLeavesTheRowWaiting) {
  EXPECT_EQ(vk::raidSourceOn(fixture("no-such-file")).absent(Reading::Raid),
            fixture("no-such-file"));
  auto m = make("no-such-file");
  testing::internal::CaptureStderr();
  m->checkevent();
  m->checkevent();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vorkell: " + fixture("no-such-file") + ": gone; the RAID meter waits for it\n");
  EXPECT_FALSE(m->tookReading());
}

} // namespace
