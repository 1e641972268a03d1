// The control groups: what a group's name says it holds and what a user
// calls it, the flat-keyed files, the walk of a tree, and how the busiest
// groups are chosen for the rows.

#include <gtest/gtest.h>

#include "meters/cgroupmeter.h"
#include "meters/cgroupranking.h"
#include "source/kernel/cgroupname.h"
#include "source/kernel/cgroupstat.h"
#include "source/kernel/cgroupwalk.h"
#include "source/kernel/procsource.h"
#include "support/fakesource.h"
#include "support/harness.h"

#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// ---- names -------------------------------------------------------------------

TEST(CgroupName, KindAndTitleOfRealWorldGroups) {
  const CgroupKind App = CgroupKind::App, Service = CgroupKind::Service,
                   Container = CgroupKind::Container, Other = CgroupKind::Other;
  // Each row gives a directory name, the kind it should be taken for and the title a user should
  // see. \\x2d in the source is the four characters \x2d in the name, which is how systemd writes
  // a dash inside a part; the titles show it turned back into a dash.
  struct {
    const char *name;
    CgroupKind kind;
    const char *title;
  } cases[] = {
      // Desktop apps as GNOME, KDE, flatpak and snap start them.
      {"app-gnome-firefox-4242.scope", App, "firefox"},
      {"app-flatpak-org.mozilla.firefox-4242.scope", App, "firefox"},
      {"app-gnome-org.gnome.Terminal-3301.scope", App, "Terminal"},
      {"app-gnome-org.gnome.Nautilus-2817.scope", App, "Nautilus"},
      {"app-gnome-google\\x2dchrome-5678.scope", App, "google-chrome"},
      {"app-gnome-xdg\\x2duser\\x2ddirs-1786.scope", App, "xdg-user-dirs"},
      {"app-gnome-org.gnome.Evolution\\x2dalarm\\x2dnotify-2080.scope", App,
       "Evolution-alarm-notify"},
      {"app-org.kde.konsole-8a2f0c5e1b.scope", App, "konsole"},
      {"app-org.kde.konsole@12345.service", App, "konsole"},
      {"app-gnome-code@0f1e2d.service", App, "code"},
      // A name of a bus is no domain name: whole.
      {"app-dbus\\x2d:1.2\\x2dorg.gnome.OnlineAccounts@0.service", App,
       "dbus-:1.2-org.gnome.OnlineAccounts"},
      {"app-gnome-python3.11-991.scope", App, "python3.11"},
      {"app-firefox.scope", App, "firefox"},
      {"app-flatpak-com.spotify.Client-77.scope", App, "Client"},
      {"flatpak-org.gimp.GIMP-4455.scope", App, "GIMP"},
      {"snap.firefox.firefox-6b2b8c7e-4c8b-4a1b-9a7d-4b7f0c9d1e2f.scope", App, "firefox"},
      // Services, templated ones among them.
      {"cron.service", Service, "cron"},
      {"systemd-journald.service", Service, "systemd-journald"},
      {"getty@tty1.service", Service, "getty@tty1"},
      {"user@1000.service", Service, "user@1000"},
      {"dbus-broker.service", Service, "dbus-broker"},
      // Containers: the short id of 12 digits.
      {"docker-3f4e5d6c7b8a9f0e1d2c3b4a5f6e7d8c9b0a1f2e3d4c5b6a7f8e9d0c1b2a3f4e.scope", Container,
       "3f4e5d6c7b8a"},
      {"libpod-0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef.scope",
       Container, "0123456789ab"},
      {"cri-containerd-aabbccddeeff00112233445566778899aabbccddeeff00112233445566778899.scope",
       Container, "aabbccddeeff"},
      {"crio-ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100.scope", Container,
       "ffeeddccbbaa"},
      {"9b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a0b1c", Container,
       "9b1c2d3e4f5a"},
      {"machine-qemu\\x2d1\\x2dwin10.scope", Container, "qemu-1-win10"},
      // Podman's monitor is no container; a scope of an id that is not
      // hexadecimal is nothing the engines made.
      {"libpod-conmon-0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef.scope",
       Other, "libpod-conmon-0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef.scope"},
      {"docker-notanid.scope", Other, "docker-notanid.scope"},
      // Everything else: the directory name.
      {"init.scope", Other, "init.scope"},
      {"session-2.scope", Other, "session-2.scope"},
      {"system.slice", Other, "system.slice"},
      {"app.slice", Other, "app.slice"},
      {".service", Other, ".service"},
      {"app-.scope", App, "app-.scope"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The title is asked for with the kind just found, not the expected one, so a wrong kind may
    // show up as a wrong title as well.
    CgroupKind kind = cgroupKindOf(c.name);
    EXPECT_EQ((int)kind, (int)c.kind);
    EXPECT_EQ(cgroupTitle(c.name, kind), c.title);
  }
}

// ---- the files -------------------------------------------------------------------

TEST(CgroupCpuStat, ReadsEachCounterByItsKey) {
  // The text also holds keys that have no check below, such as nr_bursts, to show that they do not
  // disturb their neighbours.
  CgroupCpu c = parseCgroupCpuStat("usage_usec 1402733\n"
                                   "user_usec 1040000\n"
                                   "system_usec 362733\n"
                                   "core_sched.force_idle_usec 0\n"
                                   "nr_periods 12\n"
                                   "nr_throttled 3\n"
                                   "throttled_usec 88000\n"
                                   "nr_bursts 0\n"
                                   "burst_usec 0\n");
  // The flags are checked apart from the values, since a counter of 0 and a missing counter look
  // alike in the number.
  EXPECT_TRUE(c.haveUsage && c.haveUser && c.haveSystem && c.haveThrottled);
  EXPECT_EQ(c.usageUsec, 1402733u);
  EXPECT_EQ(c.userUsec, 1040000u);
  EXPECT_EQ(c.systemUsec, 362733u);
  EXPECT_EQ(c.nrPeriods, 12u);
  EXPECT_EQ(c.nrThrottled, 3u);
  EXPECT_EQ(c.throttledUsec, 88000u);
}

// A value counts only when the whole rest of the line is one number that fits. A sign, trailing
// letters, a second number, no number or one beyond 64 bits leaves the flag false and the value 0.
// The key has to match as a whole word, so xuser_usec is not user_usec, while extra blanks and
// empty lines do no harm.
TEST(CgroupCpuStat, KeysThatDoNotReadAreMissing) {
  struct {
    const char *text;
    bool user, throttled;
    uint64_t userUsec;
  } cases[] = {
      // Without the cpu controller there are no throttling counters.
      {"usage_usec 5\nuser_usec 3\nsystem_usec 2\n", true, false, 3},
      {"user_usec -3\n", false, false, 0},
      {"user_usec 3x\n", false, false, 0},
      {"user_usec 3 4\n", false, false, 0},
      {"user_usec\n", false, false, 0},
      {"user_usec 99999999999999999999999\n", false, false, 0},
      {"xuser_usec 3\n", false, false, 0},
      // The first line of a key counts.
      {"user_usec 7\nuser_usec 8\nnr_throttled 1\n", true, true, 7},
      {"\n\n  user_usec   9  \n", true, false, 9},
      {"", false, false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    CgroupCpu cpu = parseCgroupCpuStat(c.text);
    EXPECT_EQ(cpu.haveUser, c.user);
    EXPECT_EQ(cpu.haveThrottled, c.throttled);
    EXPECT_EQ(cpu.userUsec, c.userUsec);
  }
}

TEST(CgroupCpuStat, LooksAtABoundedNumberOfLines) {
  std::string text;
  // The filler uses up the permitted lines, so user_usec comes one line too late. The line itself
  // is well formed, which leaves the bound as the only reason for it to be missing.
  for (size_t i = 0; i < MAX_CGROUP_LINES; i++)
    text += "filler 1\n";
  text += "user_usec 5\n";
  EXPECT_FALSE(parseCgroupCpuStat(text).haveUser);
}

TEST(CgroupMemory, CurrentAndOomKills) {
  // Starts at a value that the text does not contain, so that a failed parse can be seen to leave
  // it alone.
  uint64_t kills = 42;
  // oom and oom_group_kill stand next to oom_kill with other values, so a match on part of a key
  // would give 2 or 0 instead of 1.
  EXPECT_TRUE(parseCgroupOomKills("low 0\nhigh 0\nmax 12\noom 2\noom_kill 1\noom_group_kill 0\n",
                                  kills));
  EXPECT_EQ(kills, 1u);
  kills = 42;
  EXPECT_FALSE(parseCgroupOomKills("low 0\noom 2\n", kills));
  EXPECT_EQ(kills, 42u);
  double bytes = 0;
  EXPECT_TRUE(parseCgroupMemoryCurrent("524288000\n", bytes));
  EXPECT_EQ(bytes, 524288000.0);
  // A word in place of the number is a failure, as is an empty file.
  EXPECT_FALSE(parseCgroupMemoryCurrent("max\n", bytes));
  EXPECT_FALSE(parseCgroupMemoryCurrent("", bytes));
}

// ---- the walk --------------------------------------------------------------------

// A group directory with its cpu.stat.
void group(const std::string &root, const std::string &path) {
  // path begins with a slash and is relative to root, in the form the walk reports, so the same
  // string serves to build the tree and to state what is expected.
  vk::writeFile(root + path + "/cpu.stat", "usage_usec 0\nuser_usec 0\nsystem_usec 0\n");
}

// A small tree with the cases the walk has to tell apart: apps, services, a container with a group
// inside it, a service that has groups below it, and scopes that are none of these. Tests count on
// its three plain services, so adding one changes their numbers.
std::string desktopTree() {
  std::string root = vk::makeTempDir("cgroup-walk");
  // The source takes a tree for cgroup v2 by this file; without it the tree is reported as
  // unusable.
  vk::writeFile(root + "/cgroup.controllers", "cpuset cpu io memory pids\n");
  group(root, "/init.scope");
  group(root, "/system.slice/cron.service");
  group(root, "/system.slice/systemd-journald.service");
  // 64 hexadecimal digits make a container id; a name such as docker-notanid.scope would be of
  // kind Other.
  group(root, "/system.slice/docker-" + std::string(64, 'a') + ".scope");
  group(root, "/system.slice/docker-" + std::string(64, 'a') + ".scope/init.scope");
  group(root, "/user.slice/user-1000.slice/session-2.scope");
  group(root, "/user.slice/user-1000.slice/user@1000.service/init.scope");
  group(root, "/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-firefox-4242.scope");
  group(root, "/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-firefox-10.scope");
  group(root, "/user.slice/user-1000.slice/user@1000.service/app.slice/dbus.service");
  return root;
}

// Keeps the order of the walk, so comparing the result checks the order as well as the choice.
std::vector<std::string> paths(const CgroupWalk &walk) {
  std::vector<std::string> out;
  for (const CgroupPlace &p : walk.groups)
    out.push_back(p.path);
  return out;
}

TEST(CgroupWalk, TakesTheGroupsOfTheKindsAskedFor) {
  std::string root = desktopTree();
  const std::string docker = "/system.slice/docker-" + std::string(64, 'a') + ".scope";
  const std::string apps = "/user.slice/user-1000.slice/user@1000.service/app.slice";
  // Depth first, names in natural order; a service with groups below it
  // (user@1000) is looked into, a container is taken whole.
  EXPECT_EQ(paths(walkCgroups(root, CGROUP_APPS | CGROUP_SERVICES | CGROUP_CONTAINERS)),
            (std::vector<std::string>{"/system.slice/cron.service", docker,
                                      "/system.slice/systemd-journald.service",
                                      apps + "/app-gnome-firefox-10.scope",
                                      apps + "/app-gnome-firefox-4242.scope",
                                      apps + "/dbus.service"}));
  EXPECT_EQ(paths(walkCgroups(root, CGROUP_APPS)),
            (std::vector<std::string>{apps + "/app-gnome-firefox-10.scope",
                                      apps + "/app-gnome-firefox-4242.scope"}));
  // One entry only: the init.scope inside the container is not listed beside it.
  EXPECT_EQ(paths(walkCgroups(root, CGROUP_CONTAINERS)), (std::vector<std::string>{docker}));
  // Every leaf: the container's own inner group rather than the container.
  EXPECT_EQ(paths(walkCgroups(root, CGROUP_ALL_LEAVES)),
            (std::vector<std::string>{"/init.scope", "/system.slice/cron.service",
                                      docker + "/init.scope",
                                      "/system.slice/systemd-journald.service",
                                      "/user.slice/user-1000.slice/session-2.scope",
                                      apps + "/app-gnome-firefox-10.scope",
                                      apps + "/app-gnome-firefox-4242.scope",
                                      apps + "/dbus.service",
                                      "/user.slice/user-1000.slice/user@1000.service/init.scope"}));
  // The first group is app-gnome-firefox-10.scope, whose title drops both the prefix and the
  // number.
  CgroupWalk walk = walkCgroups(root, CGROUP_APPS);
  EXPECT_EQ(walk.groups[0].title, "firefox");
  EXPECT_EQ((int)walk.groups[0].kind, (int)CgroupKind::App);
  EXPECT_FALSE(walk.cut);
}

TEST(CgroupWalk, KeepsTheFirstGroupsOfATreeTooBigAndSaysItWasCut) {
  std::string root = vk::makeTempDir("cgroup-many");
  for (int i = 1; i <= 30; i++)
    group(root, "/system.slice/s" + std::to_string(i) + ".service");
  // The limit of 20 is below the 30 groups there are, so the walk has to stop early and set cut.
  CgroupWalk walk = walkCgroups(root, CGROUP_SERVICES, 20);
  ASSERT_EQ(walk.groups.size(), 20u);
  EXPECT_TRUE(walk.cut);
  EXPECT_EQ(walk.groups.front().path, "/system.slice/s1.service");
  // Natural order makes s20 the twentieth. In plain string order s10 would follow s1, and the last
  // group kept would be another.
  EXPECT_EQ(walk.groups.back().path, "/system.slice/s20.service");
  // A limit that is reached exactly leaves nothing out, so it does not count as cut.
  EXPECT_FALSE(walkCgroups(root, CGROUP_SERVICES, 30).cut);
}

TEST(CgroupWalk, GoesNoDeeperThanItsLimit) {
  std::string root = vk::makeTempDir("cgroup-deep");
  std::string path;
  // Nests five directories more than the limit. Only the innermost group has a cpu.stat, and
  // shallow.service shows that the walk still delivers what lies above the limit.
  for (int i = 0; i < MAX_CGROUP_DEPTH + 5; i++)
    path += "/d" + std::to_string(i);
  group(root, path + "/deep.service");
  group(root, "/shallow.service");
  EXPECT_EQ(paths(walkCgroups(root, CGROUP_SERVICES)),
            (std::vector<std::string>{"/shallow.service"}));
}

// loop.slice points back at system.slice. If the walk followed it, cron and systemd-journald would
// be found twice and the count would be 5 instead of 3.
TEST(CgroupWalk, ALinkIsNoGroup) {
  std::string root = desktopTree();
  ASSERT_EQ(symlink((root + "/system.slice").c_str(), (root + "/loop.slice").c_str()), 0);
  EXPECT_EQ(walkCgroups(root, CGROUP_SERVICES).groups.size(), 3u);
}

// ---- the source --------------------------------------------------------------------

TEST(CgroupSource, WithoutCgroupV2TheTreeSaysWhatIsMissing) {
  // The tree holds a group with a cpu.stat but no cgroup.controllers, so only the missing file can
  // make it unusable. The readings are still returned, with the reason in unusable and no groups.
  std::string v1 = vk::makeTempDir("cgroup-v1");
  group(v1, "/cpu/system.slice/cron.service");
  Snapshot snapshot;
  ProcSource source(snapshot);
  CgroupRequest request;
  request.root = v1;
  const CgroupReadings *r = source.cgroups(request);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->unusable, "no cgroup v2 at " + v1 + " (no cgroup.controllers)");
  EXPECT_TRUE(r->groups.empty());
}

// The message of a tree that may not be read: 0 when it names the file and
// the reason.
int unreadableTreeNamed(const std::string &root) {
  // Returns a number instead of using test macros because it may run in a child process, where the
  // exit status is what the parent gets back.
  Snapshot snapshot;
  ProcSource source(snapshot);
  CgroupRequest request;
  request.root = root;
  const CgroupReadings *r = source.cgroups(request);
  if (!r)
    return 10;
  return r->unusable == root + "/cgroup.controllers: Permission denied" ? 0 : 11;
}

TEST(CgroupSource, ATreeThatMayNotBeReadSaysWhy) {
  // Where another user may look: the build tree may be closed to others.
  char dir[] = "/tmp/vk-cgroup-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // Removes the directory however the test ends. A failed ASSERT and GTEST_SKIP both return from
  // the middle of the function, so a call at the end would be missed.
  struct Remove {
    std::string dir;
    ~Remove() { std::filesystem::remove_all(dir); }
  } remove{dir};
  // mkdtemp makes the directory open to its owner only. Others need to enter it for the check as
  // nobody.
  ASSERT_EQ(chmod(dir, 0755), 0);
  std::string root = std::string(dir) + "/cgroup";
  group(root, "/init.scope");
  vk::writeFile(root + "/cgroup.controllers", "cpu memory\n");
  // Comes after the write, which needs the permission this takes away.
  ASSERT_EQ(chmod((root + "/cgroup.controllers").c_str(), 0), 0);
  int status;
  // An ordinary user is stopped by the file's mode, so the check can run right here.
  if (geteuid() != 0) {
    status = unreadableTreeNamed(root);
  } else {
    // Root reads any file: the check runs as nobody.
    vk::RunResult r = vk::runInChild([&] {
      // The group has to change first: once the user is nobody, the process no longer has the
      // right to change its group.
      if (setgid(65534) != 0 || setuid(65534) != 0)
        return 20;
      // Tries a file that ought to be readable. If even that fails, the directories above are
      // closed, and a refusal for cgroup.controllers would prove nothing; the test is then skipped
      // instead of failed.
      if (access((root + "/init.scope/cpu.stat").c_str(), R_OK) != 0)
        return 21;
      return unreadableTreeNamed(root);
    });
    status = r.status;
    if (status == 21)
      GTEST_SKIP() << "the user nobody cannot reach the test's directory " << root;
  }
  EXPECT_EQ(status, 0) << "10: no readings, 11: another message, 20: could not become nobody";
}

TEST(CgroupSource, ReadsEachGroupOncePerTickAndFindsGroupsThatCome) {
  std::string root = desktopTree();
  Snapshot snapshot;
  ProcSource source(snapshot);
  CgroupRequest request;
  request.root = root;
  request.kinds = CGROUP_SERVICES;
  {
    // One tick covers both calls below. The second has to return the very same readings, which
    // shows that the groups are not read again within a tick.
    Snapshot::Tick tick(snapshot);
    const CgroupReadings *a = source.cgroups(request);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->unusable, "");
    EXPECT_EQ(a->groups.size(), 3u);
    EXPECT_EQ(source.cgroups(request), a);
  }
  // A group that comes is found within a walk's period; one that goes is
  // left out at once.
  group(root, "/system.slice/new.service");
  vk::writeFile(root + "/system.slice/cron.service/cpu.stat", "");
  // Only cpu.stat goes and the directory stays, which is enough for the group to count as gone.
  ASSERT_EQ(unlink((root + "/system.slice/cron.service/cpu.stat").c_str()), 0);
  bool found = false;
  // A new walk falls due within WALK_EVERY ticks, so the new group may take that long to appear.
  // The group that went must be absent in each of these ticks, including those before the next
  // walk.
  for (unsigned i = 0; i < CgroupTree::WALK_EVERY && !found; i++) {
    // A tick for each pass, since readings are shared within one.
    Snapshot::Tick tick(snapshot);
    const CgroupReadings *r = source.cgroups(request);
    for (const CgroupGroup &g : r->groups) {
      EXPECT_NE(g.path, "/system.slice/cron.service");
      found = found || g.path == "/system.slice/new.service";
    }
  }
  EXPECT_TRUE(found);
}

