/*
 * Runs a real server as a child process and talks to it over plain HTTP on the loopback interface.
 * The constructor tries several ports and keeps the process only once it answers as ready, so ok()
 * must hold before the methods that use the process. The proxy serves connections one after
 * another on its own thread; its header text and the heads it has seen are shared with the test
 * under mutex_, its switches and counts are atomic.
 */
#include "support/prometheus.h"

#include "support/exporter.h"
#include "source/fleet/promserver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace vk {
namespace {

// Everything until the peer closes, waiting at most timeoutMs between reads.
std::string readAll(int fd, int timeoutMs = 10000) {
  // The text so far is returned on close, on an error and on a timeout alike. The timeout starts
  // anew with each read, so a peer that keeps sending can hold the call longer than timeoutMs.
  std::string out;
  char buf[65536];
  for (;;) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
      break;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0)
      break;
    out.append(buf, (size_t)n);
  }
  return out;
}

} // namespace

std::string promConfig(const std::vector<PromTarget> &targets, const std::string &interval) {
  std::string c = "global: {scrape_interval: " + interval + ", evaluation_interval: " +
                  interval + ", scrape_timeout: " + interval + "}\n"
                  "scrape_configs:\n  - job_name: node\n    static_configs:\n";
  for (const PromTarget &t : targets)
    c += "      - targets: ['" + t.address + "']\n        labels: {instance: '" + t.instance +
         "'}\n";
  // Without this entry static_configs would have no value at all; an empty target list keeps it a
  // list.
  if (targets.empty())
    c += "      - targets: []\n";
  return c;
}

bool Prometheus::available(std::string *why) {
  if (access(PROMETHEUS_BINARY, X_OK) == 0)
    return true;
  if (why)
    *why = std::string(PROMETHEUS_BINARY) + " is missing (Debian: prometheus)";
  return false;
}

Prometheus::Prometheus(const std::string &config, const std::vector<std::string> &flags)
    : dir_(makeTempDir("prometheus")), configPath_(dir_ + "/prometheus.yml") {
  writeFile(configPath_, config);
  // A port found free can be taken by another program before the server binds it, so each attempt
  // asks for a new one. The loop ends as soon as process_ is set; after five failures it stays
  // null and why_ tells of the last.
  for (int attempt = 0; attempt < 5 && !process_; attempt++) {
    int port = freeLocalPort();
    std::vector<std::string> argv = {PROMETHEUS_BINARY,
                                     "--config.file=" + configPath_,
                                     "--storage.tsdb.path=" + dir_ + "/data",
                                     "--web.listen-address=127.0.0.1:" + std::to_string(port),
                                     "--log.level=warn"};
    argv.insert(argv.end(), flags.begin(), flags.end());
    auto p = std::make_unique<Process>(argv);
    bool ready = waitUntil(
        [&] {
          // A refused connection gives an empty answer, which holds no " 200 " and leads to
          // another try. A server that has exited ends the wait early.
          return !p->running() || httpGet(port, "/-/ready").find(" 200 ") != std::string::npos;
        },
        60);
    // The wait also succeeds when the process has ended, so running() is asked again before the
    // server is accepted.
    if (!ready || !p->running()) {
      why_ = "the server did not become ready on port " + std::to_string(port) + ": " +
             p->errSoFar();
      continue;
    }
    port_ = port;
    process_ = std::move(p);
  }
}

Prometheus::~Prometheus() {
  // Null when no attempt succeeded.
  if (process_) {
    process_->kill(9);
    process_->wait(60);
  }
}

std::string Prometheus::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void Prometheus::reconfigure(const std::string &config) {
  // The new text is written beside the old and renamed over it, so the server finds either the
  // whole old file or the whole new one. The signal must come after the rename, or the old
  // configuration could be read again.
  writeFile(configPath_ + ".new", config);
  rename((configPath_ + ".new").c_str(), configPath_.c_str());
  process_->kill(SIGHUP);
}

