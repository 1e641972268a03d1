// Another machine's meters through the binary: a real node exporter on a
// free local port over a fixture tree, and small servers for the faults.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/exporter.h"
#include "support/harness.h"

#include <X11/Xutil.h>
#include <sys/sysinfo.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string TREE = std::string(VORKELL_FIXTURES) + "/exporter/tree/proc/";

// The load, processor, memory and swap rows, undecayed so that a picture
// depends on the last two readings only, not on how often they came.
std::vector<std::string> rows(const std::string &title, const std::vector<std::string> &more = {},
                              const char *geometry = "184x260+0+0") {
  std::vector<std::string> v = {"-title", title, "-geometry", geometry, "-font", "6x10",
                                "+load", "+cpu", "+mem", "+swap", "-page", "-int", "-net",
                                "-disk", "-wireless", "-xrm", "*cpuDecay: False"};
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

std::string statText(int user0, int user1) {
  char text[512];
  std::snprintf(text, sizeof text,
                "cpu  %d 400 1200 30000 100 0 50 0 0 0\n"
                "cpu0 %d 300 700 14000 60 0 30 0 0 0\n"
                "cpu1 %d 100 500 16000 40 0 20 0 0 0\n"
                "intr 114930 40 9 0 0\nctxt 1990473\nbtime 1062191376\n"
                "processes 2915\nprocs_running 1\nprocs_blocked 0\n",
                user0 + user1, user0, user1);
  return text;
}

// The swap lines of the fixture as this machine's kernel has them: the local
// swap meter asks the kernel itself, which no tree stands in for.
std::string meminfoWithOwnSwap() {
  struct sysinfo info = {};
  sysinfo(&info);
  double unit = info.mem_unit ? info.mem_unit : 1;
  std::string text = vk::readFile(TREE + "meminfo"), out;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find('\n', p);
    std::string line = text.substr(p, e - p);
    p = e == std::string::npos ? text.size() : e + 1;
    char kb[64];
    if (line.rfind("SwapTotal:", 0) == 0) {
      std::snprintf(kb, sizeof kb, "SwapTotal: %.0f kB", info.totalswap * unit / 1024);
      line = kb;
    } else if (line.rfind("SwapFree:", 0) == 0) {
      std::snprintf(kb, sizeof kb, "SwapFree: %.0f kB", info.freeswap * unit / 1024);
      line = kb;
    }
    out += line + "\n";
  }
  return out;
}

std::string title(Window w) { return vk::xprop(w, "WM_NAME") + vk::xprop(w, "_NET_WM_NAME"); }
bool noData(Window w) {
  std::string t = title(w);
  // Both names carry it.
  size_t first = t.find("(no data)");
  return first != std::string::npos && t.find("(no data)", first + 1) != std::string::npos;
}

class HostMeters : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_EXPORTER();
    vk::DisplayTest::SetUp();
  }
  // A tree of the fixture's files with the given /proc/stat.
  void fillTree(vk::ProcFixture &fx, const std::string &stat) {
    for (const char *f : {"loadavg", "vmstat", "diskstats", "interrupts", "net/dev"})
      fx.write(f, vk::readFile(TREE + f));
    fx.write("meminfo", meminfoWithOwnSwap());
    fx.write("stat", stat);
  }
};

// The same tree read locally and through the exporter gives the same load,
// memory and swap bars, and each processor row its own split, before and
// after the counters move.
TEST_F(HostMeters, DrawWhatTheLocalMetersDrawOnTheSameTree) {
  VK_REQUIRE_PROC_FIXTURE();
  vk::ProcFixture fx;
  fillTree(fx, statText(5000, 3000));
  vk::Exporter exporter(fx.root(), "");
  ASSERT_TRUE(exporter.ok()) << exporter.why();

  vk::Process local(fx.wrap(vk::vorkellArgv(rows("vk-same-local"))), vk::cleanEnv());
  vk::Process remote(vk::vorkellArgv(rows("vk-same-remote", {"-host", exporter.address()}, "184x260+200+0")),
                     vk::cleanEnv());
  Window wl = vk::waitForWindow(dpy_, "vk-same-local", local);
  Window wr = vk::waitForWindow(dpy_, "vk-same-remote", remote);
  ASSERT_NE(wl, 0u) << local.errSoFar();
  ASSERT_NE(wr, 0u) << remote.errSoFar();

  std::vector<unsigned long> before;
  EXPECT_TRUE(vk::waitUntil([&] {
    before = vk::windowPixels(dpy_, wl);
    return !before.empty() && before == vk::windowPixels(dpy_, wr);
  })) << remote.errSoFar();

  // cpu0 all user time, cpu1 none: the rows split differently from before
  // and from each other.
  fx.replace("stat", statText(5000 + 400, 3000));
  EXPECT_TRUE(vk::waitUntil([&] {
    std::vector<unsigned long> now = vk::windowPixels(dpy_, wl);
    return now != before && now == vk::windowPixels(dpy_, wr);
  })) << remote.errSoFar();
  fx.replace("stat", statText(5400, 3000 + 900));
  std::vector<unsigned long> second;
  EXPECT_TRUE(vk::waitUntil([&] {
    second = vk::windowPixels(dpy_, wl);
    return second == vk::windowPixels(dpy_, wr);
  }));
  quit(local, wl);
  quit(remote, wr);
}

