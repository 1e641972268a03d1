#ifndef VORKELL_TEST_PROMETHEUS_H
#define VORKELL_TEST_PROMETHEUS_H

// A real Prometheus server for the fleet tests: started on a free local
// port over a configuration the test writes, waited for until ready, and
// a small proxy in front of one that asks for a header the server has no
// notion of (a bearer token, basic authentication) or stops answering.

#include "support/harness.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vk {

const char PROMETHEUS_BINARY[] = "/usr/bin/prometheus";

// One scrape target: where the exporter listens and the instance label
// the server gives it.
struct PromTarget {
  std::string address;  // 127.0.0.1:PORT
  std::string instance; // box1:9100
};

// "global: {scrape_interval: 1s, ...}" and one job "node" with a target
// group per target, its instance label set.
std::string promConfig(const std::vector<PromTarget> &targets,
                       const std::string &interval = "1s");

class Prometheus {
public:
  explicit Prometheus(const std::string &config, const std::vector<std::string> &flags = {});
  ~Prometheus();

  bool ok() const { return process_ != nullptr; }
  const std::string &why() const { return why_; }
  std::string url() const; // http://127.0.0.1:PORT
  int port() const { return port_; }

  // Writes the configuration anew and has the server read it (SIGHUP).
  void reconfigure(const std::string &config);
  // The JSON of an instant query, "" when it fails.
  std::string query(const std::string &promql) const;
  // Waits until every instance named answers up 1.
  bool waitUntilScraped(const std::vector<std::string> &instances, double timeoutSec = 60) const;

  static bool available(std::string *why = nullptr);

private:
  std::string dir_, configPath_;
  int port_ = 0;
  std::unique_ptr<Process> process_;
  std::string why_;
};
#define VK_REQUIRE_PROMETHEUS()                                            \
  do {                                                                     \
    std::string why_;                                                      \
    if (!vk::Prometheus::available(&why_))                                 \
      GTEST_SKIP() << "needs the Prometheus server: " << why_;             \
  } while (0)

// A GET of http://127.0.0.1:port + path: the whole answer, "" on failure.
std::string httpGet(int port, const std::string &path,
                    const std::string &headers = "");

// A reverse proxy on a free local port that passes each request on to a
// server when it carries the header line it asks for, and answers 401
// otherwise; or, made silent, accepts and never answers.
class AuthProxy {
public:
  AuthProxy(int upstreamPort, const std::string &requiredHeader);
  ~AuthProxy();
  std::string url() const;
  void require(const std::string &header);
  void setSilent(bool silent) { silent_ = silent; }
  int refused() const { return refused_; }
  int passed() const { return passed_; }
  // Every request head seen, for what it must not carry.
  std::string heads() const;

private:
  int upstream_;
  std::string required_;
  std::atomic<bool> silent_{false};
  std::atomic<int> refused_{0}, passed_{0};
  int listenFd_ = -1, port_ = 0;
  int stopPipe_[2] = {-1, -1};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::string heads_;
  std::vector<int> held_;
  void serve();
  void handle(int fd);
};

} // namespace vk

#endif