// ---- the ranking -----------------------------------------------------------------

CgroupGroup busy(const std::string &path, uint64_t user, uint64_t system, uint64_t throttled = 0) {
  CgroupGroup g;
  g.path = path;
  // Drops the leading slash, so the group /a has the title a.
  g.title = path.substr(1);
  // Marks the CPU counters as present; memory stays unset, and tests that need it fill it in
  // themselves.
  g.cpu.haveUsage = g.cpu.haveUser = g.cpu.haveSystem = g.cpu.haveThrottled = true;
  g.cpu.userUsec = user;
  g.cpu.systemUsec = system;
  g.cpu.usageUsec = user + system;
  g.cpu.nrThrottled = throttled;
  return g;
}

// Groups whose counters grow by the given user and system time at each
// sample, of one second and 1e6 us of machine time.
struct Growth {
  const char *path;
  uint64_t user, system;
};

// The clock and the running totals, kept by the caller so that several calls of run continue one
// history. Starting over with a new ranking needs a new Counters.
struct Counters {
  int t = 1;
  std::map<std::string, std::pair<uint64_t, uint64_t>> totals;
};

// Feeds the ranking totals, as the kernel reports them, and not growth. With 1e6 us of machine
// time per sample, a growth of 100000 is a share of 0.1. A group left out of growth is missing
// from the readings, which to the ranking means that it has gone.
void run(CgroupRanking &ranking, const std::vector<Growth> &growth, int samples, Counters &c) {
  for (int s = 0; s < samples; s++, c.t++) {
    CgroupReadings r;
    for (const Growth &g : growth) {
      auto &total = c.totals[g.path];
      total.first += g.user;
      total.second += g.system;
      r.groups.push_back(busy(g.path, total.first, total.second));
    }
    ranking.takeSample(r, 1e6, c.t);
  }
}

