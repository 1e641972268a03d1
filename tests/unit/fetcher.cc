// Fetching a node exporter's text over HTTP: from a real exporter over a
// fixture tree, and every way a host can fail, each with the reason a
// message shows.

#include "source/host/exposition.h"
#include "source/host/fetcher.h"
#include "support/exporter.h"
#include "support/harness.h"
#include "support/processortree.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vk::Exporter;
using vk::FaultServer;
using vk::FetchOptions;
using vk::FetchResult;
using vk::Fetcher;
using vk::HostAddress;

std::string fixtureTree(const char *part) {
  return std::string(VORKELL_FIXTURES) + "/exporter/tree/" + part;
}

HostAddress addressOf(const std::string &resource) {
  HostAddress a;
  std::string shown;
  EXPECT_TRUE(vk::parseHostAddress(resource, a, shown)) << resource;
  return a;
}

// A URL as it stands, whatever its scheme, for what the fetcher refuses on
// its own.
HostAddress rawAddress(const std::string &url) {
  HostAddress a;
  a.url = url;
  return a;
}

FetchResult fetchOnce(const HostAddress &a, long timeoutMs = 2000) {
  FetchOptions o;
  o.timeoutMs = timeoutMs;
  Fetcher f(a, o);
  return f.fetchNow();
}

// One pass of the caller's loop: poll for at most timeoutMs, then advance.
void pass(Fetcher &f, int timeoutMs) {
  std::vector<pollfd> fds;
  f.addPollFds(fds);
  long long wait = f.waitMicros();
  int ms = wait < 0 ? timeoutMs : std::min<long long>(timeoutMs, (wait + 999) / 1000);
  poll(fds.data(), fds.size(), ms);
  f.advance(fds.data(), fds.size());
}

TEST(Fetcher, ReadsARealExporter) {
  VK_REQUIRE_EXPORTER();
  Exporter exporter(fixtureTree("proc"), fixtureTree("sys"));
  ASSERT_TRUE(exporter.ok()) << exporter.why();

  long long before = vk::monotonicMicrosNow();
  FetchResult r = fetchOnce(addressOf(exporter.address()));
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_TRUE(r.reason.empty());
  EXPECT_GE(r.receivedMicros, before);
  EXPECT_LE(r.receivedMicros, vk::monotonicMicrosNow());
  vk::Exposition e = vk::parseExposition(r.body);
  EXPECT_TRUE(e.anyWithPrefix("node_"));
  ASSERT_NE(e.first("node_load1"), nullptr);
  EXPECT_EQ(e.first("node_load1")->value, 0.52);
  EXPECT_EQ(e.find("node_network_receive_bytes_total").size(), 2u); // eth0, wlan0
  EXPECT_EQ(e.first("node_vmstat_pswpout")->value, 5678);
}

// The caller's loop drives the request: each pass returns at once, the
// request is done after some passes, and the next one goes over the same
// connection.
TEST(Fetcher, DrivenByTheCallersLoop) {
  VK_REQUIRE_EXPORTER();
  Exporter exporter(fixtureTree("proc"), fixtureTree("sys"));
  ASSERT_TRUE(exporter.ok()) << exporter.why();
  Fetcher f(addressOf(exporter.address()), FetchOptions());
  for (int round = 0; round < 3; round++) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(f.start());
    EXPECT_FALSE(f.start()); // never two in flight
    EXPECT_TRUE(f.pending());
    EXPECT_EQ(f.waitMicros(), 0); // the request wants to begin at once
    ASSERT_TRUE(vk::waitUntil([&] {
      pass(f, 100);
      return f.finished();
    }));
    EXPECT_FALSE(f.pending());
    FetchResult r = f.take();
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_TRUE(vk::parseExposition(r.body).anyWithPrefix("node_"));
    EXPECT_FALSE(f.finished());
    EXPECT_EQ(f.waitMicros(), -1); // nothing in flight sets no limit
  }
}

// A server that takes the connection and never answers: passes with no
// wait leave the request in flight, and it ends at the time limit.
TEST(Fetcher, SilentServerNeverBlocksTheLoop) {
  auto server = FaultServer::silent();
  FetchOptions o;
  o.timeoutMs = 300;
  Fetcher f(addressOf(server->url()), o);
  ASSERT_TRUE(f.start());
  ASSERT_TRUE(vk::waitUntil([&] {
    pass(f, 0);
    return server->connections() == 1;
  }));
  for (int i = 0; i < 20; i++)
    pass(f, 0);
  EXPECT_TRUE(f.pending());
  EXPECT_FALSE(f.finished());
  std::vector<pollfd> fds;
  f.addPollFds(fds);
  EXPECT_FALSE(fds.empty()); // the connection, waiting for the answer
  ASSERT_TRUE(vk::waitUntil([&] {
    pass(f, 50);
    return f.finished();
  }));
  FetchResult r = f.take();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.reason, "Timeout was reached");
  EXPECT_TRUE(r.body.empty());
}

