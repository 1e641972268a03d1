// Sources that go away while the program runs and come back: each row
// turns stale and the program says so once, runs on, and reads the source
// again when it is back, without a restart and without a second message.
// Each test takes its source away for a moment in a private mount
// namespace, and waits on what the window shows.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/hotplug.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string &name) {
  return vk::readFile(std::string(VORKELL_FIXTURES) + "/" + name);
}

class HotPlug : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_PROC_FIXTURE();
    vk::DisplayTest::SetUp();
  }

  // The pinned window of args in fx's namespace, its window in w_.
  vk::Process *start(const vk::ProcFixture &fx, const std::string &title,
                     const std::vector<std::string> &args) {
    p_.reset(new vk::Process(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(title, args))),
                             vk::cleanEnv()));
    w_ = vk::waitForWindow(dpy_, title, *p_);
    return p_.get();
  }

  // A file or directory moved out of the way and back, in one step each.
  static std::function<void()> moveTo(const std::string &from, const std::string &to) {
    return [from, to] { fs::rename(from, to); };
  }

  std::unique_ptr<vk::Process> p_;
  Window w_ = 0;
};

// The last battery taken out: the row waits for it.  One row, bar 17 to
// 153; 3 of 4 Ah, charging, AVAIL to x 149 in the charge colour.
TEST_F(HotPlug, TheLastBatteryTakenOutAndPutBack) {
  vk::ProcFixture fx; // no /proc/apm
  fx.overSys("battery-charging");
  start(fx, "hot-battery", {"+battery", "-xrm", "*batteryPriority: 1"});
  ASSERT_NE(w_, 0u) << p_->errSoFar();
  std::string bat = fx.sysRoot() + "/class/power_supply/BAT0";
  vk::expectGoneAndBack(
      {dpy_, w_, *p_, 100, 80, px("green"),
       "vorkell: /sys/class/power_supply/BAT0: gone; the battery meter waits for it\n"},
      moveTo(bat, fx.sysRoot() + "/BAT0.out"), moveTo(fx.sysRoot() + "/BAT0.out", bat));
}

// The pressure files gone (a cgroup namespace's view, a module reloaded):
// 12.5, 30 and 60 of 300, IO red from x 81 to 102.
TEST_F(HotPlug, PressureFilesGoneAndBack) {
  vk::ProcFixture fx;
  for (const char *f : {"cpu", "memory", "io"})
    fx.write(std::string("pressure/") + f, fixture(std::string("pressure/full/") + f));
  start(fx, "hot-pressure", {"+pressure", "-xrm", "*pressurePriority: 1"});
  ASSERT_NE(w_, 0u) << p_->errSoFar();
  std::string dir = fx.root() + "/pressure";
  vk::expectGoneAndBack(
      {dpy_, w_, *p_, 90, 80, px("red"),
       "vorkell: /proc/pressure: gone; the pressure meter waits for it\n"},
      moveTo(dir, fx.root() + "/pressure.out"), moveTo(fx.root() + "/pressure.out", dir));
}

// /proc/mdstat gone while the md module is reloaded: md0 [UU], Done
// complete in green at x 170.
TEST_F(HotPlug, MdstatGoneAndBack) {
  vk::ProcFixture fx;
  std::string text = fixture("raid/mdrecovery");
  fx.write("mdstat", text);
  start(fx, "hot-md", {"-xrm", "*RAID: True", "-xrm", "*RAIDPriority: 1"});
  ASSERT_NE(w_, 0u) << p_->errSoFar();
  vk::expectGoneAndBack({dpy_, w_, *p_, 170, 80, px("green"),
                         "vorkell: /proc/mdstat: gone; the RAID meter waits for it\n"},
                        [&] { fx.remove("mdstat"); }, [&] { fx.replace("mdstat", text); });
}

// A dock's NVMe drive unplugged and plugged in again: its chip comes back
// under a new number (hwmon1 becomes hwmon9) and is found by its name.
// One row: the temperature in blue to past x 100.
TEST_F(HotPlug, AHwmonChipBackUnderANewNumber) {
  vk::ProcFixture fx;
  fx.overSys("nvme-two");
  start(fx, "hot-hwmon", {"+lmstemp", "-xrm", "*lmstemp1: nvme-pci-0100/Composite", "-xrm",
                          "*lmstemp2:", "-xrm", "*lmstempPriority: 1"});
  ASSERT_NE(w_, 0u) << p_->errSoFar();
  std::string hwmon = fx.sysRoot() + "/class/hwmon/";
  std::string target = fs::read_symlink(hwmon + "hwmon1").string();
  vk::expectGoneAndBack(
      {dpy_, w_, *p_, 90, 80, px("blue"),
       "vorkell: /sys/class/hwmon/hwmon1/temp1_input: gone; the lmstemp meter waits for it\n"},
      [&] { fs::remove(hwmon + "hwmon1"); },
      [&] { fs::create_symlink(target, hwmon + "hwmon9"); });
}