// An unused row appears as a dash, so the result always has as many entries as the ranking has
// rows.
std::vector<std::string> titles(const CgroupRanking &ranking) {
  std::vector<std::string> out;
  for (int i = 0; i < ranking.rows(); i++)
    out.push_back(ranking.row(i).shown ? ranking.row(i).title : "-");
  return out;
}

TEST(CgroupRanking, RowsHoldTheBusiestGroupsWithTheirShares) {
  vk::FakeSource source;
  CgroupRanking ranking(source, CgroupRequest(), 3, CgroupSort::Cpu);
  Counters t;
  // Shares of 0.01, 0.4, 0.1 and 0. The same growth in all five samples keeps the shares steady,
  // so they can be compared with exact numbers. /d is idle and there are only three rows.
  run(ranking, {{"/a", 10000, 0}, {"/b", 300000, 100000}, {"/c", 50000, 50000}, {"/d", 0, 0}}, 5,
      t);
  EXPECT_EQ(titles(ranking), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_DOUBLE_EQ(ranking.row(0).user, 0.3);
  EXPECT_DOUBLE_EQ(ranking.row(0).system, 0.1);
  EXPECT_DOUBLE_EQ(ranking.row(1).user, 0.05);
  // Fewer groups than rows: the rest stay empty.
  CgroupRanking wide(source, CgroupRequest(), 3, CgroupSort::Cpu);
  t = Counters();
  // Two samples are the fewest that give a difference between counters.
  run(wide, {{"/a", 10000, 0}}, 2, t);
  EXPECT_EQ(titles(wide), (std::vector<std::string>{"a", "-", "-"}));
}

TEST(CgroupRanking, AGroupAboutAsBusyDoesNotTakeARow) {
  vk::FakeSource source;
  CgroupRanking ranking(source, CgroupRequest(), 1, CgroupSort::Cpu);
  Counters t;
  run(ranking, {{"/a", 100000, 0}, {"/b", 110000, 0}}, 1, t);
  // With 0.1 against 0.05 over ten samples, a gets the only row.
  run(ranking, {{"/a", 100000, 0}, {"/b", 50000, 0}}, 10, t);
  ASSERT_EQ(titles(ranking), (std::vector<std::string>{"a"}));
  // b a little busier than a, for long: a keeps its row.
  run(ranking, {{"/a", 100000, 0}, {"/b", 110000, 0}}, 30, t);
  // b runs at 0.11 against 0.1, which is not enough of a lead to take the row even after 30
  // samples. This keeps rows from flickering between groups that are nearly equal.
  EXPECT_EQ(titles(ranking), (std::vector<std::string>{"a"}));
}

TEST(CgroupRanking, AGroupClearlyBusierTakesTheRowWithinAFewSamples) {
  vk::FakeSource source;
  CgroupRanking ranking(source, CgroupRequest(), 1, CgroupSort::Cpu);
  Counters t;
  run(ranking, {{"/a", 100000, 0}, {"/b", 50000, 0}}, 10, t);
  ASSERT_EQ(titles(ranking), (std::vector<std::string>{"a"}));
  int samples = 0;
  // Feeds one sample at a time to count how many it takes until b, now twice as busy as a, has the
  // row. The bound of 10 ends the loop if b never gets it.
  while (titles(ranking)[0] != "b" && samples < 10) {
    run(ranking, {{"/a", 100000, 0}, {"/b", 200000, 0}}, 1, t);
    samples++;
  }
  EXPECT_EQ(titles(ranking), (std::vector<std::string>{"b"}));
  // Together with the next check this allows 2 to 5 samples: a short burst must not move a row,
  // but a lasting change has to show soon.
  EXPECT_GT(samples, 1) << "a single sample moved the row";
  EXPECT_LE(samples, 5);
}

TEST(CgroupRanking, RowsKeepTheirOrderBetweenGroupsAboutAsBusy) {
  vk::FakeSource source;
  CgroupRanking ranking(source, CgroupRequest(), 2, CgroupSort::Cpu);
  Counters t;
  run(ranking, {{"/a", 100000, 0}, {"/b", 90000, 0}}, 10, t);
  ASSERT_EQ(titles(ranking), (std::vector<std::string>{"a", "b"}));
  // b leads by 5 percent only, so the two rows do not trade places. At three times the load of a,
  // further down, they do.
  run(ranking, {{"/a", 100000, 0}, {"/b", 105000, 0}}, 20, t);
  EXPECT_EQ(titles(ranking), (std::vector<std::string>{"a", "b"}));
  run(ranking, {{"/a", 100000, 0}, {"/b", 300000, 0}}, 20, t);
  EXPECT_EQ(titles(ranking), (std::vector<std::string>{"b", "a"}));
}

TEST(CgroupRanking, AGroupThatGoesLeavesItsRow) {
  vk::FakeSource source;
  CgroupRanking ranking(source, CgroupRequest(), 2, CgroupSort::Cpu);
  Counters t;
  run(ranking, {{"/a", 100000, 0}, {"/b", 50000, 0}}, 3, t);
  // A single sample without a is enough. The margin that protects a row from busier groups does
  // not hold it for a group that is gone; b moves up and the second row is empty.
  run(ranking, {{"/b", 50000, 0}}, 1, t);
  EXPECT_EQ(titles(ranking), (std::vector<std::string>{"b", "-"}));
}

TEST(CgroupRanking, ThrottlingAndOomKillsHoldTheRowForTheSample) {
  vk::FakeSource source;
  CgroupRanking ranking(source, CgroupRequest(), 2, CgroupSort::Cpu);
  CgroupMemory memory;
  memory.haveCurrent = memory.haveOomKills = true;
  memory.current = 1 << 20;
  // Only /b has an entry in the source's memory figures, so /a should end up without any.
  source.cgroupMemories["/b"] = memory;
  // The totals are the rate times t, so t has to rise by one at each call to give shares of 0.2
  // and 0.1. That keeps a in row 0 and b in row 1 throughout.
  auto sample = [&](uint64_t throttled, double t) {
    CgroupReadings r;
    r.groups.push_back(busy("/a", 200000 * (uint64_t)t, 0, throttled));
    r.groups.push_back(busy("/b", 100000 * (uint64_t)t, 0));
    ranking.takeSample(r, 1e6, t);
  };
  sample(5, 1);
  // The count stays at 5 between the samples. What holds a row is a rise, not a count above zero.
  sample(5, 2);
  EXPECT_FALSE(ranking.row(0).held);
  EXPECT_FALSE(ranking.row(1).held);
  EXPECT_TRUE(ranking.row(1).haveMemory);
  EXPECT_EQ(ranking.row(1).memory, 1 << 20);
  // The count goes from 5 to 7, so a's row is held. The next sample repeats 7 and releases it.
  sample(7, 3);
  EXPECT_TRUE(ranking.row(0).held);
  sample(7, 4);
  EXPECT_FALSE(ranking.row(0).held);
  // Changes the source between two samples. The ranking picks up the new count at the next one and
  // holds b's row for that sample only.
  source.cgroupMemories["/b"].oomKills = 1;
  sample(7, 5);
  EXPECT_TRUE(ranking.row(1).held);
  sample(7, 6);
  EXPECT_FALSE(ranking.row(1).held);
  EXPECT_FALSE(ranking.row(0).haveMemory);
}

TEST(CgroupRanking, NoSampleWithoutMachineTime) {
  vk::FakeSource source;
  CgroupRanking ranking(source, CgroupRequest(), 1, CgroupSort::Cpu);
  Counters t;
  run(ranking, {{"/a", 100000, 0}}, 3, t); // 300000 us
  CgroupReadings r;
  r.groups.push_back(busy("/a", 400000, 0));
  // No machine time has passed, so no share can be worked out, and the row keeps 0.1.
  ranking.takeSample(r, 0, 10);
  EXPECT_DOUBLE_EQ(ranking.row(0).user, 0.1);
  // The next sample with time counts the counters since the last one taken.
  r.groups[0] = busy("/a", 500000, 0);
  // (500000 - 300000) / 2e6 gives 0.1. Had the sample without time moved the starting point to
  // 400000, the share would be 0.05.
  ranking.takeSample(r, 2e6, 11);
  EXPECT_DOUBLE_EQ(ranking.row(0).user, 0.1);
}

TEST(CgroupRanking, ByMemory) {
  vk::FakeSource source;
  CgroupRanking ranking(source, CgroupRequest(), 2, CgroupSort::Memory);
  // Sorting by memory turns on the request for memory figures, though the request passed in did
  // not ask for them.
  EXPECT_TRUE(ranking.request().memory);
  CgroupReadings r;
  for (auto [path, bytes] : {std::pair<const char *, double>{"/a", 1e6}, {"/b", 9e8}, {"/c", 5e8}}) {
    // The CPU counters are all zero, so memory alone decides the order. /a has the least of the
    // three and finds no row among two.
    r.groups.push_back(busy(path, 0, 0));
    r.groups.back().memory.haveCurrent = true;
    r.groups.back().memory.current = bytes;
  }
  ranking.takeSample(r, 1e6, 1);
  ranking.takeSample(r, 1e6, 2);
  EXPECT_EQ(titles(ranking), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(ranking.row(0).memory, 9e8);
}

// ---- the resources -------------------------------------------------------------

TEST(CgroupResources, KindsAndSortWords) {
  unsigned kinds;
  std::string bad;
  // The text from the exclamation mark on is a remark, so the word all in it does not count.
  EXPECT_TRUE(CgroupMeter::readKinds("apps services containers ! or all", kinds, bad));
  EXPECT_EQ(kinds, (unsigned)(CGROUP_APPS | CGROUP_SERVICES | CGROUP_CONTAINERS));
  EXPECT_TRUE(CgroupMeter::readKinds("ALL", kinds, bad));
  EXPECT_EQ(kinds, (unsigned)CGROUP_ALL_LEAVES);
  // An unknown word makes the call fail and is handed back in bad, but the kinds read before it
  // are kept, so apps still counts.
  EXPECT_FALSE(CgroupMeter::readKinds("apps vms", kinds, bad));
  EXPECT_EQ(kinds, (unsigned)CGROUP_APPS);
  EXPECT_EQ(bad, "vms");
  // Empty text is no error. It asks for no kinds at all and clears what the last call left.
  EXPECT_TRUE(CgroupMeter::readKinds("", kinds, bad));
  EXPECT_EQ(kinds, 0u);
  CgroupSort sort = CgroupSort::Cpu;
  EXPECT_TRUE(CgroupMeter::readSort("memory  ! remark", sort));
  EXPECT_EQ((int)sort, (int)CgroupSort::Memory);
  EXPECT_TRUE(CgroupMeter::readSort("CPU", sort));
  EXPECT_EQ((int)sort, (int)CgroupSort::Cpu);
  EXPECT_FALSE(CgroupMeter::readSort("io", sort));
  // The word has to match as a whole: cpus is refused although it begins with cpu.
  EXPECT_FALSE(CgroupMeter::readSort("cpus", sort));
}

} // namespace