TEST(Fetcher, EachFaultHasItsReason) {
  const size_t cap = FetchOptions().maxBody;
  EXPECT_EQ(cap, 16u << 20);
  std::string metrics = "# TYPE node_load1 gauge\nnode_load1 0.5\n";
  std::string atCap = metrics + std::string(cap - metrics.size() - 1, '#') + "\n";
  struct Case {
    const char *what;
    std::string reply;
    bool ok;
    const char *reason;
  } cases[] = {
      {"a body of metrics", vk::httpResponse("200 OK", metrics), true, ""},
      {"a body exactly at the cap", vk::httpResponse("200 OK", atCap, false), true, ""},
      {"over the cap, length announced", vk::httpResponse("200 OK", atCap + "x"), false,
       "body too long"},
      {"over the cap, no length", vk::httpResponse("200 OK", atCap + "x", false), false,
       "body too long"},
      {"HTTP 500", vk::httpResponse("500 Internal Server Error", "oops\n"), false,
       "HTTP status 500"},
      {"HTTP 404", vk::httpResponse("404 Not Found", "no\n"), false, "HTTP status 404"},
      {"a redirect, not followed", vk::httpResponse("301 Moved Permanently", "",
                                                    true, "Location: file:///etc/passwd\r\n"),
       false, "HTTP status 301"},
      {"no HTTP at all", "SSH-2.0-OpenSSH_9.2\r\n", false,
       "Unsupported protocol"},
      {"nothing", "", false, "Server returned nothing (no headers, no data)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FaultServer server(c.reply);
    FetchResult r = fetchOnce(addressOf(server.url()));
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.reason, c.reason);
    if (c.ok) {
      EXPECT_TRUE(vk::parseExposition(r.body).anyWithPrefix("node_"));
    } else if (r.status == 0) {
      EXPECT_TRUE(r.body.empty());
    }
  }
  // An answer outside 2xx keeps its body: a server may say there why.
  FaultServer server(vk::httpResponse("400 Bad Request", "{\"status\":\"error\"}"));
  FetchResult r = fetchOnce(addressOf(server.url()));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.body, "{\"status\":\"error\"}");
}

// A body of garbage is fetched whole: it is the reading of it that finds
// no node exporter metrics.
TEST(Fetcher, GarbageBodyHasNoMetrics) {
  FaultServer server(vk::httpResponse("200 OK", "<html><body>It works!</body></html>\n\x01\xff"));
  FetchResult r = fetchOnce(addressOf(server.url()));
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_FALSE(vk::parseExposition(r.body).anyWithPrefix("node_"));
}

TEST(Fetcher, NothingListening) {
  int port = vk::freeLocalPort();
  FetchResult r = fetchOnce(addressOf("127.0.0.1:" + std::to_string(port)));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.reason, "Connection refused");
}

// Whatever address reaches the fetcher, it speaks http and https only.
TEST(Fetcher, OnlyHttp) {
  std::string path = vk::makeTempDir("fetcher") + "/metrics";
  vk::writeFile(path, "node_load1 1\n");
  for (const char *scheme : {"file://", "ftp://127.0.0.1", "gopher://127.0.0.1"}) {
    SCOPED_TRACE(scheme);
    FetchResult r = fetchOnce(rawAddress(scheme + (scheme[0] == 'f' && scheme[1] == 'i'
                                                       ? path : std::string("/x"))));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.empty());
    EXPECT_NE(r.reason.find("protocol"), std::string::npos) << r.reason;
  }
}

// The user and password go as basic authentication, not in the request's
// address.
TEST(Fetcher, SendsBasicAuth) {
  FaultServer server(vk::httpResponse("200 OK", "node_load1 1\n"));
  HostAddress a = addressOf("http://alice:s%40cret@127.0.0.1:" + std::to_string(server.port()) +
                            "/metrics");
  FetchResult r = fetchOnce(a);
  ASSERT_TRUE(r.ok) << r.reason;
  std::string head = server.lastRequest();
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /metrics HTTP/1.1");
  EXPECT_NE(head.find("\r\nAuthorization: Basic YWxpY2U6c0BjcmV0"), std::string::npos) << head;
}

