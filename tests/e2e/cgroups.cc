// The busiest control groups through the binary, with a cgroup v2 tree of
// fixture files over /sys/fs/cgroup and a /proc/stat whose processor time
// moves with the groups' counters, so that each group's share is known.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/exporter.h"
#include "support/harness.h"
#include "support/rowpicture.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const int kBarWidth = 112;

// One group of the tree: its share of the machine in percent of user and
// system time per step, and what its other files say.
struct Group {
  std::string path; // below the root
  double user = 0, system = 0;
  bool throttling = false; // nr_throttled grows at every step
  bool killing = false;    // oom_kill grows at every step
  unsigned long long memory = 0;
  // Counters so far.
  unsigned long long userUsec = 0, systemUsec = 0, throttled = 0, kills = 0;
};

// A cgroup v2 tree over /sys/fs/cgroup and /proc/stat over /proc, stepped
// together: each step is one second of one processor's time (100 ticks),
// of which each group takes its share.
class Tree {
public:
  Tree() {
    fx_.overSys();
    root_ = fx_.sysRoot() + "/fs/cgroup";
    vk::writeFile(root_ + "/cgroup.controllers", "cpuset cpu io memory pids\n");
    writeStat();
  }
  vk::ProcFixture &fixture() { return fx_; }
  const std::string &root() const { return root_; }

  Group &add(const std::string &path, double user, double system,
             unsigned long long memory = 100 << 20) {
    Group g;
    g.path = path;
    g.user = user;
    g.system = system;
    g.memory = memory;
    groups_[path] = g;
    write(groups_[path]);
    return groups_[path];
  }
  void remove(const std::string &path) {
    groups_.erase(path);
    fs::remove_all(root_ + path);
  }
  Group &operator[](const std::string &path) { return groups_.at(path); }

  // The groups first, the machine's time last: a sample between the two
  // sees a little less machine time once, and the next one makes up.
  void step() {
    for (auto &entry : groups_) {
      Group &g = entry.second;
      if (g.user == 0 && g.system == 0 && !g.throttling && !g.killing)
        continue; // nothing of it changes
      g.userUsec += (unsigned long long)std::llround(g.user * 10000);
      g.systemUsec += (unsigned long long)std::llround(g.system * 10000);
      g.throttled += g.throttling ? 1 : 0;
      g.kills += g.killing ? 1 : 0;
      write(g);
    }
    ticks_ += 100;
    writeStat();
  }
  // Steps every few polls while waiting for cond.
  bool stepUntil(const std::function<bool()> &cond, double timeoutSec = 30) {
    int polls = 0;
    return vk::waitUntil(
        [&] {
          if (polls++ % 5 == 0)
            step();
          return cond();
        },
        timeoutSec);
  }

private:
  vk::ProcFixture fx_;
  std::string root_;
  std::map<std::string, Group> groups_;
  unsigned long long ticks_ = 1000;

  void replace(const std::string &path, const std::string &text) {
    vk::writeFile(path + ".new", text);
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0) << path;
  }
  void write(const Group &g) {
    std::string dir = root_ + g.path;
    replace(dir + "/cpu.stat",
            "usage_usec " + std::to_string(g.userUsec + g.systemUsec) + "\nuser_usec " +
                std::to_string(g.userUsec) + "\nsystem_usec " + std::to_string(g.systemUsec) +
                "\nnr_periods " + std::to_string(g.throttled * 2) + "\nnr_throttled " +
                std::to_string(g.throttled) + "\nthrottled_usec " +
                std::to_string(g.throttled * 1000) + "\n");
    replace(dir + "/memory.current", std::to_string(g.memory) + "\n");
    replace(dir + "/memory.events", "low 0\nhigh 0\nmax 0\noom 0\noom_kill " +
                                        std::to_string(g.kills) + "\noom_group_kill 0\n");
  }
  // One processor: all its time in the idle column, which the groups'
  // time is a share of whatever column it would be in.
  void writeStat() {
    std::string line = std::to_string(ticks_);
    fx_.replace("stat", "cpu  0 0 0 " + line + " 0 0 0 0 0 0\ncpu0 0 0 0 " + line +
                            " 0 0 0 0 0 0\n");
  }
};

class Cgroups : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_PROC_FIXTURE();
    vk::DisplayTest::SetUp();
  }

  std::vector<std::string> args(const std::string &title, const std::string &geometry,
                                const std::vector<std::string> &more = {}) {
    std::vector<std::string> v = vk::pinnedWindowArgs(
        title, {"-geometry", geometry, "+cgroup", "-xrm", "*cgroupPriority: 1"});
    v.insert(v.end(), more.begin(), more.end());
    return v;
  }

  // The pixels of a colour along the middle of a row's bar.
  int across(Window w, const vk::RowBar &r, const char *colour) {
    return vk::countPixels(dpy_, w, vk::BAR_X, r.y + r.height / 2, kBarWidth + 1, 1, px(colour));
  }
  // The row's USER and SYSTEM fields span what the shares give the bar.
  bool fieldsAt(Window w, const vk::RowBar &r, double user, double system) {
    int u = (int)(kBarWidth * user / 100), s = (int)(kBarWidth * system / 100);
    return std::abs(across(w, r, "blue") - u) <= 1 && std::abs(across(w, r, "red") - s) <= 1;
  }
};

