// Kernel files read once per tick through the real binary: how often each
// file is opened, that every meter still shows its own reading, and that a
// hostile file (endless, blocking, oversized) cannot hang the program.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/processortree.h"

#include <X11/Xutil.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const int kBarX = 66, kBarWidth = 112;

// The window holds only the meters switched on in on, with the 6x10 font,
// so that bars start at x 66 and are 112 wide.
std::vector<std::string> args(const std::string &title,
                              const std::vector<std::string> &on,
                              const std::string &geometry = "184x158") {
  std::vector<std::string> v = {"-title", title, "-geometry", geometry,
                                "-font", "6x10"};
  for (const char *m : {"load", "cpu", "mem", "swap", "page", "int"}) {
    bool wanted = std::find(on.begin(), on.end(), m) != on.end();
    v.push_back(std::string(wanted ? "+" : "-") + m);
  }
  return v;
}

class Snapshot : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_PROC_FIXTURE();
    vk::DisplayTest::SetUp();
  }
};

// ---- hostile files ---------------------------------------------------------

// A file that never ends and a FIFO that no one writes to are no regular
// files: each counts as a file that cannot be opened, with that file's
// usual message and ending, instead of a program spinning or blocked in
// open before its window appears.
TEST_F(Snapshot, EndlessAndBlockingFilesCountAsUnopenable) {
  enum Kind { ZERO_LINK, FIFO };
  const struct {
    const char *meter;
    const char *file;
    Kind kind;
    int status;
  } cases[] = {
      {"cpu", "stat", ZERO_LINK, 1},      {"cpu", "stat", FIFO, 1},
      {"mem", "meminfo", ZERO_LINK, 1},   {"mem", "meminfo", FIFO, 1},
      {"int", "interrupts", ZERO_LINK, 1}, {"int", "version", FIFO, 1},
      {"load", "loadavg", ZERO_LINK, 1},  {"load", "loadavg", FIFO, 1},
  };
  for (const auto &c : cases) {
    std::string what = std::string(c.file) + (c.kind == FIFO ? " as a FIFO" : " -> /dev/zero");
    vk::ProcFixture fx("loadint");
    std::string path = fx.root() + "/" + c.file;
    fx.remove(c.file);
    if (c.kind == FIFO)
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << what;
    else
      ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0) << what;
    vk::RunResult r = vk::runToEnd(
        fx.wrap(vk::vorkellArgv(args("vk-hostile", {c.meter}))), vk::cleanEnv(), 60);
    EXPECT_FALSE(r.timedOut) << what;
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.err, std::string("Can not open file : /proc/") + c.file + "\n") << what;
  }
}

