// A host read once per period: the message when the first fetch fails,
// the last reading kept while the host is gone, one request at a time.

#include "source/host/hostpoller.h"
#include "support/exporter.h"
#include "support/harness.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using vk::Exporter;
using vk::FaultServer;
using vk::FetchOptions;
using vk::HostPoller;

vk::HostAddress addressOf(const std::string &resource) {
  vk::HostAddress a;
  std::string shown;
  EXPECT_TRUE(vk::parseHostAddress(resource, a, shown)) << resource;
  return a;
}

FetchOptions within(long ms) {
  FetchOptions o;
  o.timeoutMs = ms;
  return o;
}

// One pass of the program's loop; true when a fetch ended.
bool pass(HostPoller &p, int maxWaitMs) {
  std::vector<pollfd> fds;
  p.addPollFds(fds);
  long long wait = p.waitMicros(vk::monotonicMicrosNow());
  int ms = (int)std::min<long long>(maxWaitMs, (wait + 999) / 1000);
  poll(fds.data(), fds.size(), ms);
  return p.advance(fds.data(), fds.size(), vk::monotonicMicrosNow());
}

TEST(HostPoller, FirstFetchFailing) {
  int refused = vk::freeLocalPort();
  FaultServer html(vk::httpResponse("200 OK", "<html>Node Exporter</html>\n"));
  FaultServer error(vk::httpResponse("500 Internal Server Error", "x"));
  FaultServer empty(vk::httpResponse("200 OK", ""));
  auto silent = FaultServer::silent();
  struct {
    std::string resource, message;
    long timeoutMs;
  } cases[] = {
      {"127.0.0.1:" + std::to_string(refused),
       "vorkell: cannot read http://127.0.0.1:" + std::to_string(refused) +
           "/metrics: Connection refused", 2000},
      {html.url(), "vorkell: cannot read " + html.url() + ": no node exporter metrics", 2000},
      {empty.url(), "vorkell: cannot read " + empty.url() + ": no node exporter metrics", 2000},
      {error.url(), "vorkell: cannot read " + error.url() + ": HTTP status 500", 2000},
      {silent->url(), "vorkell: cannot read " + silent->url() + ": Timeout was reached", 300},
      {"http://alice:secret@127.0.0.1:" + std::to_string(refused) + "/metrics",
       "vorkell: cannot read http://127.0.0.1:" + std::to_string(refused) +
           "/metrics: Connection refused", 2000},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.resource);
    HostPoller p(addressOf(c.resource), within(c.timeoutMs), 1);
    std::string message;
    EXPECT_FALSE(p.first(message));
    EXPECT_EQ(message, c.message);
    EXPECT_FALSE(p.answering());
    EXPECT_EQ(p.generation(), 0u);
  }
}

// Readings come once a period; a host that goes leaves the last one in
// place, and when it comes back the readings go on.
TEST(HostPoller, HostGoneAndBack) {
  VK_REQUIRE_EXPORTER();
  std::string tree = std::string(VORKELL_FIXTURES) + "/exporter/tree/";
  Exporter exporter(tree + "proc", tree + "sys");
  ASSERT_TRUE(exporter.ok()) << exporter.why();
  HostPoller p(addressOf(exporter.address()), within(1000), 20);
  std::string message;
  ASSERT_TRUE(p.first(message)) << message;
  EXPECT_TRUE(p.answering());
  EXPECT_TRUE(p.latest().hostClock);
  EXPECT_EQ(p.generation(), 1u);
  double firstClock = p.latest().clock;
  ASSERT_TRUE(vk::waitUntil([&] {
    pass(p, 100);
    return p.generation() >= 3;
  }));
  EXPECT_GT(p.latest().clock, firstClock); // the host's clock went on

  exporter.kill();
  ASSERT_TRUE(vk::waitUntil([&] {
    pass(p, 100);
    return !p.answering();
  }));
  EXPECT_EQ(p.reason(), "Connection refused");
  unsigned long kept = p.generation();
  ASSERT_NE(p.latest().metrics.first("node_load1"), nullptr);
  EXPECT_EQ(p.latest().metrics.first("node_load1")->value, 0.52);
  for (int i = 0; i < 5; i++)
    pass(p, 100);
  EXPECT_EQ(p.generation(), kept);
  EXPECT_FALSE(p.answering());

  ASSERT_TRUE(exporter.restart()) << exporter.why();
  ASSERT_TRUE(vk::waitUntil([&] {
    pass(p, 100);
    return p.answering();
  }));
  EXPECT_GT(p.generation(), kept);
  EXPECT_TRUE(p.reason().empty());
}

// Without node_time_seconds the time between responses stands in.
TEST(HostPoller, LocalClockWithoutTheHosts) {
  FaultServer server(vk::httpResponse("200 OK", "node_load1 1\n"));
  HostPoller p(addressOf(server.url()), within(2000), 1);
  std::string message;
  ASSERT_TRUE(p.first(message)) << message;
  EXPECT_FALSE(p.latest().hostClock);
  EXPECT_EQ(p.latest().clock, p.latest().receivedMicros / 1e6);
}