const std::string kDocker =
    "/system.slice/docker-3f4e5d6c7b8a9f0e1d2c3b4a5f6e7d8c9b0a1f2e3d4c5b6a7f8e9d0c1b2a3f4e.scope";
const std::string kApps = "/user.slice/user-1000.slice/user@1000.service/app.slice";

// Five apps, two services and a container: each row's fields at its share,
// the rows by processor time, each named as a user knows it and cut to the
// title column.
TEST_F(Cgroups, TheBusiestGroupsInOrderAtTheirShares) {
  Tree tree;
  struct Want {
    std::string path, title;
    double user, system;
  } want[] = {
      {kApps + "/app-gnome-firefox-4242.scope", "firef", 22, 8},
      {kApps + "/app-flatpak-org.mozilla.Thunderbird-77.scope", "Thund", 12, 6},
      {kApps + "/app-gnome-org.gnome.Terminal-3301.scope", "Termi", 8, 4},
      {kApps + "/app-org.kde.konsole-8a2f.scope", "konso", 6, 2},
      {kDocker, "3f4e5", 4.5, 1.5},
      {kApps + "/snap.spotify.spotify-6b2b8c7e.scope", "spoti", 3, 1.5},
      {"/system.slice/cron.service", "cron", 1.5, 1},
      {"/system.slice/systemd-journald.service", "syste", 0.5, 1},
  };
  for (const Want &g : want)
    tree.add(g.path, g.user, g.system);
  vk::Process p(tree.fixture().wrap(vk::vorkellArgv(
                    args("cgroup-rows", "184x700", {"-xrm", "*cgroupRows: 8"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "cgroup-rows", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  std::vector<std::string> titles;
  for (const Want &g : want)
    titles.push_back(g.title);
  std::string why;
  EXPECT_TRUE(tree.stepUntil([&] { return vk::rowsTitled(dpy_, w, titles, &why); }))
      << why << p.errSoFar();
  std::vector<vk::RowBar> rows = vk::rowBars(dpy_, w);
  ASSERT_EQ(rows.size(), 8u);
  for (size_t i = 0; i < rows.size(); i++)
    EXPECT_TRUE(tree.stepUntil([&] { return fieldsAt(w, rows[i], want[i].user, want[i].system); }))
        << "row " << i << ": " << across(w, rows[i], "blue") << " blue, "
        << across(w, rows[i], "red") << " red";
  // The memory right against the bar (a title of five fills the column).
  EXPECT_TRUE(vk::showsText(dpy_, w, vk::BAR_X - 5 * 6 + 2, rows[0].y + rows[0].height, "100M",
                            px("black")));
  quit(p, w);
}

// A group held by its processor limit, and one with a process killed for
// want of memory, show their idle part and their figure in the throttled
// colour while it goes on, and plainly once it stops.
TEST_F(Cgroups, ThrottlingAndOomKillsShowInTheirColour) {
  Tree tree;
  tree.add(kDocker, 40, 10).throttling = true;
  tree.add("/system.slice/cron.service", 10, 5).killing = true;
  vk::Process p(tree.fixture().wrap(vk::vorkellArgv(
                    args("cgroup-held", "184x300", {"-xrm", "*cgroupRows: 2"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "cgroup-held", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  std::string why;
  ASSERT_TRUE(tree.stepUntil([&] { return vk::rowsTitled(dpy_, w, {"3f4e5", "cron"}, &why); }))
      << why << p.errSoFar();
  std::vector<vk::RowBar> rows = vk::rowBars(dpy_, w);
  auto held = [&](const vk::RowBar &r) {
    return across(w, r, "magenta") > 50 && across(w, r, "green2") == 0 &&
           inText(w, 30, r.y + r.height, 30, "magenta") > 0;
  };
  auto plain = [&](const vk::RowBar &r) {
    return across(w, r, "magenta") == 0 && across(w, r, "green2") > 50 &&
           inText(w, 30, r.y + r.height, 30, "magenta") == 0;
  };
  EXPECT_TRUE(tree.stepUntil([&] { return held(rows[0]) && held(rows[1]); })) << p.errSoFar();
  tree[kDocker].throttling = false;
  EXPECT_TRUE(tree.stepUntil([&] { return plain(rows[0]) && held(rows[1]); }));
  tree["/system.slice/cron.service"].killing = false;
  EXPECT_TRUE(tree.stepUntil([&] { return plain(rows[0]) && plain(rows[1]); }));
  quit(p, w);
}

// A group that comes takes a row, one that goes leaves its row, within a
// few samples, and the program goes on.
TEST_F(Cgroups, RowsFollowGroupsThatComeAndGo) {
  Tree tree;
  tree.add("/system.slice/cron.service", 30, 10);
  tree.add("/system.slice/sshd.service", 10, 5);
  vk::Process p(tree.fixture().wrap(vk::vorkellArgv(
                    args("cgroup-come", "184x300", {"-xrm", "*cgroupRows: 3"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "cgroup-come", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  std::string why;
  EXPECT_TRUE(tree.stepUntil([&] { return vk::rowsTitled(dpy_, w, {"cron", "sshd", ""}, &why); }))
      << why << p.errSoFar();
  tree.remove("/system.slice/cron.service");
  tree.add(kApps + "/app-gnome-firefox-4242.scope", 20, 5);
  EXPECT_TRUE(
      tree.stepUntil([&] { return vk::rowsTitled(dpy_, w, {"sshd", "firef", ""}, &why) ||
                                  vk::rowsTitled(dpy_, w, {"firef", "sshd", ""}, &why); }))
      << why << p.errSoFar();
  EXPECT_TRUE(tree.stepUntil([&] { return vk::rowsTitled(dpy_, w, {"firef", "sshd", ""}, &why); }))
      << why;
  EXPECT_TRUE(p.running());
  quit(p, w);
}

// cgroupKinds all takes every leaf group, init.scope among them, and
// cgroupSort memory ranks them by memory.current, whatever their
// processor time.
TEST_F(Cgroups, EveryLeafGroupByMemory) {
  Tree tree;
  tree.add("/init.scope", 1, 0, 900ull << 20);
  tree.add("/system.slice/cron.service", 40, 10, 2ull << 20);
  tree.add(kApps + "/app-gnome-firefox-4242.scope", 20, 5, 300ull << 20);
  vk::Process p(tree.fixture().wrap(vk::vorkellArgv(args(
                    "cgroup-memory", "184x300",
                    {"-xrm", "*cgroupRows: 3", "-xrm", "*cgroupKinds: all", "-xrm",
                     "*cgroupSort: memory"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "cgroup-memory", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  std::string why;
  EXPECT_TRUE(tree.stepUntil(
      [&] { return vk::rowsTitled(dpy_, w, {"init.", "firef", "cron"}, &why); }))
      << why << p.errSoFar();
  std::vector<vk::RowBar> rows = vk::rowBars(dpy_, w);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(vk::showsText(dpy_, w, vk::BAR_X - 5 * 6 + 2, rows[0].y + rows[0].height, "900M",
                            px("black")));
  EXPECT_TRUE(tree.stepUntil([&] { return fieldsAt(w, rows[2], 40, 10); }));
  quit(p, w);
}

// Ten thousand groups: the first 4096 are read, a warning says so once,
// and the rows show the busiest of them.
TEST_F(Cgroups, TenThousandGroupsAreCutToTheFirstOnesWithOneWarning) {
  Tree tree;
  for (int i = 1; i <= 10000; i++)
    tree.add("/system.slice/unit" + std::to_string(i) + ".service", i == 7 ? 50 : 0, 0);
  vk::Process p(tree.fixture().wrap(vk::vorkellArgv(
                    args("cgroup-many", "184x200", {"-xrm", "*cgroupRows: 1"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "cgroup-many", p, 60);
  ASSERT_NE(w, 0u) << p.errSoFar();
  std::string why;
  EXPECT_TRUE(tree.stepUntil([&] { return vk::rowsTitled(dpy_, w, {"unit7"}, &why); }, 60))
      << why << p.errSoFar();
  EXPECT_TRUE(p.running());
  vk::sendKey(dpy_, w, "q");
  vk::expectCleanEnd(
      p, "vorkell: /sys/fs/cgroup: more than 4096 groups, only the first 4096 are read\n");
}

// Only cgroup v1 hierarchies: one line names what is missing, and the
// rest runs.
TEST_F(Cgroups, AV1TreeLeavesTheMeterOutWithOneLine) {
  vk::ProcFixture fx("loadint");
  fx.overSys();
  for (const char *controller : {"cpu", "memory", "pids"})
    vk::writeFile(fx.sysRoot() + "/fs/cgroup/" + controller + "/system.slice/cron.service/tasks",
                  "1\n");
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs("cgroup-v1", {"+cgroup", "+load"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "cgroup-v1", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  // LOAD, the only row, once drawn.
  EXPECT_TRUE(vk::waitUntil([&] { return inText(w, 1, 153, 30, "black") > 0; })) << p.errSoFar();
  vk::sendKey(dpy_, w, "q");
  vk::expectCleanEnd(p, "Warning:  no cgroup v2 at /sys/fs/cgroup (no cgroup.controllers): the "
                        "cgroup meter is left out.\n");
}

// Another machine's exporter has no control groups: one warning, the rest
// runs.
TEST_F(Cgroups, AHostLeavesTheMeterOutWithOneWarning) {
  vk::FaultServer server(vk::httpResponse("200 OK", "node_load1 0.5\n"));
  vk::Process p(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "cgroup-host", {"+cgroup", "+load", "-wireless", "-host", server.url()})),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "cgroup-host", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  vk::sendKey(dpy_, w, "q");
  vk::expectCleanEnd(p, "Warning:  127.0.0.1 has no cgroups (the node exporter exports none): "
                        "the cgroup meter is left out.\n");
}

} // namespace
