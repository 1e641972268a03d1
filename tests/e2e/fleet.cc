// A fleet through the binary: a real Prometheus server on a free local port
// scraping real node exporters over fixture trees, once a second.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/exporter.h"
#include "support/harness.h"
#include "support/prometheus.h"
#include "support/rowpicture.h"
#include "source/fleet/machinenames.h"
#include "x11/colorscheme.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <thread>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string TREE = std::string(VORKELL_FIXTURES) + "/exporter/tree/proc/";

// With the 6x10 font a row is 12 pixels, the first below a legend line and
// the margin; a bar's interior is 36 pixels wide, as a host window's of
// width 106 is.
const int PITCH = 12, TOP = 17, HOST_WIDTH = 107;

std::string statText(int user, int system, int idle) {
  char text[512];
  std::snprintf(text, sizeof text,
                "cpu  %d 0 %d %d 0 0 0 0 0 0\n"
                "cpu0 %d 0 %d %d 0 0 0 0 0 0\n"
                "intr 1 0\nctxt 1\nbtime 1062191376\nprocesses 1\nprocs_running 1\n"
                "procs_blocked 0\n",
                user, system, idle, user, system, idle);
  return text;
}

std::string meminfo(int freeKb, int cachedKb) {
  char text[512];
  std::snprintf(text, sizeof text,
                "MemTotal:        2048000 kB\nMemFree:         %d kB\nMemAvailable:    1500000 kB\n"
                "Buffers:          100000 kB\nCached:          %d kB\nShmem:  20000 kB\n"
                "SwapTotal:       1000000 kB\nSwapFree:         %d kB\n",
                freeKb, cachedKb, 1000000 - freeKb / 4);
  return text;
}

struct Box {
  std::string instance;
  std::unique_ptr<vk::ProcFixture> tree;
  std::unique_ptr<vk::Exporter> exporter;
};

// One pixel row of a window: the stretches between two frame pixels that
// show no background (the bars' insides), each as runs of one colour.
struct Run {
  int start, end; // from the bar's left edge, end exclusive
  unsigned long pixel;
};
using Bar = std::vector<Run>;

std::vector<Bar> barsOnLine(Display *dpy, Window w, int y) {
  XWindowAttributes a;
  std::vector<Bar> bars;
  if (!XGetWindowAttributes(dpy, w, &a) || y < 0 || y >= a.height)
    return bars;
  XImage *img = XGetImage(dpy, w, 0, y, a.width, 1, AllPlanes, ZPixmap);
  if (!img)
    return bars;
  unsigned long frame = vk::namedPixel(dpy, "black"), bg = vk::namedPixel(dpy, "grey77");
  int x = 0;
  while (x < a.width) {
    while (x < a.width && XGetPixel(img, x, 0) != frame)
      x++;
    int start = x + 1, end = start;
    while (end < a.width && XGetPixel(img, end, 0) != frame)
      end++;
    bool inside = end < a.width && end - start >= 4;
    for (int i = start; inside && i < end; i++)
      inside = XGetPixel(img, i, 0) != bg;
    if (inside) {
      Bar b;
      for (int i = start; i < end; i++) {
        unsigned long p = XGetPixel(img, i, 0);
        if (b.empty() || b.back().pixel != p)
          b.push_back({i - start, i - start + 1, p});
        else
          b.back().end++;
      }
      bars.push_back(b);
    }
    x = end;
  }
  XDestroyImage(img);
  return bars;
}

