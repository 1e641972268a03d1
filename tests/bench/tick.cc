// Cost of one tick of the default window against the floor: bare reads of
// the kernel files the meters due in that tick need, each once.  Reported,
// never asserted.
//
//   bench_tick                      the live /proc
//   bench_tick --fixture=16         a generated tree of 16 processors
//   bench_tick --fixture=128,300    128 processors and 300 IRQ lines
//   bench_tick --face=monospace     the text in a scalable face (-fa)
//   bench_tick --xrm='*cpuFormat: all'  a resource line, as -xrm gives it
//   bench_tick --cgroups=50,1000,10000  the cgroup meter alone, once for each
//                                   generated cgroup v2 tree of that many groups
//
// A fixture run builds the tree and runs the benchmark again inside a
// private mount namespace with the tree over /proc (root only).

#include "support/harness.h" // first: it orders gtest before Xlib

#include "app/vorkell.h"
#include "meters/cgroupmeter.h"
#include "meters/intmeter.h"
#include "source/kernel/cgroupwalk.h"
#include "draw/meter.h"
#include "support/inprocess.h"
#include "support/processortree.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The face of --face, or empty for the core font.
static std::string face;
// The resource lines of --xrm, as -xrm gives them.
static std::vector<std::string> resources;

static Vorkell *application() {
  static Vorkell *app = nullptr;
  if (!app) {
    vk::isolateEnvironment();
    std::vector<std::string> args;
    if (!face.empty())
      args = {"-fa", face};
    for (const std::string &line : resources) {
      args.push_back("-xrm");
      args.push_back(line);
    }
    app = vk::newInProcessApp(args);
    vk::waitUntil([] {
      app->checkevent();
      return app->exposedOnce() && app->visible();
    });
  }
  return app;
}

// ---- the floor ---------------------------------------------------------------

// What a meter reads each time it is due; a null file is a system call.
struct Need {
  const char *meter;
  const char *file;
};
static const Need NEEDS[] = {
    {"CPUMeter", "/proc/stat"},      {"IntMeter", "/proc/interrupts"},
    {"MemMeter", "/proc/meminfo"},   {"SwapMeter", nullptr},
    {"PageMeter", "/proc/vmstat"},   {"DiskMeter", "/proc/vmstat"},
    {"LoadMeter", "/proc/loadavg"},  {"NetMeter", "/proc/net/dev"},
    {"CgroupMeter", "/proc/stat"},
};

// The cpu.stat of every group the cgroup meter reads, read by its first
// row: the groups of the default kinds, as many as it reads.
static const char CGROUP_ROOT[] = "/sys/fs/cgroup";
static std::vector<std::string> cgroupFiles() {
  std::vector<std::string> files;
  for (const CgroupPlace &p :
       walkCgroups(CGROUP_ROOT, CGROUP_APPS | CGROUP_SERVICES | CGROUP_CONTAINERS).groups)
    files.push_back(CGROUP_ROOT + p.path + "/cpu.stat");
  return files;
}

static char floorBuffer[1 << 20];

static void readOnce(const char *path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0)
    return;
  while (read(fd, floorBuffer, sizeof floorBuffer) > 0) {
  }
  close(fd);
}

// What the meters due at one tick number need: each file once, and the
// system call at most once.
struct FloorTick {
  std::vector<const char *> files;
  bool sysinfo = false;
  const std::vector<std::string> *cgroups = nullptr;
};

// The interrupt meter keeps the base class's name, which its warnings show.
static const char *kindOf(Meter *m) {
  return dynamic_cast<IntMeter *>(m) ? "IntMeter" : m->name();
}

static long gcd(long a, long b) { return b ? gcd(b, a % b) : a; }