// An exporter that dies while it is read from, then comes back on its port.
TEST(Fetcher, ExporterKilledAndBack) {
  VK_REQUIRE_EXPORTER();
  Exporter exporter(fixtureTree("proc"), fixtureTree("sys"));
  ASSERT_TRUE(exporter.ok()) << exporter.why();
  Fetcher f(addressOf(exporter.address()), FetchOptions());
  ASSERT_TRUE(f.fetchNow().ok);
  exporter.kill();
  FetchResult gone = f.fetchNow();
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.reason, "Connection refused");
  ASSERT_TRUE(exporter.restart()) << exporter.why();
  FetchResult back = f.fetchNow();
  EXPECT_TRUE(back.ok) << back.reason;
}

} // namespace

namespace {

// An exporter that speaks TLS with a certificate made for the test, and
// asks for a password (the bcrypt hash of "s@cret").
class SecureExporter : public testing::Test {
protected:
  void SetUp() override {
    VK_REQUIRE_EXPORTER();
    if (access("/usr/bin/openssl", X_OK) != 0)
      GTEST_SKIP() << "needs /usr/bin/openssl to make a certificate";
    dir_ = vk::makeTempDir("tls");
    cert_ = dir_ + "/cert.pem";
    vk::RunResult made = vk::runToEnd(
        {"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
         "-keyout", dir_ + "/key.pem", "-out", cert_});
    ASSERT_EQ(made.status, 0) << made.err;
    vk::writeFile(dir_ + "/web.yml",
                  "tls_server_config:\n"
                  "  cert_file: " + cert_ + "\n"
                  "  key_file: " + dir_ + "/key.pem\n"
                  "basic_auth_users:\n"
                  "  alice: $2b$04$4qPSjyY.3XaIzk9NEqjFeua.5zZMEbPLS9Pg.9Fn44kiGxCM1..Pi\n");
    exporter_ = std::make_unique<Exporter>(fixtureTree("proc"), fixtureTree("sys"),
                                           std::vector<std::string>{"--web.config.file=" + dir_ +
                                                                    "/web.yml"});
    ASSERT_TRUE(exporter_->ok()) << exporter_->why();
  }

  FetchResult fetch(const std::string &userinfo, const std::string &caFile) {
    FetchOptions o;
    o.caFile = caFile;
    Fetcher f(addressOf("https://" + userinfo + exporter_->address() + "/metrics"), o);
    return f.fetchNow();
  }

  std::string dir_, cert_;
  std::unique_ptr<Exporter> exporter_;
};

TEST_F(SecureExporter, VerifiesTheCertificateAndSendsThePassword) {
  FetchResult r = fetch("alice:s%40cret@", cert_);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_TRUE(vk::parseExposition(r.body).anyWithPrefix("node_"));

  // Against the system's certificates the test's own is unknown.
  r = fetch("alice:s%40cret@", "");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.reason.find("certificate"), std::string::npos) << r.reason;

  r = fetch("alice:wrong@", cert_);
  EXPECT_EQ(r.reason, "HTTP status 401");
  r = fetch("", cert_);
  EXPECT_EQ(r.reason, "HTTP status 401");

  r = fetch("alice:s%40cret@", dir_ + "/missing.pem");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.reason.find("missing.pem"), std::string::npos) << r.reason;
}

} // namespace

namespace {

// The exporter over a tree the end-to-end tests make for /proc: every
// processor, interrupt line and the memory figures come through.
TEST(Fetcher, ExporterOverAGeneratedProcessorTree) {
  VK_REQUIRE_EXPORTER();
  vk::ProcFixture fx;
  vk::writeProcessorTree(fx, 12, 5);
  fx.write("pressure/cpu", "some avg10=1.00 avg60=0.50 avg300=0.10 total=2500000\n"
                           "full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
  Exporter exporter(fx);
  ASSERT_TRUE(exporter.ok()) << exporter.why();
  FetchResult r = fetchOnce(addressOf(exporter.address()));
  ASSERT_TRUE(r.ok) << r.reason;
  vk::Exposition e = vk::parseExposition(r.body);
  int idle = 0;
  for (const auto &s : e.find("node_cpu_seconds_total"))
    if (*s.label("mode") == "idle")
      idle++;
  EXPECT_EQ(idle, 12);
  // Five IRQ lines and NMI (ERR and MIS are no per-processor lines).
  EXPECT_EQ(e.find("node_interrupts_total").size(), 6u * 12);
  EXPECT_EQ(e.first("node_memory_SwapFree_bytes")->value, 768000.0 * 1024);
  EXPECT_EQ(e.first("node_load5")->value, 0.41);
  EXPECT_EQ(e.first("node_pressure_cpu_waiting_seconds_total")->value, 2.5);
  ASSERT_NE(e.first("node_time_seconds"), nullptr);
}

} // namespace