// A file far larger than any kernel file is read only up to the cap: the
// meters work on what comes first, and q ends the program.
TEST_F(Snapshot, AnOversizedFileIsReadUpToTheCap) {
  vk::ProcFixture fx("loadint");
  fx.write("loadavg", "7.50 6.20 5.10 9/301 4711\n");
  fx.write("stat", vk::processorStat(2));
  // 4 GiB, nearly all of it a hole: cheap to make, endless to read whole.
  for (const char *file : {"loadavg", "stat"})
    ASSERT_EQ(truncate((fx.root() + "/" + file).c_str(), 4LL << 30), 0);
  vk::Process p(fx.wrap(vk::vorkellArgv(args("vk-oversized", {"load", "cpu"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-oversized", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  // A load of 7.5 is critical: the bar turns to loadCritColor (red).
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, kBarX + 10, 17 + 20, px("red")))
      << p.errSoFar();
  quit(p, w);
}

// ---- one open per tick ------------------------------------------------------

// Counts of successful openat calls by path in an strace log.
std::map<std::string, int> opensByPath(const std::string &log) {
  std::map<std::string, int> counts;
  size_t pos = 0;
  while ((pos = log.find("openat(", pos)) != std::string::npos) {
    size_t q1 = log.find('"', pos);
    size_t q2 = q1 == std::string::npos ? q1 : log.find('"', q1 + 1);
    size_t eol = log.find('\n', pos);
    if (q2 == std::string::npos)
      break;
    std::string line = log.substr(pos, eol == std::string::npos ? eol : eol - pos);
    if (line.find("= -1") == std::string::npos)
      counts[log.substr(q1 + 1, q2 - q1 - 1)]++;
    pos = q2;
  }
  return counts;
}

struct Row {
  int y, height;
};

// Every bar has a one-pixel frame in black; the column just left of the
// bars shows the frames and nothing else.
std::vector<Row> rowsOf(XImage *img, int height, unsigned long black) {
  std::vector<Row> rows;
  for (int y = 0; y < height; y++) {
    if (XGetPixel(img, kBarX - 1, y) != black)
      continue;
    int end = y;
    while (end + 1 < height && XGetPixel(img, kBarX - 1, end + 1) == black)
      end++;
    rows.push_back({y + 1, end - y - 2});
    y = end;
  }
  return rows;
}

// The middle column of cell i of a row of n bits.
int cellMiddle(int i, int n) {
  int left = i == 0 ? kBarX : kBarX + (i * (kBarWidth + 1)) / n + 1;
  int right = i == n - 1 ? kBarX + kBarWidth
                         : kBarX + ((i + 1) * (kBarWidth + 1)) / n - 1;
  return (left + right) / 2;
}

// On 16 processors a tick opens /proc/stat and /proc/interrupts once each,
// where every one of the 16 CPU and 16 interrupt meters used to open its
// own copy; the load meter, due at every tick too, counts the ticks.  All
// rows still show their own line and column.
TEST_F(Snapshot, OneOpenOfEachFilePerTickOnSixteenProcessors) {
  if (access("/usr/bin/strace", X_OK) != 0)
    GTEST_SKIP() << "needs strace (scripts/install-deps.sh installs it)";
  const int cpus = 16;
  vk::ProcFixture fx;
  vk::writeProcessorTree(fx, cpus, cpus);
  std::string log = vk::makeTempDir("strace") + "/openat.log";
  std::vector<std::string> a = vk::vorkellArgv(args("vk-opens", {"load", "cpu", "int"}, "184x740+0+0"));
  for (const char *r : {"*loadPriority: 1", "*cpuPriority: 1", "*intPriority: 1",
                        "*cpuDecay: False", "*samplesPerSec: 2", "*cpuFormat: all",
                        "*intFormat: all"}) {
    a.push_back("-xrm");
    a.push_back(r);
  }
  a.insert(a.begin(), {"strace", "-f", "-qq", "-e", "trace=openat", "-o", log});
  // The leak checker cannot work under a tracer; everything else stays on.
  vk::Process p(fx.wrap(a),
                vk::cleanEnv({"ASAN_OPTIONS=halt_on_error=1:detect_leaks=0:exitcode=66"}));
  Window w = vk::waitForWindow(dpy_, "vk-opens", p, 60);
  ASSERT_NE(w, 0u) << p.errSoFar();

  unsigned long black = px("black"), user = px("blue"), idle = px("green2");
  unsigned long on = px("red"), off = px("blue");
  std::string why;
  // The first sample is since boot: processor k is busy (k + 1) / 17 of the
  // time, and only IRQ k has a count in column k, so its cell alone is lit
  // until the next sample.
  auto ownReadings = [&] {
    XWindowAttributes wa;
    why = "no picture of the window";
    if (!XGetWindowAttributes(dpy_, w, &wa))
      return false;
    XImage *img = XGetImage(dpy_, w, 0, 0, wa.width, wa.height, AllPlanes, ZPixmap);
    if (!img)
      return false;
    std::vector<Row> rows = rowsOf(img, wa.height, black);
    bool good = rows.size() == 1 + 2 * cpus;
    why = "rows: " + std::to_string(rows.size());
    for (int k = 0; good && k < cpus; k++) {
      const Row &r = rows[1 + k];
      int width = (int)std::lround(kBarWidth * (k + 1.0) / (cpus + 1));
      int y = r.y + r.height / 2;
      good = XGetPixel(img, kBarX + width - 3, y) == user &&
             XGetPixel(img, kBarX + width + 3, y) == idle;
      why = "CPU row " + std::to_string(k);
    }
    for (int k = 0; good && k < cpus; k++) {
      const Row &r = rows[1 + cpus + k];
      int y = r.y + r.height / 2;
      for (int i = 0; good && i < cpus; i++)
        good = XGetPixel(img, cellMiddle(i, cpus), y) == (i == k ? on : off);
      why = "interrupt row " + std::to_string(k);
    }
    XDestroyImage(img);
    return good;
  };
  EXPECT_TRUE(vk::waitUntil(ownReadings, 60)) << why;

  // A few more ticks, then a count of the opens.
  std::map<std::string, int> opens;
  auto enoughTicks = [&] {
    opens = opensByPath(vk::readFile(log));
    return opens["/proc/loadavg"] >= 4;
  };
  EXPECT_TRUE(vk::waitUntil(enoughTicks, 60));
  vk::sendKey(dpy_, w, "q");
  ASSERT_TRUE(p.wait(60));
  EXPECT_EQ(p.result().status, 0) << p.result().err;

  opens = opensByPath(vk::readFile(log));
  // Start-up reads each once for all the meters it builds, the load
  // meter's file too.
  int ticks = opens["/proc/loadavg"] - 1;
  EXPECT_GE(ticks, 3);
  EXPECT_EQ(opens["/proc/stat"], ticks + 1);
  EXPECT_EQ(opens["/proc/interrupts"], ticks + 1);
  EXPECT_EQ(opens["/proc/version"], 1);
}

} // namespace