// The same fields at the same places along the bar, give or take a
// pixel where the arithmetic of one bar rounds otherwise: a field one bar
// has no pixel of may be a pixel wide in the other.
bool sameFields(const Bar &a, const Bar &b, std::string *why) {
  if (a.empty() || b.empty()) {
    *why = "no bar";
    return false;
  }
  double wa = a.back().end, wb = b.back().end;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Each field is cut down to whole pixels: the k-th edge may lie k
    // pixels short.
    double slack = (double)(i + 1) / wa + (double)(j + 1) / wb;
    if (a[i].pixel == b[j].pixel) {
      if (std::abs(a[i].end / wa - b[j].end / wb) > slack) {
        *why = "a field ends at " + std::to_string(a[i].end) + " of " + std::to_string((int)wa) +
               " and at " + std::to_string(b[j].end) + " of " + std::to_string((int)wb);
        return false;
      }
      i++, j++;
    } else if (a[i].end - a[i].start <= 1) {
      i++;
    } else if (b[j].end - b[j].start <= 1) {
      j++;
    } else {
      *why = "different colours at " + std::to_string(a[i].start) + " and " +
             std::to_string(b[j].start);
      return false;
    }
  }
  return true;
}

class Fleet : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_EXPORTER();
    VK_REQUIRE_PROMETHEUS();
    vk::DisplayTest::SetUp();
  }

  Box &addBox(const std::string &instance, int freeKb, int cachedKb, const char *load) {
    Box b;
    b.instance = instance;
    b.tree.reset(new vk::ProcFixture);
    for (const char *f : {"vmstat", "diskstats", "interrupts", "net/dev"})
      b.tree->write(f, vk::readFile(TREE + f));
    b.tree->write("meminfo", meminfo(freeKb, cachedKb));
    b.tree->write("loadavg", std::string(load) + " 0.50 0.30 1/100 1234\n");
    b.tree->write("stat", statText(1000, 1000, 10000));
    b.exporter.reset(new vk::Exporter(b.tree->root(), ""));
    boxes_.push_back(std::move(b));
    return boxes_.back();
  }

  // Three machines of their own memory and load.
  void addThreeBoxes() {
    addBox("box1:9100", 500000, 600000, "0.50");
    addBox("box2:9100", 900000, 300000, "1.70");
    addBox("box3:9100", 200000, 900000, "3.20");
  }

  std::vector<vk::PromTarget> targets() const {
    std::vector<vk::PromTarget> t;
    for (const Box &b : boxes_)
      t.push_back({b.exporter->address(), b.instance});
    return t;
  }
  std::vector<std::string> instances() const {
    std::vector<std::string> v;
    for (const Box &b : boxes_)
      v.push_back(b.instance);
    return v;
  }

  // A server over every box, each scraped at least once.
  std::unique_ptr<vk::Prometheus> serve() {
    for (const Box &b : boxes_)
      EXPECT_TRUE(b.exporter->ok()) << b.exporter->why();
    auto p = std::make_unique<vk::Prometheus>(vk::promConfig(targets()));
    EXPECT_TRUE(p->ok()) << p->why();
    if (p->ok()) {
      EXPECT_TRUE(p->waitUntilScraped(instances()));
    }
    return p;
  }

  std::vector<std::string> fleetArgs(const vk::Prometheus &p, const std::string &meters,
                                     const std::vector<std::string> &more = {}) {
    std::vector<std::string> v = {"-prometheus", p.url(), "-fleet", "job=\"node\"", "-xrm",
                                  "*fleetMeters: " + meters, "-xrm", "*fleetSamplesPerSec: 4"};
    v.insert(v.end(), more.begin(), more.end());
    return v;
  }

  std::vector<Box> boxes_;
};