// A port where nothing listens, a scheme that is not http and answers that
// are not a node exporter's end the program at start, naming the address
// and the reason.
TEST_F(HostMeters, StartUpFailuresEndWithOneLine) {
  std::string good = vk::readFile(std::string(VORKELL_FIXTURES) + "/exporter/tree.metrics");
  struct Case {
    const char *what;
    std::string reply;
    const char *reason;
  } cases[] = {
      {"garbage", vk::httpResponse("200 OK", "<html>hello</html>\n\x01\x02"),
       "no node exporter metrics"},
      {"server error", vk::httpResponse("500 Internal Server Error", good), "HTTP status 500"},
      {"redirect",
       vk::httpResponse("302 Found", "", true, "Location: http://127.0.0.1:1/metrics\r\n"),
       "HTTP status 302"},
      {"over the cap", vk::httpResponse("200 OK", std::string((16u << 20) + 1, '#')),
       "body too long"},
  };
  for (const Case &c : cases) {
    vk::FaultServer server(c.reply);
    vk::RunResult r = vk::runToEnd(vk::vorkellArgv({"-host", server.url()}), vk::cleanEnv());
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, "vorkell: cannot read " + server.url() + ": " + c.reason + "\n") << c.what;
  }

  int port = vk::freeLocalPort();
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/metrics";
  vk::RunResult refused =
      vk::runToEnd(vk::vorkellArgv({"-host", "127.0.0.1:" + std::to_string(port)}), vk::cleanEnv());
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "vorkell: cannot read " + url + ": Connection refused\n");

  vk::RunResult file = vk::runToEnd(vk::vorkellArgv({"-host", "file:///etc/passwd"}), vk::cleanEnv());
  EXPECT_EQ(file.status, 1);
  EXPECT_EQ(file.err, "vorkell: the host must be an http or https address: file:///etc/passwd\n");
  // The password never shows.
  vk::RunResult secret =
      vk::runToEnd(vk::vorkellArgv({"-host", "ftp://me:s3cret@box/"}), vk::cleanEnv());
  EXPECT_EQ(secret.status, 1);
  EXPECT_EQ(secret.err.find("s3cret"), std::string::npos) << secret.err;
}

// An exporter that goes away leaves the picture and marks the title; q still
// ends the program at once; an exporter back on the port restores the title.
TEST_F(HostMeters, AnExporterThatGoesAwayMarksTheTitle) {
  vk::ProcFixture fx;
  fillTree(fx, statText(5000, 3000));
  vk::Exporter exporter(fx.root(), "");
  ASSERT_TRUE(exporter.ok()) << exporter.why();
  vk::Process p(vk::vorkellArgv(rows("vk-host-gone", {"-host", exporter.address()})),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-host-gone", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_EQ(vk::xprop(w, "WM_NAME").find("(no data)"), std::string::npos);
  std::vector<unsigned long> shown = vk::windowPixels(dpy_, w);

  exporter.kill();
  EXPECT_TRUE(vk::waitUntil([&] { return noData(w); })) << title(w);
  EXPECT_EQ(vk::windowPixels(dpy_, w), shown);
  ASSERT_TRUE(exporter.restart());
  EXPECT_TRUE(vk::waitUntil([&] { return !noData(w); })) << title(w);
  EXPECT_NE(vk::xprop(w, "WM_NAME").find("\"vk-host-gone\""), std::string::npos);

  exporter.kill();
  EXPECT_TRUE(vk::waitUntil([&] { return noData(w); })) << title(w);
  quit(p, w);
}

// While the host takes a fetch and never answers, the window still answers
// exposures and q; answers of garbage mark the title like a host that is
// gone, and good ones restore it.
TEST_F(HostMeters, TheWindowAnswersWhateverTheHostDoes) {
  std::string good = vk::readFile(std::string(VORKELL_FIXTURES) + "/exporter/tree.metrics");
  vk::FaultServer server(vk::httpResponse("200 OK", good));
  vk::Process p(vk::vorkellArgv(rows("vk-host-odd", {"-host", server.url(), "-xrm",
                                                     "*hostTimeout: 120", "-xrm",
                                                     "*hostSamplesPerSec: 5"})),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-host-odd", p);
  ASSERT_NE(w, 0u) << p.errSoFar();

  server.setReply(vk::httpResponse("200 OK", "garbage\n"));
  EXPECT_TRUE(vk::waitUntil([&] { return noData(w); })) << title(w);
  server.setReply(vk::httpResponse("200 OK", good));
  EXPECT_TRUE(vk::waitUntil([&] { return !noData(w); })) << title(w);

  server.setSilent(true);
  int held = server.connections();
  EXPECT_TRUE(vk::waitUntil([&] { return server.connections() > held; }));
  // A patch painted over the window by another client is drawn over again
  // at the exposure.
  unsigned long background = vk::pixelAt(dpy_, w, 2, 2);
  GC gc = XCreateGC(dpy_, w, 0, nullptr);
  XSetForeground(dpy_, gc, px("magenta"));
  XFillRectangle(dpy_, w, gc, 0, 0, 184, 260);
  XFreeGC(dpy_, gc);
  XSync(dpy_, False);
  vk::sendExpose(dpy_, w, 0);
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 2, 2, background));
  quit(p, w);
}