// A host that never answers: however often fetches fall due, a new
// request goes out only when the one in flight has ended.
TEST(HostPoller, OneRequestInFlight) {
  auto silent = FaultServer::silent();
  HostPoller p(addressOf(silent->url()), within(300), 100);
  std::string message;
  EXPECT_FALSE(p.first(message));
  ASSERT_TRUE(vk::waitUntil([&] {
    pass(p, 0);
    return silent->connections() == 2;
  }));
  bool ended = false;
  for (int i = 0; i < 50 && !ended; i++)
    ended = pass(p, 0);
  EXPECT_EQ(silent->connections(), 2);
  ASSERT_TRUE(vk::waitUntil([&] { return pass(p, 50); }));
  EXPECT_FALSE(p.answering());
  EXPECT_EQ(p.reason(), "Timeout was reached");
  ASSERT_TRUE(vk::waitUntil([&] {
    pass(p, 0);
    return silent->connections() == 3;
  }));
}

} // namespace

namespace {

// A host whose answers turn bad while it runs: each bad answer leaves the
// last good reading, and a good one after them is taken again.
TEST(HostPoller, BadAnswersWhileRunning) {
  // Each good answer with a clock of its own: one that stands still is
  // no answer either.
  int clock = 100;
  auto good = [&] {
    return "node_time_seconds " + std::to_string(clock++) + "\nnode_load1 1.5\n";
  };
  FaultServer server(vk::httpResponse("200 OK", good()));
  HostPoller p(addressOf(server.url()), within(2000), 50);
  std::string message;
  ASSERT_TRUE(p.first(message)) << message;
  EXPECT_EQ(p.latest().clock, 100);
  struct {
    std::string reply, reason;
  } bad[] = {
      {vk::httpResponse("500 Internal Server Error", "x"), "HTTP status 500"},
      {vk::httpResponse("200 OK", "garbage\n\x01\x02"), HostPoller::NO_METRICS},
      {vk::httpResponse("302 Found", "", true, "Location: http://127.0.0.1:1/\r\n"),
       "HTTP status 302"},
      {vk::httpResponse("200 OK", std::string((16 << 20) + 1, '#')), "body too long"},
  };
  for (auto &b : bad) {
    SCOPED_TRACE(b.reason);
    server.setReply(b.reply);
    ASSERT_TRUE(vk::waitUntil([&] {
      pass(p, 100);
      return !p.answering();
    }));
    EXPECT_EQ(p.reason(), b.reason);
    EXPECT_EQ(p.latest().metrics.first("node_load1")->value, 1.5);
    server.setReply(vk::httpResponse("200 OK", good()));
    ASSERT_TRUE(vk::waitUntil([&] {
      pass(p, 100);
      return p.answering();
    }));
  }
}

} // namespace

namespace {

// While fetches keep failing the wait between them doubles, up to a
// minute, and the first good answer brings the rate back.  The clock is
// handed in, so the waits are read without waiting them.
TEST(HostPoller, FailingFetchesBackOff) {
  FaultServer server(vk::httpResponse("500 Internal Server Error", "x"));
  HostPoller p(addressOf(server.url()), within(2000), 10); // 100 ms a fetch
  std::string message;
  ASSERT_FALSE(p.first(message));
  // Each fetch is run as if its time had come, and waited for.
  // The start of the first one.
  long long due = vk::monotonicMicrosNow();
  due += p.waitMicros(due) - p.interval();
  auto fetchAt = [&](long long at) {
    std::vector<pollfd> none;
    p.advance(none.data(), 0, at);
    return vk::waitUntil([&] {
      std::vector<pollfd> fds;
      p.addPollFds(fds);
      poll(fds.data(), fds.size(), 20);
      return p.advance(fds.data(), fds.size(), at);
    });
  };
  long long expected = 100000;
  for (int failures = 1; failures <= 12; failures++) {
    expected = std::min(2 * expected, HostPoller::MAX_BACKOFF_MICROS);
    EXPECT_EQ(p.interval(), expected) << failures << " failures";
    // The next fetch is due one interval after the start of the last.
    EXPECT_EQ(p.waitMicros(due), expected) << failures << " failures";
    due += expected;
    ASSERT_TRUE(fetchAt(due));
  }
  EXPECT_EQ(p.interval(), HostPoller::MAX_BACKOFF_MICROS);
  server.setReply(vk::httpResponse("200 OK", "node_time_seconds 5\nnode_load1 1\n"));
  due += p.interval();
  ASSERT_TRUE(fetchAt(due));
  EXPECT_TRUE(p.answering());
  EXPECT_EQ(p.interval(), 100000);
}

} // namespace