// Each row's bars cut where the machine's own window, read through the same
// server, cuts its bars: processors, memory, load and swap, once the
// processors' counters have moved (a window's first processor bar is the
// time since boot, a rate's is the time of its range).  The relabelled
// instances name the rows.
TEST_F(Fleet, EachRowDrawsAsItsMachinesOwnWindow) {
  addThreeBoxes();
  auto prom = serve();
  ASSERT_TRUE(prom->ok());

  vk::Process fleet(vk::vorkellArgv(fleetArgs(*prom, "load cpu mem swap")), vk::cleanEnv());
  Window fw = vk::waitForWindow(dpy_, "vorkell: 3 machines", fleet);
  ASSERT_NE(fw, 0u) << fleet.errSoFar();

  std::vector<std::unique_ptr<vk::Process>> hosts;
  std::vector<Window> hw;
  for (size_t i = 0; i < boxes_.size(); i++) {
    std::string name = vk::hostPart(boxes_[i].instance);
    std::string geometry = "184x200+" + std::to_string(350 + 200 * i) + "+0";
    hosts.emplace_back(new vk::Process(
        vk::vorkellArgv({"-prometheus", prom->url(), "-host", name, "-geometry", geometry,
                         "-font", "6x10", "+load", "+cpu", "+mem", "+swap", "-page", "-int",
                         "-net", "-disk", "-wireless", "-xrm", "*cpuFormat: single", "-xrm",
                         "*cpuDecay: False", "-xrm", "*memDecay: False"}),
        vk::cleanEnv()));
    // The machine's name, not the server's, in the default title.
    hw.push_back(vk::waitForWindow(dpy_, "vorkell@" + name, *hosts.back()));
    ASSERT_NE(hw.back(), 0u) << hosts.back()->errSoFar();
  }

  auto compare = [&](std::string &why) {
    for (size_t i = 0; i < boxes_.size(); i++) {
      std::vector<vk::RowBar> rows = vk::rowBars(dpy_, hw[i]);
      std::vector<Bar> fleetBars = barsOnLine(dpy_, fw, TOP + (int)i * PITCH + 5);
      if (rows.size() != 4 || fleetBars.size() != 4) {
        why = "row " + std::to_string(i) + ": " + std::to_string(rows.size()) + " host bars, " +
              std::to_string(fleetBars.size()) + " fleet bars";
        return false;
      }
      for (int k = 0; k < 4; k++) {
        std::vector<Bar> host = barsOnLine(dpy_, hw[i], rows[k].y + rows[k].height / 2);
        if (host.empty() || !sameFields(host.back(), fleetBars[k], &why)) {
          why = boxes_[i].instance + " meter " + std::to_string(k) + ": " + why;
          return false;
        }
      }
    }
    return true;
  };
  std::string why;
  // Each machine's processors busy in their own way.
  boxes_[0].tree->replace("stat", statText(1000 + 300, 1000 + 100, 10000 + 600));
  boxes_[1].tree->replace("stat", statText(1000 + 50, 1000 + 450, 10000 + 500));
  boxes_[2].tree->replace("stat", statText(1000 + 900, 1000 + 0, 10000 + 100));
  EXPECT_TRUE(vk::waitUntil(
      [&] {
        // Box3's processor is busy nine tenths of the time once the change
        // is seen: its bar begins with the user field.
        std::vector<Bar> b = barsOnLine(dpy_, fw, TOP + 2 * PITCH + 5);
        return b.size() == 4 && !b[1].empty() && b[1][0].pixel == vk::namedPixel(dpy_, "blue") &&
               b[1][0].end > 25 && compare(why);
      },
      60))
      << why;
  for (size_t i = 0; i < hosts.size(); i++)
    quit(*hosts[i], hw[i]);
  quit(fleet, fw);
}

std::string titleOf(Window w) { return vk::xprop(w, "WM_NAME"); }
bool titled(Window w, const std::string &text) {
  return titleOf(w).find("\"" + text + "\"") != std::string::npos;
}

// The bar on a row's middle line shows background on every other pixel.
bool hatched(const Bar &b, unsigned long bg) {
  int backgrounds = 0;
  for (const Run &r : b)
    backgrounds += r.pixel == bg ? r.end - r.start : 0;
  return b.size() > 10 && backgrounds * 3 > b.back().end;
}