std::string Prometheus::query(const std::string &promql) const {
  std::string r = httpGet(port_, "/api/v1/query?query=" + percentEncoded(promql));
  // The body starts after the first blank line, four characters past its position; an empty answer
  // has none and gives "".
  size_t body = r.find("\r\n\r\n");
  return body == std::string::npos ? "" : r.substr(body + 4);
}

bool Prometheus::waitUntilScraped(const std::vector<std::string> &instances,
                                  double timeoutSec) const {
  return waitUntil(
      [&] {
        // The comparison filters the result on the server, so an instance that is down or not yet
        // scraped is missing from the JSON. One query serves all the names of a round.
        std::string up = query("up == 1");
        for (const std::string &i : instances)
          if (up.find("\"instance\":\"" + i + "\"") == std::string::npos)
            return false;
        return true;
      },
      timeoutSec);
}

std::string httpGet(int port, const std::string &path, const std::string &headers) {
  int fd = connectLocal(port);
  if (fd < 0)
    return "";
  std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
                        "Connection: close\r\n\r\n";
  std::string answer = sendAll(fd, request) ? readAll(fd) : "";
  close(fd);
  return answer;
}

// ---- the proxy -------------------------------------------------------------

AuthProxy::AuthProxy(int upstreamPort, const std::string &requiredHeader)
    : upstream_(upstreamPort), required_(requiredHeader) {
  // The thread starts only when both the socket and the stop pipe exist, since serve waits on
  // both.
  listenFd_ = listenAnywhere(&port_, 64);
  if (listenFd_ < 0 || pipe2(stopPipe_, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "proxy: " << std::strerror(errno);
    return;
  }
  thread_ = std::thread([this] { serve(); });
}

AuthProxy::~AuthProxy() { stopServer(thread_, stopPipe_, held_, listenFd_); }

std::string AuthProxy::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void AuthProxy::require(const std::string &header) {
  std::lock_guard<std::mutex> lock(mutex_);
  required_ = header;
}

std::string AuthProxy::heads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return heads_;
}

void AuthProxy::serve() {
  for (int fd; (fd = acceptUntilStopped(listenFd_, stopPipe_[0])) >= 0;) {
    if (silent_) {
      // Left open and unanswered, so that the client keeps waiting instead of seeing a close. The
      // descriptors stay in held_ until stopServer gets them.
      held_.push_back(fd);
      continue;
    }
    handle(fd);
    close(fd);
  }
}

// One request a connection: its head read, checked, and passed on with
// "Connection: close" so that the answer ends where the server closes.
void AuthProxy::handle(int fd) {
  std::string head;
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0)
      return;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0)
      return;
    head.append(buf, (size_t)n);
  }
  // Cut before the blank line, so the last header has no line end of its own; the test for the
  // required header therefore also looks at the end of the text.
  head = head.substr(0, head.find("\r\n\r\n"));
  std::string required;
  {
    // The lock covers only the shared strings. The header is copied out so that the slow network
    // calls below do not block require() or heads().
    std::lock_guard<std::mutex> lock(mutex_);
    heads_ += head + "\n\n";
    required = required_;
  }
  bool allowed = required.empty() || head.find("\r\n" + required + "\r\n") != std::string::npos ||
                 (head.size() >= required.size() &&
                  head.compare(head.size() - required.size(), required.size(), required) == 0);
  if (!allowed) {
    refused_++;
    sendAll(fd, "HTTP/1.1 401 Unauthorized\r\nContent-Length: 13\r\nConnection: close\r\n\r\n"
                "Unauthorized\n");
    return;
  }
  passed_++;
  std::string line = head.substr(0, head.find("\r\n"));
  int up = connectLocal(upstream_);
  if (up < 0)
    return;
  // Only the request line goes on. The client's other headers, the required one among them, are
  // dropped here.
  sendAll(up, line + "\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  sendAll(fd, readAll(up));
  close(up);
}

} // namespace vk
