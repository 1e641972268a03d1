#ifndef VORKELL_TEST_EXPORTER_H
#define VORKELL_TEST_EXPORTER_H

// The peers a host's meters talk to in the tests: a real node exporter on a
// free local port over a fixture tree, and small servers for the faults
// (one that never answers, one that answers every request with set bytes).

#include "support/harness.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vk {

const char EXPORTER_BINARY[] = "/usr/bin/prometheus-node-exporter";

// A port on 127.0.0.1 that nothing listens on just now.
int freeLocalPort();

// prometheus-node-exporter with --path.procfs and --path.sysfs on the
// given directories (an empty sysfs: a fresh empty directory), the
// interrupts collector on and the network devices read from procfs.  It is
// waited for until it accepts connections; a port another program took
// meanwhile makes it try another.
class Exporter {
public:
  Exporter(const std::string &procfs, const std::string &sysfs,
           const std::vector<std::string> &flags = {});
  // Over a fixture tree's /proc and, when it has one, its /sys.
  explicit Exporter(const ProcFixture &fx, const std::vector<std::string> &flags = {});
  ~Exporter();

  bool ok() const { return process_ != nullptr; }
  const std::string &why() const { return why_; } // when not ok
  int port() const { return port_; }
  std::string url() const; // http://127.0.0.1:PORT/metrics
  std::string address() const; // 127.0.0.1:PORT, as the host resource takes it

  void kill(); // and waits for its end
  // Starts it again on the same port; false when that fails.
  bool restart();

  // The binary is there; otherwise why says it is not.
  static bool available(std::string *why = nullptr);

private:
  std::string procfs_, sysfs_;
  std::vector<std::string> flags_;
  int port_ = 0;
  std::unique_ptr<Process> process_;
  std::string why_;

  bool launch(int port);
};
#define VK_REQUIRE_EXPORTER()                                              \
  do {                                                                     \
    std::string why_;                                                      \
    if (!vk::Exporter::available(&why_))                                   \
      GTEST_SKIP() << "needs the node exporter: " << why_;                 \
  } while (0)

// A connection to a port of 127.0.0.1, or -1.
int connectLocal(int port);
// The whole text sent, false when the peer goes first.
bool sendAll(int fd, const std::string &text);
// A socket of 127.0.0.1 listening on a port the kernel picks, or -1.
int listenAnywhere(int *port, int backlog = 16);
// Ends a test server's thread through its stop pipe, then closes the
// connections it held, its socket and the pipe.
void stopServer(std::thread &thread, const int stopPipe[2], std::vector<int> &held,
                int listenFd);

// The next connection to listenFd, or -1 once stopFd can be read (the
// test server's thread is asked to end) or the wait fails.
int acceptUntilStopped(int listenFd, int stopFd);

// "HTTP/1.1 status\r\n" with Content-Type text/plain, the body and, when
// withLength, its Content-Length (else the body ends where the connection
// closes).  extraHeaders are whole lines ending in "\r\n".
std::string httpResponse(const std::string &status, const std::string &body,
                         bool withLength = true, const std::string &extraHeaders = "");

// A server on a free port of 127.0.0.1, run by a thread of the test: it
// reads each request's head, then answers with reply and closes, or, made
// silent, holds the connection open and never answers.
class FaultServer {
public:
  explicit FaultServer(const std::string &reply);
  static std::unique_ptr<FaultServer> silent();
  ~FaultServer();

  int port() const { return port_; }
  std::string url(const std::string &path = "/metrics") const;
  // What the requests from now on are answered with.
  void setReply(const std::string &reply);
  // Whether the connections from now on are held open unanswered.
  void setSilent(bool silent) { silent_ = silent; }
  // The head of the last request read (request line and headers).
  std::string lastRequest() const;
  int connections() const { return connections_; }

private:
  FaultServer(const std::string &reply, bool silent);
  std::string reply_;
  std::atomic<bool> silent_;
  int listenFd_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::string lastRequest_;
  std::atomic<int> connections_{0};
  std::vector<int> held_;

  void serve();
  bool readHead(int fd, std::string &head);
};

} // namespace vk

#endif