// The floor's work for every tick number in one period of the priorities,
// worked out before timing, so that only the reads themselves are timed.
static std::vector<FloorTick> floorSchedule(Vorkell *app) {
  long period = 1;
  for (int i = 1; i <= app->meterCount(); i++) {
    long p = app->meter(i)->priority();
    if (p > 0)
      period = period / gcd(period, p) * p;
  }
  std::vector<FloorTick> schedule((size_t)period);
  static const std::vector<std::string> groups = cgroupFiles();
  for (long tick = 0; tick < period; tick++) {
    FloorTick &due = schedule[(size_t)tick];
    for (int i = 1; i <= app->meterCount(); i++) {
      Meter *m = app->meter(i);
      if (m->priority() <= 0 || tick % m->priority() != 0)
        continue;
      if (std::strcmp(kindOf(m), "CgroupMeter") == 0)
        due.cgroups = &groups;
      for (const Need &n : NEEDS) {
        if (std::strcmp(n.meter, kindOf(m)) != 0)
          continue;
        if (!n.file) {
          due.sysinfo = true;
          continue;
        }
        bool seen = false;
        for (const char *d : due.files)
          seen = seen || std::strcmp(d, n.file) == 0;
        if (!seen)
          due.files.push_back(n.file);
      }
    }
  }
  return schedule;
}

static void floorTick(const FloorTick &due) {
  for (const char *file : due.files)
    readOnce(file);
  if (due.cgroups)
    for (const std::string &file : *due.cgroups)
      readOnce(file.c_str());
  if (due.sysinfo) {
    struct sysinfo info;
    sysinfo(&info);
  }
}

// ---- the benchmarks -------------------------------------------------------

using Clock = std::chrono::steady_clock;