// The middle line of the place's row, hatched runs and all: the bars are
// the stretches between frames there, background included.
std::vector<Bar> rowBarsOf(Display *dpy, Window w, int row) {
  XWindowAttributes a;
  std::vector<Bar> bars;
  if (!XGetWindowAttributes(dpy, w, &a))
    return bars;
  int y = TOP + row * PITCH + 5;
  XImage *img = XGetImage(dpy, w, 0, y, a.width, 1, AllPlanes, ZPixmap);
  if (!img)
    return bars;
  unsigned long frame = vk::namedPixel(dpy, "black");
  // A bar's frame runs the whole height of its row: its columns are black
  // on the line above the bar's top too.
  XImage *above = XGetImage(dpy, w, 0, TOP + row * PITCH, a.width, 1, AllPlanes, ZPixmap);
  for (int x = 0; above && x + 1 < a.width; x++) {
    if (XGetPixel(above, x, 0) != frame || XGetPixel(img, x, 0) != frame ||
        XGetPixel(above, x + 1, 0) != frame)
      continue;
    int end = x + 1;
    while (end < a.width && XGetPixel(above, end, 0) == frame)
      end++;
    Bar b;
    for (int i = x + 1; i < end - 1; i++) {
      unsigned long p = XGetPixel(img, i, 0);
      if (b.empty() || b.back().pixel != p)
        b.push_back({i - x - 1, i - x, p});
      else
        b.back().end++;
    }
    if (b.size())
      bars.push_back(b);
    x = end;
  }
  if (above)
    XDestroyImage(above);
  XDestroyImage(img);
  return bars;
}

// Rows sorted by name, numbers by their value, or busiest first by a
// meter: the load, highest first.
TEST_F(Fleet, RowsSortByNameOrByTheBusiest) {
  addBox("box10:9100", 500000, 600000, "0.50");
  addBox("box9:9100", 900000, 300000, "3.20");
  addBox("box2:9100", 200000, 900000, "1.70");
  auto prom = serve();
  ASSERT_TRUE(prom->ok());
  struct Case {
    const char *sort;
    std::vector<std::string> names;
  } cases[] = {{"name", {"box2", "box9", "box10"}}, {"load", {"box9", "box2", "box10"}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sort);
    vk::Process fleet(vk::vorkellArgv(fleetArgs(*prom, "mem load",
                                                {"-xrm", std::string("*fleetSort: ") + c.sort})),
                      vk::cleanEnv());
    Window fw = vk::waitForWindow(dpy_, "vorkell: 3 machines", fleet);
    ASSERT_NE(fw, 0u) << fleet.errSoFar();
    for (size_t i = 0; i < c.names.size(); i++)
      EXPECT_TRUE(vk::waitUntil([&] {
        return vk::showsText(dpy_, fw, 5, TOP + (int)i * PITCH + 9, c.names[i], px("black"));
      })) << c.names[i] << " is not row " << i;
    quit(fleet, fw);
  }
}

