// What another machine's answers do to the running program, through the
// binary: answers that lack a reading, answers too large, a clock that
// stands, repeated series, signals and reloads while a fetch hangs, CA
// files that are FIFOs, addresses the user gets wrong.  Nothing ends the
// program but the user.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/conduct.h"
#include "support/exporter.h"
#include "support/harness.h"
#include "support/rowpicture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string title(Window w) { return vk::xprop(w, "WM_NAME") + vk::xprop(w, "_NET_WM_NAME"); }
bool noData(Window w) {
  std::string t = title(w);
  size_t first = t.find("(no data)");
  return first != std::string::npos && t.find("(no data)", first + 1) != std::string::npos;
}

// The window's arguments with every meter shown by default switched off,
// then more.
std::vector<std::string> only(const std::string &name, const std::vector<std::string> &more,
                              const char *geometry = "184x158+0+0") {
  std::vector<std::string> v = {"-title", name,   "-geometry", geometry, "-font", "6x10",
                                "-load",  "-cpu", "-mem",      "-swap",  "-page", "-int",
                                "-net",   "-disk", "-wireless"};
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

// Answers fetch after fetch with body(n) for the n-th answer, n counting
// up, until fetches more requests have come: each answer has a clock of
// its own, as a real exporter's has.
bool answer(vk::FaultServer &server, int &n, int fetches,
            const std::function<std::string(int)> &body) {
  int until = server.connections() + fetches;
  int seen = -1;
  return vk::waitUntil([&] {
    if (server.connections() != seen) {
      seen = server.connections();
      server.setReply(body(++n));
    }
    return server.connections() >= until;
  });
}

std::string clockLine(int n) { return "node_time_seconds " + std::to_string(1000 + n) + "\n"; }

// The n-th answer of a host with a load and nothing else.
std::string loadAnswer(int n) {
  return vk::httpResponse("200 OK", clockLine(n) + "node_load1 1\n");
}

// Good answers, each with a clock of its own, until the title no longer
// says the host does not answer.
bool answersAgain(vk::FaultServer &server, Window w) {
  int n = 0;
  return vk::waitUntil([&] {
    server.setReply(loadAnswer(++n));
    return !noData(w);
  });
}

// ---- an answer that lacks a reading -------------------------------------------

// A host with a temperature, pressure and a battery, in parts a case can
// take out or spoil.
struct Parts {
  std::string clock, load, temperature, pressure, battery;
  std::string text() const { return clock + load + temperature + pressure + battery; }
};

Parts parts(int n) {
  Parts p;
  p.clock = clockLine(n);
  p.load = "node_load1 0.5\n";
  p.temperature = "node_hwmon_chip_names{chip=\"platform_coretemp_0\",chip_name=\"coretemp\"} 1\n"
                  "node_hwmon_temp_celsius{chip=\"platform_coretemp_0\",sensor=\"temp1\"} 45\n";
  p.pressure.clear();
  for (const char *r : {"cpu", "memory", "io"})
    p.pressure += std::string("node_pressure_") + r + "_waiting_seconds_total " +
                  std::to_string(n) + "\n";
  p.battery = "node_power_supply_info{power_supply=\"BAT0\",type=\"Battery\","
              "status=\"Discharging\"} 1\n"
              "node_power_supply_capacity{power_supply=\"BAT0\"} 50\n";
  return p;
}

class HostAnswers : public vk::DisplayTest {};

// Each answer spoilt for a few fetches, then good again: the meters keep
// their last readings and the program goes on, saying nothing.
TEST_F(HostAnswers, AnAnswerLackingAReadingEndsNothing) {
  const std::string chip =
      "node_hwmon_chip_names{chip=\"platform_coretemp_0\",chip_name=\"coretemp\"} 1\n";
  const std::string temp =
      "node_hwmon_temp_celsius{chip=\"platform_coretemp_0\",sensor=\"temp1\"} ";
  const struct {
    const char *what;
    std::function<std::string(int)> reply;
  } cases[] = {
      {"temperature missing",
       [&](int n) {
         Parts p = parts(n);
         p.temperature = chip;
         return vk::httpResponse("200 OK", p.text());
       }},
      {"temperature NaN",
       [&](int n) {
         Parts p = parts(n);
         p.temperature = chip + temp + "NaN\n";
         return vk::httpResponse("200 OK", p.text());
       }},
      {"temperature +Inf",
       [&](int n) {
         Parts p = parts(n);
         p.temperature = chip + temp + "+Inf\n";
         return vk::httpResponse("200 OK", p.text());
       }},
      {"pressure missing",
       [&](int n) {
         Parts p = parts(n);
         p.pressure.clear();
         return vk::httpResponse("200 OK", p.text());
       }},
      {"pressure NaN",
       [&](int n) {
         Parts p = parts(n);
         p.pressure = "node_pressure_cpu_waiting_seconds_total NaN\n"
                      "node_pressure_memory_waiting_seconds_total NaN\n"
                      "node_pressure_io_waiting_seconds_total NaN\n";
         return vk::httpResponse("200 OK", p.text());
       }},
      {"node_power_supply_info missing",
       [&](int n) {
         Parts p = parts(n);
         p.battery = "node_power_supply_capacity{power_supply=\"BAT0\"} 50\n";
         return vk::httpResponse("200 OK", p.text());
       }},
      {"a body cut short by its Content-Length",
       [&](int n) {
         Parts p = parts(n);
         size_t kept = p.clock.size() + p.load.size();
         return vk::httpResponse("200 OK", p.text(), false,
                                 "Content-Length: " + std::to_string(kept) + "\r\n");
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    vk::FaultServer server(vk::httpResponse("200 OK", parts(0).text()));
    vk::Process p(vk::vorkellArgv(only("vk-lacking",
                                       {"+load", "+lmstemp", "-xrm", "*lmstemp1: coretemp/temp1",
                                        "-xrm", "*lmstemp2:", "+pressure", "+battery", "-xrm",
                                        "*lmstempPriority: 1", "-xrm", "*pressurePriority: 1",
                                        "-xrm", "*batteryPriority: 1", "-samplesPerSec", "20",
                                        "-host", server.url(), "-xrm", "*hostSamplesPerSec: 5"})),
                  vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, "vk-lacking", p);
    ASSERT_NE(w, 0u) << p.errSoFar();
    int n = 0;
    EXPECT_TRUE(answer(server, n, 4, c.reply));
    EXPECT_TRUE(answer(server, n, 2, [](int k) {
      return vk::httpResponse("200 OK", parts(k).text());
    }));
    EXPECT_TRUE(p.running()) << p.errSoFar();
    quit(p, w);
  }
}

// A sensor the answers lack from some fetch on keeps its last figure and,
// after three of its periods, is drawn stale ("--"), while the load beside
// it stays live; the sensor's first answer draws it live again.
TEST_F(HostAnswers, AReadingLackingForLongIsDrawnStale) {
  auto body = [](int n, bool temperature) {
    Parts p = parts(n);
    if (!temperature)
      p.temperature.clear();
    return vk::httpResponse("200 OK", p.clock + p.load + p.temperature);
  };
  vk::FaultServer server(body(0, true));
  vk::Process p(vk::vorkellArgv(only("vk-kept", {"+load", "+lmstemp", "-xrm",
                                                 "*lmstemp1: coretemp/temp1", "-xrm",
                                                 "*lmstemp2:", "-xrm", "*lmstempPriority: 1",
                                                 "-xrm", "*loadPriority: 1", "-host",
                                                 server.url(), "-xrm", "*hostSamplesPerSec: 5"})),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-kept", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  std::vector<vk::RowBar> rows;
  ASSERT_TRUE(vk::waitUntil([&] {
    rows = vk::rowBars(dpy_, w);
    return rows.size() == 2;
  }));
  int n = 0;
  int seen = -1;
  auto answering = [&](bool temperature) {
    if (server.connections() != seen) {
      seen = server.connections();
      server.setReply(body(++n, temperature));
    }
  };
  EXPECT_TRUE(vk::waitUntil([&] {
    answering(false);
    return vk::rowUsedLabel(dpy_, w, rows[1], "--");
  })) << p.errSoFar();
  EXPECT_FALSE(vk::rowUsedLabel(dpy_, w, rows[0], "--"));
  EXPECT_TRUE(vk::waitUntil([&] {
    answering(true);
    return !vk::rowUsedLabel(dpy_, w, rows[1], "--");
  }));
  EXPECT_TRUE(p.running()) << p.errSoFar();
  quit(p, w);
}

// More samples than a reading keeps: at start the program ends naming the
// reason; while it runs the fetch fails like any other, the title says so,
// and a good answer after it restores it.
TEST_F(HostAnswers, AnAnswerOverTheSampleCapIsAFailedFetch) {
  std::string filler;
  for (int i = 0; i <= 200000; i++)
    filler += "node_filler{i=\"" + std::to_string(i) + "\"} 1\n";
  const std::string huge = vk::httpResponse("200 OK", filler + clockLine(0) + "node_load1 1\n");

  vk::FaultServer atStart(huge);
  vk::RunResult r = vk::runToEnd(vk::vorkellArgv(only("vk-cap", {"+load", "-host",
                                                                 atStart.url()})),
                                 vk::cleanEnv(), 60);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vorkell: cannot read " + atStart.url() + ": more than 200000 samples\n");

  vk::FaultServer server(loadAnswer(0));
  vk::Process p(vk::vorkellArgv(only("vk-cap", {"+load", "-host", server.url(), "-xrm",
                                                "*hostSamplesPerSec: 5"})),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-cap", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  server.setReply(huge);
  EXPECT_TRUE(vk::waitUntil([&] { return noData(w); })) << title(w);
  EXPECT_TRUE(answersAgain(server, w)) << title(w);
  quit(p, w);
}

// A host with cpu pressure alone cannot feed the meter, which needs memory
// and io too: it is left out with the metric the host lacks.
TEST_F(HostAnswers, PressureNeedsEveryResourceItDraws) {
  vk::FaultServer server(vk::httpResponse(
      "200 OK", clockLine(0) + "node_load1 1\nnode_pressure_cpu_waiting_seconds_total 3\n"));
  vk::Process p(vk::vorkellArgv(only("vk-pressure", {"+load", "+pressure", "-xrm",
                                                     "*pressurePriority: 1", "-host",
                                                     server.url()})),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-pressure", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_TRUE(vk::waitUntil([&] { return server.connections() >= 3; }));
  vk::sendKey(dpy_, w, "q");
  vk::expectCleanEnd(p, "Warning:  127.0.0.1 has no node_pressure_memory_waiting_seconds_total: "
                        "the pressure meter is left out.\n");
}

// An exporter whose clock stands (the same node_time_seconds fetch after
// fetch) is taken for a host that does not answer; a clock that moves
// again restores the title.
TEST_F(HostAnswers, AClockThatStandsIsNoAnswer) {
  vk::FaultServer server(loadAnswer(0));
  vk::Process p(vk::vorkellArgv(only("vk-stands", {"+load", "-host", server.url(), "-xrm",
                                                   "*hostSamplesPerSec: 10"})),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-stands", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_TRUE(vk::waitUntil([&] { return noData(w); })) << title(w);
  EXPECT_TRUE(answersAgain(server, w)) << title(w);
  quit(p, w);
}

// ---- figures drawn right ----------------------------------------------------------

// The network's and the disks' bytes with a series twice in every answer,
// the second time with twice the count: the first counts, and half the
// bandwidth is drawn, not all of it or more.
TEST_F(HostAnswers, ASeriesRepeatedInAnAnswerCountsOnce) {
  const struct {
    const char *meter, *series;
    std::vector<std::string> args;
  } cases[] = {
      {"net", "node_network_receive_bytes_total{device=\"eth0\"} %d\n"
              "node_network_transmit_bytes_total{device=\"eth0\"} 0\n",
       {"+net", "-xrm", "*netDecay: False"}},
      {"disk", "node_disk_read_bytes_total{device=\"sda\"} %d\n"
               "node_disk_written_bytes_total{device=\"sda\"} 0\n",
       {"+disk", "-xrm", "*diskDecay: False", "-xrm", "*diskPriority: 1", "-xrm",
        "*diskBandwidth: 1000000"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.meter);
    auto body = [&](int n) {
      char first[256], again[256];
      std::snprintf(first, sizeof first, c.series, 500000 * n);
      std::snprintf(again, sizeof again, c.series, 1000000 * n);
      std::string once(first), twice(again);
      return vk::httpResponse("200 OK", "node_time_seconds " + std::to_string(1000 + n) + "\n" +
                                            once + twice.substr(0, twice.find('\n') + 1));
    };
    vk::FaultServer server(body(0));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-host", server.url(), "-xrm", "*hostSamplesPerSec: 4"});
    vk::Process p(vk::vorkellArgv(only("vk-repeat", args, "184x60+0+0")), vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, "vk-repeat", p);
    ASSERT_NE(w, 0u) << p.errSoFar();
    int n = 0;
    EXPECT_TRUE(answer(server, n, 1, body));
    // Half the bar received (or read), the rest idle.
    EXPECT_TRUE(vk::waitForPixel(dpy_, w, 70, 35, px("blue"))) << p.errSoFar();
    EXPECT_TRUE(answer(server, n, 3, body));
    EXPECT_EQ(vk::pixelAt(dpy_, w, 70, 35), px("blue"));
    EXPECT_EQ(vk::pixelAt(dpy_, w, 66 + 100, 35), px("green2"));
    quit(p, w);
  }
}

// A steady 4600 bytes a second read from the disks, against a bandwidth of
// twice that: half the bar, fetch after fetch, where whole kilobytes would
// flicker between 4096 and 5120 bytes a second.
TEST_F(HostAnswers, ASteadyDiskRateDrawsSteady) {
  auto body = [](int n) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "node_time_seconds %d\n"
                  "node_disk_read_bytes_total{device=\"sda\"} %d\n"
                  "node_disk_written_bytes_total{device=\"sda\"} 0\n",
                  1000 + n, 4600 * n);
    return vk::httpResponse("200 OK", text);
  };
  vk::FaultServer server(body(0));
  vk::Process p(vk::vorkellArgv(only("vk-disk", {"+disk", "-xrm", "*diskDecay: False", "-xrm",
                                                 "*diskPriority: 1", "-xrm",
                                                 "*diskBandwidth: 9200", "-host", server.url(),
                                                 "-xrm", "*hostSamplesPerSec: 4"},
                                     "184x60+0+0")),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-disk", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  int n = 0;
  EXPECT_TRUE(answer(server, n, 2, body));
  // The bar runs from 66 for 112 columns: half is 56 of them.
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 119, 35, px("blue"))) << p.errSoFar();
  for (int i = 0; i < 6; i++) {
    EXPECT_TRUE(answer(server, n, 1, body));
    EXPECT_EQ(vk::pixelAt(dpy_, w, 119, 35), px("blue")) << "fetch " << n;
    EXPECT_EQ(vk::pixelAt(dpy_, w, 125, 35), px("green2")) << "fetch " << n;
  }
  quit(p, w);
}

// A healthy two-disk mirror: both cells drawn working, not grey.
TEST_F(HostAnswers, AHostsMirrorDrawsItsDisksWorking) {
  const std::string body = clockLine(0) +
                           "node_md_disks{device=\"md0\",state=\"active\"} 2\n"
                           "node_md_disks{device=\"md0\",state=\"failed\"} 0\n"
                           "node_md_disks_required{device=\"md0\"} 2\n"
                           "node_md_blocks{device=\"md0\"} 1000\n"
                           "node_md_blocks_synced{device=\"md0\"} 1000\n";
  vk::FaultServer server(vk::httpResponse("200 OK", body));
  vk::Process p(vk::vorkellArgv(only("vk-mirror", {"-xrm", "*RAID: True", "-xrm",
                                                   "*RAIDPriority: 1", "-host", server.url()})),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-mirror", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  // The two disk cells, 66-92 and 94-120.
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 70, 80, px("green2"))) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 100, 80, px("green2")));
  quit(p, w);
}

// ---- warnings -------------------------------------------------------------------

// The wireless meter, on by default, leaves quietly on a host without the
// wifi collector; the interrupt meter the user asked for is warned about
// once, however many reloads follow.
TEST_F(HostAnswers, AWarningIsSaidOnceARun) {
  vk::FaultServer server(loadAnswer(0));
  std::string dir = vk::makeTempDir("host-warn");
  std::string env = dir + "/env";
  vk::writeFile(env, "*title: vk-warn-0\n");
  std::vector<std::string> args = {"-geometry", "184x158+0+0", "-font", "6x10", "+load",
                                   "-cpu", "-mem", "-swap", "-page", "+int", "-host",
                                   server.url(), "-xrm", "*hostSamplesPerSec: 0.001"};
  vk::Process p(vk::vorkellArgv(args), vk::cleanEnv({"XENVIRONMENT=" + env}));
  Window w = vk::waitForWindow(dpy_, "vk-warn-0", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  for (int i = 1; i <= 2; i++) {
    std::string name = "vk-warn-" + std::to_string(i);
    vk::writeFile(env, "*title: " + name + "\n");
    p.kill(SIGHUP);
    EXPECT_TRUE(vk::waitUntil([&] {
      return vk::xprop(w, "WM_NAME").find("\"" + name + "\"") != std::string::npos;
    })) << p.errSoFar();
  }
  vk::sendKey(dpy_, w, "q");
  vk::expectCleanEnd(p, "Warning:  127.0.0.1 has no node_interrupts_total: the interrupts meter "
                        "is left out.\n");
}

// A wireless meter the user names is worth a word.
TEST_F(HostAnswers, AWirelessMeterNamedIsWarnedAbout) {
  vk::FaultServer server(loadAnswer(0));
  vk::Process p(vk::vorkellArgv(only("vk-wifi", {"+load", "+wireless", "-host", server.url()})),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-wifi", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  vk::sendKey(dpy_, w, "q");
  vk::expectCleanEnd(p, "Warning:  127.0.0.1 has no node_wifi_station_signal_dbm: the wireless "
                        "meter is left out.\n");
}

// ---- signals and reloads while a fetch hangs ----------------------------------

// A reload's fetch from a host that never answers, with a time limit of
// two minutes: q and SIGTERM end the program at once all the same.
TEST_F(HostAnswers, AReloadWaitingForItsHostStillEndsAtOnce) {
  for (bool key : {true, false}) {
    SCOPED_TRACE(key ? "q" : "SIGTERM");
    vk::FaultServer server(loadAnswer(0));
    vk::Process p(vk::vorkellArgv(only("vk-hang", {"+load", "-host", server.url(), "-xrm",
                                                   "*hostTimeout: 120", "-xrm",
                                                   "*hostSamplesPerSec: 0.001"})),
                  vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, "vk-hang", p);
    ASSERT_NE(w, 0u) << p.errSoFar();
    server.setSilent(true);
    p.kill(SIGHUP);
    EXPECT_TRUE(vk::waitUntil([&] { return server.connections() >= 2; }));
    if (key)
      vk::sendKey(dpy_, w, "q");
    else
      p.kill(SIGTERM);
    vk::expectCleanEnd(p);
  }
}

// Ctrl-C while the first fetch waits for a host that never answers.
TEST_F(HostAnswers, AStopSignalEndsTheStartUpFetch) {
  auto server = vk::FaultServer::silent();
  vk::Process p(vk::vorkellArgv(only("vk-start", {"+load", "-host", server->url(), "-xrm",
                                                  "*hostTimeout: 120"})),
                vk::cleanEnv());
  EXPECT_TRUE(vk::waitUntil([&] { return server->connections() >= 1; }));
  p.kill(SIGINT);
  vk::expectCleanEnd(p);
}

// ---- the CA file ----------------------------------------------------------------

// A FIFO named as the CA file is refused like a file that is not there,
// at start and on a reload, instead of an open that never returns.
TEST_F(HostAnswers, ACAFileThatIsAFIFONeverBlocks) {
  std::string dir = vk::makeTempDir("host-ca");
  std::string fifo = dir + "/ca.pem";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string url = "https://127.0.0.1:" + std::to_string(vk::freeLocalPort()) + "/metrics";
  vk::RunResult r = vk::runToEnd(
      vk::vorkellArgv(only("vk-ca", {"+load", "-host", url, "-xrm", "*hostCAFile: " + fifo})),
      vk::cleanEnv(), 30);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vorkell: cannot read " + url + ": hostCAFile " + fifo +
                       ": not a regular file\n");

  vk::FaultServer server(loadAnswer(0));
  std::string env = dir + "/env";
  vk::writeFile(env, "*title: vk-ca-reload\n");
  vk::Process p(vk::vorkellArgv({"-geometry", "184x158+0+0", "-font", "6x10", "+load", "-cpu",
                                 "-mem", "-swap", "-page", "-int", "-wireless", "-host",
                                 server.url()}),
                vk::cleanEnv({"XENVIRONMENT=" + env}));
  Window w = vk::waitForWindow(dpy_, "vk-ca-reload", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  vk::writeFile(env, "*title: vk-ca-reload\n*hostCAFile: " + fifo + "\n");
  p.kill(SIGHUP);
  EXPECT_TRUE(vk::waitUntil([&] {
    return p.errSoFar().find("not a regular file") != std::string::npos;
  })) << p.errSoFar();
  EXPECT_TRUE(p.running());
  vk::sendKey(dpy_, w, "q");
  ASSERT_TRUE(p.wait(30));
  EXPECT_EQ(p.result().status, 0);
}

// ---- addresses ----------------------------------------------------------------

// However the address is written wrong, the password never shows, at
// start or in a reload's message.
TEST_F(HostAnswers, APasswordNeverShows) {
  const std::string port = std::to_string(vk::freeLocalPort());
  const std::string forms[] = {
      "alice:S3cr3tPW@127.0.0.1:" + port,
      "alice:S3cr3tPW@127.0.0.1:99999",
      "alice:S3cr3tPW@127.0.0.1:" + port + "/metrics",
      "alice:S3c/r3tPW@127.0.0.1:" + port,
      "http://alice:S3c/r3tPW@127.0.0.1:" + port + "/metrics",
      "https://alice:S3cr3tPW@127.0.0.1:" + port,
      "http://alice:S3cr3tPW@/metrics",
      "ftp://alice:S3cr3tPW@127.0.0.1/",
      "http://alice:S3c@r3tPW@127.0.0.1:" + port + "/metrics",
  };
  for (const std::string &form : forms) {
    vk::RunResult r = vk::runToEnd(vk::vorkellArgv(only("vk-secret", {"+load", "-host", form})),
                                   vk::cleanEnv(), 60);
    EXPECT_EQ(r.status, 1) << form;
    EXPECT_EQ(r.err.find("r3tPW"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("alice"), std::string::npos) << r.err;
  }

  vk::FaultServer server(loadAnswer(0));
  std::string dir = vk::makeTempDir("host-secret");
  std::string env = dir + "/env";
  vk::writeFile(env, "*title: vk-secret-reload\n*host: " + server.url() + "\n");
  vk::Process p(vk::vorkellArgv({"-geometry", "184x158+0+0", "-font", "6x10", "+load", "-cpu",
                                 "-mem", "-swap", "-page", "-int", "-wireless"}),
                vk::cleanEnv({"XENVIRONMENT=" + env}));
  Window w = vk::waitForWindow(dpy_, "vk-secret-reload", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  for (const std::string &form : {forms[3], forms[4], forms[1]}) {
    std::string before = p.errSoFar();
    vk::writeFile(env, "*title: vk-secret-reload\n*host: " + form + "\n");
    p.kill(SIGHUP);
    EXPECT_TRUE(vk::waitUntil([&] { return p.errSoFar().size() > before.size(); })) << form;
  }
  std::string err = p.errSoFar();
  EXPECT_NE(err.find("vorkell: reload: "), std::string::npos) << err;
  EXPECT_EQ(err.find("r3tPW"), std::string::npos) << err;
  EXPECT_EQ(err.find("alice"), std::string::npos) << err;
  vk::sendKey(dpy_, w, "q");
  ASSERT_TRUE(p.wait(30));
  EXPECT_EQ(p.result().status, 0);
}

// A port out of range and a path after a bare host say what is wrong; a
// whole address without a path asks for /metrics.
TEST_F(HostAnswers, AnAddressWrittenWrongSaysWhatIsWrong) {
  const struct {
    const char *host, *err;
  } cases[] = {
      {"box:99999", "vorkell: the host must be an http or https address: box:99999: the port "
                    "must be a number from 1 to 65535\n"},
      {"box:9100/foo", "vorkell: the host must be an http or https address: box:9100/foo: a "
                       "path needs the whole address, as http://box:9100/foo\n"},
  };
  for (const auto &c : cases) {
    vk::RunResult r =
        vk::runToEnd(vk::vorkellArgv(only("vk-wrong", {"+load", "-host", c.host})), vk::cleanEnv());
    EXPECT_EQ(r.status, 1) << c.host;
    EXPECT_EQ(r.err, c.err);
  }

  vk::FaultServer server(loadAnswer(0));
  vk::Process p(vk::vorkellArgv(only("vk-nopath", {"+load", "-host", server.url("")})),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-nopath", p);
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_EQ(server.lastRequest().rfind("GET /metrics HTTP/1.1\r\n", 0), 0u)
      << server.lastRequest();
  quit(p, w);
}

// https to an exporter that speaks plain http, and to one whose own
// certificate the system does not know: a second line says what to do.
TEST_F(HostAnswers, TLSMistakesComeWithAdvice) {
  VK_REQUIRE_EXPORTER();
  std::string tree = std::string(VORKELL_FIXTURES) + "/exporter/tree/";
  vk::Exporter plain(tree + "proc", tree + "sys");
  ASSERT_TRUE(plain.ok()) << plain.why();
  std::string url = "https://" + plain.address() + "/metrics";
  vk::RunResult r =
      vk::runToEnd(vk::vorkellArgv(only("vk-tls", {"+load", "-host", url})), vk::cleanEnv());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("vorkell: cannot read " + url + ": ", 0), 0u) << r.err;
  const std::string notTLS = "\nvorkell: the server does not speak TLS: try http://\n";
  EXPECT_TRUE(r.err.size() > notTLS.size() &&
              r.err.compare(r.err.size() - notTLS.size(), notTLS.size(), notTLS) == 0)
      << r.err;

  if (access("/usr/bin/openssl", X_OK) != 0)
    GTEST_SKIP() << "needs /usr/bin/openssl to make a certificate";
  std::string dir = vk::makeTempDir("host-tls");
  vk::RunResult made = vk::runToEnd(
      {"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir + "/key.pem",
       "-out", dir + "/cert.pem"});
  ASSERT_EQ(made.status, 0) << made.err;
  vk::writeFile(dir + "/web.yml", "tls_server_config:\n  cert_file: " + dir +
                                      "/cert.pem\n  key_file: " + dir + "/key.pem\n");
  vk::Exporter secure(tree + "proc", tree + "sys", {"--web.config.file=" + dir + "/web.yml"});
  ASSERT_TRUE(secure.ok()) << secure.why();
  url = "https://" + secure.address() + "/metrics";
  r = vk::runToEnd(vk::vorkellArgv(only("vk-tls", {"+load", "-host", url})), vk::cleanEnv());
  EXPECT_EQ(r.status, 1);
  const std::string ca = "\nvorkell: name the CA's certificate with hostCAFile\n";
  EXPECT_TRUE(r.err.size() > ca.size() &&
              r.err.compare(r.err.size() - ca.size(), ca.size(), ca) == 0)
      << r.err;
}

// ---- memory -----------------------------------------------------------------------

long residentKiB(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6));
  return -1;
}

// Answers a fetch rejects, one after another: more than the 16 MiB a body
// may have, 16 MiB that hold no metrics, or more samples than a reading
// keeps (once kept, cut, as the last reading).  Between two fetches the
// program is about as small as it was before them.
TEST_F(HostAnswers, ARejectedBodyGivesItsMemoryBack) {
  if (vk::sanitizedBuild())
    GTEST_SKIP() << "a sanitized binary keeps freed memory in quarantine";
  std::string samples;
  for (int i = 0; samples.size() < (15u << 20); i++)
    samples += "node_filler{i=\"" + std::to_string(i) + "\"} 1\n";
  const struct {
    const char *what;
    std::string reply;
  } cases[] = {
      {"over the cap", vk::httpResponse("200 OK", std::string((16u << 20) + 1, '#'), false)},
      {"16 MiB of no metrics", vk::httpResponse("200 OK", std::string(16u << 20, 'x'))},
      {"15 MiB of samples", vk::httpResponse("200 OK", samples)},
  };
  for (const auto &c : cases) {
    vk::FaultServer server(loadAnswer(0));
    vk::Process p(vk::vorkellArgv(only("vk-rss", {"+load", "-host", server.url(), "-xrm",
                                                  "*hostSamplesPerSec: 2"})),
                  vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, "vk-rss", p);
    ASSERT_NE(w, 0u) << p.errSoFar();
    long before = residentKiB(p.pid());
    server.setReply(c.reply);
    int asked = server.connections();
    // Two rejected, the second begun after the first ended.
    EXPECT_TRUE(vk::waitUntil([&] { return noData(w) && server.connections() >= asked + 2; }));
    long after = 0;
    EXPECT_TRUE(vk::waitUntil([&] {
      after = residentKiB(p.pid());
      return after - before < 8 * 1024;
    })) << c.what << ": " << before << " KiB before, " << after << " after";
    quit(p, w);
  }
}

} // namespace