// A thermal zone unregistered and registered again (its driver reloaded).
TEST_F(HotPlug, AThermalZoneGoneAndBack) {
  vk::ProcFixture fx;
  fx.overSys("temps");
  start(fx, "hot-zone", {"+lmstemp", "-xrm", "*lmstemp1: zone/acpitz", "-xrm", "*lmstemp2:",
                         "-xrm", "*lmstempPriority: 1"});
  ASSERT_NE(w_, 0u) << p_->errSoFar();
  std::string zone = fx.sysRoot() + "/class/thermal/thermal_zone0";
  vk::expectGoneAndBack({dpy_, w_, *p_, 90, 80, px("blue"),
                         "vorkell: /sys/class/thermal/thermal_zone0/temp: gone; the lmstemp "
                         "meter waits for it\n"},
                        moveTo(zone, fx.sysRoot() + "/zone.out"),
                        moveTo(fx.sysRoot() + "/zone.out", zone));
}

// An external graphics card unplugged and plugged in again: card0, 40%
// busy, its load row's BUSY red to past x 100; its memory row waits with
// it, under the same one message.
TEST_F(HotPlug, AGraphicsCardGoneAndBack) {
  vk::ProcFixture fx;
  fx.overSys("drm");
  start(fx, "hot-gpu", {"+gpu", "-geometry", "184x400", "-xrm", "*gpuDecay: False", "-xrm",
                        "*gpuPriority: 1"});
  ASSERT_NE(w_, 0u) << p_->errSoFar();
  std::string card = fx.sysRoot() + "/class/drm/card0";
  std::string target = fs::read_symlink(card).string();
  vk::expectGoneAndBack({dpy_, w_, *p_, 100, 42, px("red"),
                         "vorkell: /sys/class/drm/card0: gone; the gpu meter waits for it\n"},
                        [&] { fs::remove(card); }, [&] { fs::create_symlink(target, card); });
}

// A processor's cpufreq gone (its driver unloaded): cpu1 at 3.8 of 3.8 GHz
// fills its row, the second of three, with blue.
TEST_F(HotPlug, AProcessorsClockGoneAndBack) {
  vk::ProcFixture fx;
  fx.overSys("cpufreq");
  start(fx, "hot-freq", {"+freq", "-xrm", "*freqPriority: 1"});
  ASSERT_NE(w_, 0u) << p_->errSoFar();
  std::string dir = fx.sysRoot() + "/devices/system/cpu/cpu1/cpufreq";
  vk::expectGoneAndBack({dpy_, w_, *p_, 170, 86, px("blue"),
                         "vorkell: /sys/devices/system/cpu/cpu1/cpufreq: gone; the freq meter "
                         "waits for it\n"},
                        moveTo(dir, fx.sysRoot() + "/cpufreq.out"),
                        moveTo(fx.sysRoot() + "/cpufreq.out", dir));
}

// ---- at start ----------------------------------------------------------------

// A power supply entry whose type cannot be read is a broken entry, named
// by its type file (with the reason where there is one), not "no battery";
// and a source missing at start is a failure, status 1.
TEST_F(HotPlug, ABrokenBatteryEntryIsNamedAtStart) {
  const struct {
    const char *what;
    std::function<void(const std::string &)> make;
    const char *err;
  } cases[] = {
      {"a type that is no file",
       [](const std::string &type) { fs::create_directories(type); },
       "Can not open file : /sys/class/power_supply/BAT0/type\n"},
      {"an empty type", [](const std::string &type) { vk::writeFile(type, "\n"); },
       "Can not open file : /sys/class/power_supply/BAT0/type\n"},
  };
  for (const auto &c : cases) {
    vk::ProcFixture fx;
    fx.overSys();
    std::string entry = fx.sysRoot() + "/class/power_supply/BAT0";
    fs::create_directories(entry);
    vk::writeFile(entry + "/capacity", "50\n");
    c.make(entry + "/type");
    vk::RunResult r = vk::runToEnd(
        fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs("hot-broken", {"+battery"}))),
        vk::cleanEnv());
    ASSERT_FALSE(r.timedOut) << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
  }
}

} // namespace