// Another label names the rows: the machine's own (nodename, from
// node_uname_info) or its target's (job, from up).
TEST_F(Fleet, AnotherLabelNamesTheRows) {
  addBox("box1:9100", 500000, 600000, "0.50");
  auto prom = serve();
  ASSERT_TRUE(prom->ok());
  std::string node = vk::hostName().substr(0, 23);
  struct Case {
    const char *label;
    std::string name;
  } cases[] = {{"nodename", node}, {"job", "node"}, {"instance", "box1"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    vk::Process fleet(vk::vorkellArgv(fleetArgs(*prom, "mem",
                                                {"-xrm", std::string("*fleetLabel: ") + c.label})),
                      vk::cleanEnv());
    Window fw = vk::waitForWindow(dpy_, "vorkell: 1 machine", fleet);
    ASSERT_NE(fw, 0u) << fleet.errSoFar();
    EXPECT_TRUE(vk::waitUntil(
        [&] { return vk::showsText(dpy_, fw, 5, TOP + 9, c.name, px("black")); }))
        << c.name;
    quit(fleet, fw);
  }
}

// A machine whose exporter stops is down at the server's next scrape: its
// row stays, hatched, and the title counts it; it comes back when the
// exporter answers again.
TEST_F(Fleet, AStoppedMachineIsDownUntilItAnswers) {
  addThreeBoxes();
  auto prom = serve();
  ASSERT_TRUE(prom->ok());
  vk::Process fleet(vk::vorkellArgv(fleetArgs(*prom, "cpu mem")), vk::cleanEnv());
  Window fw = vk::waitForWindow(dpy_, "vorkell: 3 machines", fleet);
  ASSERT_NE(fw, 0u) << fleet.errSoFar();
  unsigned long bg = px("grey77");
  EXPECT_TRUE(vk::waitUntil([&] {
    std::vector<Bar> b = rowBarsOf(dpy_, fw, 1);
    return b.size() == 2 && !hatched(b[1], bg);
  }));

  boxes_[1].exporter->kill();
  EXPECT_TRUE(vk::waitUntil([&] { return titled(fw, "vorkell: 3 machines, 1 down"); }))
      << titleOf(fw);
  EXPECT_TRUE(vk::waitUntil([&] {
    std::vector<Bar> down = rowBarsOf(dpy_, fw, 1), up = rowBarsOf(dpy_, fw, 2);
    return down.size() == 2 && hatched(down[0], bg) && hatched(down[1], bg) && up.size() == 2 &&
           !hatched(up[1], bg);
  }));

  ASSERT_TRUE(boxes_[1].exporter->restart());
  EXPECT_TRUE(vk::waitUntil([&] { return titled(fw, "vorkell: 3 machines"); })) << titleOf(fw);
  EXPECT_TRUE(vk::waitUntil([&] {
    std::vector<Bar> b = rowBarsOf(dpy_, fw, 1);
    return b.size() == 2 && !hatched(b[1], bg);
  }));
  quit(fleet, fw);
}

// A machine taken out of the server's configuration leaves at the next
// refresh after the server reloads it; one put in joins.
TEST_F(Fleet, MachinesLeaveAndJoinWithTheServersTargets) {
  addThreeBoxes();
  auto prom = serve();
  ASSERT_TRUE(prom->ok());
  vk::Process fleet(vk::vorkellArgv(fleetArgs(*prom, "mem")), vk::cleanEnv());
  Window fw = vk::waitForWindow(dpy_, "vorkell: 3 machines", fleet);
  ASSERT_NE(fw, 0u) << fleet.errSoFar();

  std::vector<vk::PromTarget> t = targets();
  t.pop_back();
  prom->reconfigure(vk::promConfig(t));
  EXPECT_TRUE(vk::waitUntil([&] { return titled(fw, "vorkell: 2 machines"); })) << titleOf(fw);
  EXPECT_TRUE(vk::waitUntil([&] { return rowBarsOf(dpy_, fw, 2).empty(); }));

  t.push_back({boxes_[2].exporter->address(), "box4:9100"});
  prom->reconfigure(vk::promConfig(t));
  EXPECT_TRUE(vk::waitUntil([&] { return titled(fw, "vorkell: 3 machines"); })) << titleOf(fw);
  EXPECT_TRUE(vk::waitUntil([&] { return rowBarsOf(dpy_, fw, 2).size() == 1; }));
  quit(fleet, fw);
}

// A token file's bearer token and a user and password in the address reach
// a server behind a proxy that asks for them; a token written anew is sent
// from the next refresh on; neither is ever printed.
TEST_F(Fleet, TokensAndPasswordsReachTheServer) {
  addBox("box1:9100", 500000, 600000, "0.50");
  auto prom = serve();
  ASSERT_TRUE(prom->ok());
  std::string home = vk::makeTempDir("fleet-token");
  std::string tokenFile = home + "/token";
  vk::writeFile(tokenFile, "first-s3cret\n");
  vk::AuthProxy proxy(prom->port(), "Authorization: Bearer first-s3cret");

  vk::Process fleet(
      vk::vorkellArgv({"-prometheus", proxy.url(), "-fleet", "", "-xrm", "*fleetMeters: mem",
                       "-xrm", "*fleetSamplesPerSec: 4", "-xrm", "*prometheusTokenFile: " + tokenFile}),
      vk::cleanEnv());
  Window fw = vk::waitForWindow(dpy_, "vorkell: 1 machine", fleet);
  ASSERT_NE(fw, 0u) << fleet.errSoFar();
  EXPECT_EQ(proxy.refused(), 0);

  proxy.require("Authorization: Bearer second-s3cret");
  vk::writeFile(tokenFile + ".new", "second-s3cret\n");
  rename((tokenFile + ".new").c_str(), tokenFile.c_str());
  int passed = proxy.passed();
  EXPECT_TRUE(vk::waitUntil([&] { return proxy.passed() > passed + 4; }));
  EXPECT_TRUE(vk::waitUntil([&] { return titled(fw, "vorkell: 1 machine"); })) << titleOf(fw);
  quit(fleet, fw);

  // user:pa ss as basic authentication, the password percent-encoded.
  vk::AuthProxy basic(prom->port(), "Authorization: Basic dXNlcjpwYSBzcw==");
  std::string withPassword = "http://user:pa%20ss@" + basic.url().substr(7);
  vk::Process second(vk::vorkellArgv({"-prometheus", withPassword, "-fleet", "",
                                      "-xrm", "*fleetMeters: mem"}),
                     vk::cleanEnv());
  Window sw = vk::waitForWindow(dpy_, "vorkell: 1 machine", second);
  ASSERT_NE(sw, 0u) << second.errSoFar();
  EXPECT_EQ(basic.refused(), 0);
  quit(second, sw);

  // The wrong token is the server's refusal, and the token is not shown.
  vk::RunResult r = vk::runToEnd(
      vk::vorkellArgv({"-prometheus", basic.url(), "-fleet", "", "-xrm",
                       "*prometheusTokenFile: " + tokenFile}),
      vk::cleanEnv());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vorkell: " + basic.url() + ": HTTP status 401\n");
  EXPECT_EQ(r.err.find("s3cret"), std::string::npos);
}

// What the server refuses or does not have ends the start with one line
// and status 1: its own error text for a bad selector, and for a machine
// by name the instances it has or has not.
TEST_F(Fleet, WhatTheServerRefusesEndsTheStart) {
  addBox("box1:9100", 500000, 600000, "0.50");
  addBox("box1:9101", 500000, 600000, "0.50");
  addBox("box2:9100", 500000, 600000, "0.50");
  auto prom = serve();
  ASSERT_TRUE(prom->ok());
  struct Case {
    std::vector<std::string> args;
    std::string err; // what standard error begins with
    std::string says; // and holds
  } cases[] = {
      {{"-fleet", "job="}, "vorkell: " + prom->url() + ": ", "parse error"},
      {{"-host", "box9"}, "vorkell: " + prom->url() + " has no instance box9\n", ""},
      {{"-host", "box1"},
       "vorkell: " + prom->url() + " has 2 instances matching box1: box1:9100, box1:9101\n", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = {"-prometheus", prom->url()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    vk::RunResult r = vk::runToEnd(vk::vorkellArgv(args), vk::cleanEnv());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // The instance named whole, among two of one host.
  vk::Process one(vk::vorkellArgv({"-prometheus", prom->url(), "-host", "box1:9101", "-title",
                                   "vk-fleet-one", "-int", "-wireless"}),
                  vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-fleet-one", one);
  ASSERT_NE(w, 0u) << one.errSoFar();
  quit(one, w);
}

// A server that accepts and never answers: the start ends when the time
// limit does; once running, the window answers q at once and the title
// says there is no data.
TEST_F(Fleet, AServerThatNeverAnswers) {
  auto silent = vk::FaultServer::silent();
  vk::RunResult r = vk::runToEnd(vk::vorkellArgv({"-prometheus", silent->url(""), "-fleet", "",
                                                  "-xrm", "*hostTimeout: 1"}),
                                 vk::cleanEnv());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vorkell: " + silent->url("") + ": Timeout was reached\n");

  addBox("box1:9100", 500000, 600000, "0.50");
  auto prom = serve();
  ASSERT_TRUE(prom->ok());
  vk::AuthProxy proxy(prom->port(), "");
  vk::Process fleet(vk::vorkellArgv({"-prometheus", proxy.url(), "-fleet", "", "-xrm",
                                     "*fleetMeters: mem", "-xrm", "*fleetSamplesPerSec: 4",
                                     "-xrm", "*hostTimeout: 1"}),
                    vk::cleanEnv());
  Window fw = vk::waitForWindow(dpy_, "vorkell: 1 machine", fleet);
  ASSERT_NE(fw, 0u) << fleet.errSoFar();
  proxy.setSilent(true);
  EXPECT_TRUE(vk::waitUntil([&] { return titled(fw, "vorkell: 1 machine (no data)"); }))
      << titleOf(fw);
  // A refresh is in flight now, or about to be.
  quit(fleet, fw);
}

// Button 1 on a row opens that machine's own window through the server.
TEST_F(Fleet, AClickOnARowOpensThatMachine) {
  addBox("box1:9100", 500000, 600000, "0.50");
  addBox("box2:9100", 900000, 300000, "1.70");
  auto prom = serve();
  ASSERT_TRUE(prom->ok());
  vk::Process fleet(vk::vorkellArgv(fleetArgs(*prom, "mem", {"-int", "-wireless"})),
                    vk::cleanEnv());
  Window fw = vk::waitForWindow(dpy_, "vorkell: 2 machines", fleet);
  ASSERT_NE(fw, 0u) << fleet.errSoFar();
  XEvent ev;
  std::memset(&ev, 0, sizeof ev);
  ev.xbutton.type = ButtonPress;
  ev.xbutton.display = dpy_;
  ev.xbutton.window = fw;
  ev.xbutton.root = DefaultRootWindow(dpy_);
  ev.xbutton.button = Button1;
  ev.xbutton.x = 10;
  ev.xbutton.y = TOP + PITCH + 5;
  ev.xbutton.same_screen = True;
  XSendEvent(dpy_, fw, True, ButtonPressMask, &ev);
  XFlush(dpy_);
  Window box2 = vk::waitForWindow(dpy_, "vorkell@box2");
  ASSERT_NE(box2, 0u);
  vk::sendKey(dpy_, box2, "q");
  EXPECT_TRUE(vk::waitUntil([&] { return !vk::windowExists(dpy_, "vorkell@box2"); }));
  quit(fleet, fw);
}

std::string netDev(long long bytesIn) {
  char text[512];
  std::snprintf(text, sizeof text,
                "Inter-|   Receive                                                |  Transmit\n"
                " face |bytes    packets errs drop fifo frame compressed multicast|bytes    "
                "packets errs drop fifo colls carrier compressed\n"
                "  eth0: %lld 2000 0 0 0 0 0 0 500000 1000 0 0 0 0 0 0\n",
                bytesIn);
  return text;
}

// One machine through the server, scraped every two seconds and read five
// times a second: its traffic rate is taken over the scrapes' own times, so
// the bar moves once a scrape and never drops to no traffic between two.
TEST_F(Fleet, AMachinesRatesFollowTheScrapes) {
  Box &box = addBox("box1:9100", 500000, 600000, "0.50");
  ASSERT_TRUE(box.exporter->ok()) << box.exporter->why();
  vk::Prometheus prom(vk::promConfig(targets(), "2s"));
  ASSERT_TRUE(prom.ok()) << prom.why();
  ASSERT_TRUE(prom.waitUntilScraped(instances()));

  // Half a megabyte a second, in steps of a tenth of a second.
  std::atomic<bool> stop{false};
  std::thread traffic([&] {
    long long bytes = 1000000;
    while (!stop) {
      box.tree->replace("net/dev", netDev(bytes));
      bytes += 50000;
      usleep(100000);
    }
  });
  vk::Process one(vk::vorkellArgv({"-prometheus", prom.url(), "-host", "box1", "-title",
                                   "vk-fleet-rate", "-geometry", "184x60", "-font", "6x10",
                                   "-load", "-cpu", "-mem", "-swap", "-page", "-int", "+net",
                                   "-disk", "-wireless", "-xrm", "*netDecay: False", "-xrm",
                                   "*netBandwidth: 1000000", "-xrm", "*hostSamplesPerSec: 5"}),
                  vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-fleet-rate", one);
  ASSERT_NE(w, 0u) << one.errSoFar();
  std::vector<vk::RowBar> rows;
  ASSERT_TRUE(vk::waitUntil([&] { return (rows = vk::rowBars(dpy_, w)).size() == 1; }));
  unsigned long in = px("blue");
  auto inField = [&] {
    std::vector<Bar> b = barsOnLine(dpy_, w, rows[0].y + rows[0].height / 2);
    return !b.empty() && b.back()[0].pixel == in ? b.back()[0].end : 0;
  };
  // A third to two thirds of the bar, once two scrapes have been taken.
  EXPECT_TRUE(vk::waitUntil([&] { return inField() > 30; }));
  // The time of the last scrape, as the server answers it.
  auto scraped = [&] {
    std::string a = prom.query("timestamp(up)");
    size_t end = a.rfind('"'), start = end == std::string::npos ? end : a.rfind('"', end - 1);
    return start == std::string::npos ? std::string() : a.substr(start + 1, end - start - 1);
  };
  std::string before = scraped();
  int least = 1000, looks = 0, scrapes = 0;
  // Until the server has scraped three times more.
  vk::waitUntil([&] {
    least = std::min(least, inField());
    looks++;
    std::string now = scraped();
    if (now != before) {
      before = now;
      scrapes++;
    }
    return scrapes >= 3;
  }, 60);
  stop = true;
  traffic.join();
  EXPECT_GT(looks, 10);
  EXPECT_GT(least, 30) << "the traffic bar fell to " << least << " pixels between scrapes";
  quit(one, w);
}

// A colour scheme colours the fleet as it does the meter column: the
// scheme's background, its text colour for the names and its field colours
// in the bars, not the built-in ones.
TEST_F(Fleet, TheColourSchemeColoursTheRows) {
  addBox("box1:9100", 500000, 600000, "0.50");
  auto prom = serve();
  ASSERT_TRUE(prom->ok());
  vk::Process fleet(vk::vorkellArgv(fleetArgs(*prom, "mem", {"-xrm", "*colorScheme: dark"})),
                    vk::cleanEnv());
  Window fw = vk::waitForWindow(dpy_, "vorkell: 1 machine", fleet);
  ASSERT_NE(fw, 0u) << fleet.errSoFar();
  unsigned long text = vk::namedPixel(dpy_, schemeColour("dark", "foreground", "black"));
  unsigned long used = vk::namedPixel(dpy_, schemeColour("dark", "memUsedColor", "blue"));
  unsigned long classicUsed = vk::namedPixel(dpy_, "blue");
  ASSERT_NE(used, classicUsed);
  EXPECT_TRUE(vk::waitUntil([&] { return vk::showsText(dpy_, fw, 5, TOP + 9, "box1", text); }))
      << "the name is not in the scheme's text colour";
  auto rowHas = [&](unsigned long pixel) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, fw, &a))
      return false;
    XImage *img = XGetImage(dpy_, fw, 0, TOP + 5, a.width, 1, AllPlanes, ZPixmap);
    bool found = false;
    for (int x = 0; img && x < a.width && !found; x++)
      found = XGetPixel(img, x, 0) == pixel;
    if (img)
      XDestroyImage(img);
    return found;
  };
  EXPECT_TRUE(vk::waitUntil([&] { return rowHas(used); }))
      << "the memory bar has no field in the scheme's colour";
  EXPECT_FALSE(rowHas(classicUsed)) << "the memory bar keeps the built-in colour";
  quit(fleet, fw);
}

}  // namespace