// Every meter sampled and redrawn incrementally, as on each visible tick,
// beside the floor of the same tick: the two interleave, so a change in the
// machine's load falls on both alike, and they take turns to go first, so
// that neither always finds the file's pages warm from the other's read.
static void BM_DefaultTick(benchmark::State &state) {
  Vorkell *app = application();
  std::vector<FloorTick> schedule = floorSchedule(app);
  double vorkellSec = 0, floorSec = 0;
  // The meters count ticks from their first; so does this, across runs.
  static long tick = 0;
  for (auto _ : state) {
    long t = tick++;
    const FloorTick &due = schedule[(size_t)(t % (long)schedule.size())];
    auto a = Clock::now();
    if (t % 2)
      floorTick(due);
    else
      app->tick();
    auto b = Clock::now();
    if (t % 2)
      app->tick();
    else
      floorTick(due);
    auto c = Clock::now();
    double first = std::chrono::duration<double>(b - a).count();
    double second = std::chrono::duration<double>(c - b).count();
    double one = t % 2 ? second : first;
    vorkellSec += one;
    floorSec += t % 2 ? first : second;
    state.SetIterationTime(one);
  }
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  double n = (double)state.iterations();
  state.counters["vorkell_us"] = vorkellSec / n * 1e6;
  state.counters["floor_us"] = floorSec / n * 1e6;
  state.counters["ratio"] = floorSec > 0 ? vorkellSec / floorSec : 0;
  state.counters["maxRSS_KiB"] = (double)usage.ru_maxrss;
  state.counters["meters"] = app->meterCount();
}
BENCHMARK(BM_DefaultTick)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A full redraw, as after an exposure or a resize.
static void BM_FullRedraw(benchmark::State &state) {
  Vorkell *app = application();
  for (auto _ : state) {
    app->reallydraw();
    XSync(app->display(), False);
  }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

// ---- running in a fixture tree -------------------------------------------------

// A cgroup v2 tree of n groups as a desktop with containers lays it out:
// a tenth of them containers, three tenths apps, the rest services.
static void writeCgroupTree(vk::ProcFixture &fx, int n) {
  fx.overSys();
  std::string root = fx.sysRoot() + "/fs/cgroup"; // the tree goes over /sys
  vk::writeFile(root + "/cgroup.controllers", "cpuset cpu io memory pids\n");
  const std::string apps = "/user.slice/user-1000.slice/user@1000.service/app.slice";
  for (int i = 0; i < n; i++) {
    std::string k = std::to_string(i);
    std::string path = i % 10 == 0   ? "/system.slice/docker-" + std::string(64 - k.size(), 'a') + k + ".scope"
                       : i % 10 < 4 ? apps + "/app-gnome-app" + k + "-" + k + ".scope"
                                    : "/system.slice/unit" + k + ".service";
    unsigned long long user = 1000ull * (unsigned long long)(i + 1), system = user / 3;
    vk::writeFile(root + path + "/cpu.stat",
                  "usage_usec " + std::to_string(user + system) + "\nuser_usec " +
                      std::to_string(user) + "\nsystem_usec " + std::to_string(system) +
                      "\nnr_periods 0\nnr_throttled 0\nthrottled_usec 0\nnr_bursts 0\n"
                      "burst_usec 0\n");
    vk::writeFile(root + path + "/memory.current", std::to_string(1048576ull * (i + 1)) + "\n");
    vk::writeFile(root + path + "/memory.events",
                  "low 0\nhigh 0\nmax 0\noom 0\noom_kill 0\noom_group_kill 0\n");
  }
}

// The cgroup meter alone: every other meter of the default window off.
static const char *const CGROUP_ONLY[] = {"*load: False",        "*cpu: False",
                                          "*mem: False",         "*swap: False",
                                          "*page: False",        "*interrupts: False",
                                          "*cgroup: True",       "*cgroupPriority: 1"};

static int runInFixture(int argc, char **argv, int cpus, int irqs, int cgroups = 0) {
  std::string why;
  if (!vk::ProcFixture::available(&why)) {
    std::fprintf(stderr, "bench_tick: a fixture needs a private mount namespace: %s\n",
                 why.c_str());
    return 1;
  }
  vk::ProcFixture fx;
  vk::writeProcessorTree(fx, cpus, irqs);
  if (cgroups > 0)
    writeCgroupTree(fx, cgroups);
  std::vector<std::string> args;
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0)
    return 1;
  self[n] = '\0';
  args.push_back(self);
  for (int i = 1; i < argc; i++)
    if (std::strncmp(argv[i], "--fixture=", 10) != 0 && std::strncmp(argv[i], "--cgroups=", 10) != 0)
      args.push_back(argv[i]);
  if (cgroups > 0)
    for (const char *line : CGROUP_ONLY)
      args.push_back(std::string("--xrm=") + line);
  std::vector<std::string> wrapped = fx.wrap(args);
  std::vector<char *> cargv;
  for (std::string &s : wrapped)
    cargv.push_back(&s[0]);
  cargv.push_back(nullptr);
  if (cgroups > 0)
    std::printf("fixture: %d processors, the cgroup meter alone on %d groups\n", cpus, cgroups);
  else
    std::printf("fixture: %d processors, %d IRQ lines\n", cpus, irqs);
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    execvp(cargv[0], cargv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int main(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    if (std::strncmp(argv[i], "--cgroups=", 10) == 0) {
      int status = 0;
      for (const char *p = argv[i] + 10; *p; p += std::strcspn(p, ",") + (p[std::strcspn(p, ",")] ? 1 : 0))
        status |= runInFixture(argc, argv, 16, 24, std::atoi(p));
      return status;
    }
    if (std::strncmp(argv[i], "--fixture=", 10) == 0) {
      int cpus = 16, irqs = 24;
      std::sscanf(argv[i] + 10, "%d,%d", &cpus, &irqs);
      return runInFixture(argc, argv, cpus, irqs);
    }
  }
  int kept = 1;
  for (int i = 1; i < argc; i++) {
    if (std::strncmp(argv[i], "--face=", 7) == 0)
      face = argv[i] + 7;
    else if (std::strncmp(argv[i], "--xrm=", 6) == 0)
      resources.push_back(argv[i] + 6);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  argv[argc] = nullptr;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