// A rate drawn from two fetches stays drawn until the next one: the meter
// does not take the same readings again at its next turn, which would be
// no traffic over no time.
TEST_F(HostMeters, ARateStaysUntilTheNextFetch) {
  auto body = [](double clock, double bytes) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "node_time_seconds %.0f\n"
                  "node_network_receive_bytes_total{device=\"eth0\"} %.0f\n"
                  "node_network_transmit_bytes_total{device=\"eth0\"} 0\n",
                  clock, bytes);
    return vk::httpResponse("200 OK", text);
  };
  vk::FaultServer server(body(1000, 0));
  vk::Process p(vk::vorkellArgv({"-title", "vk-host-rate", "-geometry", "184x60+0+0", "-font",
                                 "6x10", "-load", "-cpu", "-mem", "-swap", "-page", "-int",
                                 "+net", "-disk", "-wireless", "-xrm", "*netDecay: False", "-host",
                                 server.url(), "-xrm", "*hostSamplesPerSec: 4"}),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-host-rate", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  // Half the bandwidth of 1000000 bytes a second: the first 56 pixels of
  // the bar.  Later answers repeat the host's time, so they bring nothing
  // new.
  server.setReply(body(1001, 500000));
  const int x = 70, y = 35;
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, x, y, px("blue"))) << p.errSoFar();
  int asked = server.connections();
  EXPECT_TRUE(vk::waitUntil([&] { return server.connections() >= asked + 3; }));
  EXPECT_EQ(vk::pixelAt(dpy_, w, x, y), px("blue"));
  EXPECT_EQ(vk::pixelAt(dpy_, w, 66 + 100, y), px("green2"));
  quit(p, w);
}

// Meters the host cannot feed are left out with one warning each, however
// many rows they would have had; with none left the program ends as with
// none enabled.
TEST_F(HostMeters, MetersTheHostCannotFeedAreLeftOut) {
  vk::FaultServer server(vk::httpResponse("200 OK", "node_load1 0.5\n"));
  vk::RunResult r = vk::runToEnd(
      vk::vorkellArgv({"-load", "-cpu", "-mem", "-swap", "-page", "+int", "-wireless", "-xrm",
                       "*serial0: True", "-xrm", "*serial1: True", "-host", server.url()}),
      vk::cleanEnv());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "Warning:  127.0.0.1 has no serial port lines: the serial meter is left out.\n"
            "Warning:  127.0.0.1 has no node_interrupts_total: the interrupts meter is left "
            "out.\n"
            "No meters were enabled!  Exiting...\n");
}

// A reload reads the host anew, as the start did, and the window goes on.
TEST_F(HostMeters, AReloadReadsTheHostAnew) {
  std::string good = vk::readFile(std::string(VORKELL_FIXTURES) + "/exporter/tree.metrics");
  vk::FaultServer server(vk::httpResponse("200 OK", good));
  vk::Process p(vk::vorkellArgv(rows("vk-host-reload", {"-host", server.url(), "-xrm",
                                                        "*hostSamplesPerSec: 0.001"})),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-host-reload", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_EQ(server.connections(), 1);
  // One signal, to the program alone: Process::kill signals its group as
  // well, and two signals a moment apart may give two reloads.
  ::kill(p.pid(), SIGHUP);
  EXPECT_TRUE(vk::waitUntil([&] { return server.connections() == 2; })) << p.errSoFar();
  EXPECT_TRUE(vk::waitUntil([&] { return vk::xprop(w, "WM_NAME").find("\"vk-host-reload\"") !=
                                         std::string::npos; }));
  quit(p, w);
}

// The default title names the host, in both of the window's names.
TEST_F(HostMeters, TheDefaultTitleNamesTheHost) {
  std::string good = vk::readFile(std::string(VORKELL_FIXTURES) + "/exporter/tree.metrics");
  vk::FaultServer server(vk::httpResponse("200 OK", good));
  vk::Process p(vk::vorkellArgv({"-geometry", "+0+0", "-host", server.url()}), vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vorkell@127.0.0.1", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_NE(vk::xprop(w, "_NET_WM_NAME").find("\"vorkell@127.0.0.1\""), std::string::npos);
  vk::sendKey(dpy_, w, "q");
  EXPECT_TRUE(p.wait(30));
  vk::RunResult r = p.result();
  EXPECT_EQ(r.status, 0);
  // The exporter's wifi collector is off: the wireless meter, on only by
  // default, leaves without a word.
  EXPECT_EQ(r.err, "");
}

} // namespace
