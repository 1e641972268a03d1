/*
 * Gives tests HTTP servers on the loopback address: a real node exporter run as a child process,
 * and a FaultServer that sends whatever bytes a test chooses. An Exporter takes a free port,
 * starts the program and counts as up only once the port accepts a connection. A FaultServer
 * answers one connection at a time on its own thread, sharing the reply and the last request with
 * the test under a mutex. That thread blocks in poll without a timeout, so a byte in the stop pipe
 * is what ends it.
 */
#include "support/exporter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vk {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons((uint16_t)port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

} // namespace

// The caller owns the descriptor returned and closes it; -1 means nothing accepted the connection.
int connectLocal(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  sockaddr_in a = loopback(port);
  if (connect(fd, (sockaddr *)&a, sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool sendAll(int fd, const std::string &text) {
  size_t at = 0;
  while (at < text.size()) {
    // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a vanished peer into
    // an error return, where SIGPIPE would by default end the whole test process.
    ssize_t n = send(fd, text.data() + at, text.size() - at, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    at += (size_t)n;
  }
  return true;
}

static bool accepts(int port) {
  int fd = connectLocal(port);
  if (fd < 0)
    return false;
  close(fd);
  return true;
}

int listenAnywhere(int *port, int backlog) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  // Port 0 lets the kernel choose a free one; getsockname below then writes the choice back into
  // the same address.
  sockaddr_in a = loopback(0);
  socklen_t len = sizeof a;
  if (bind(fd, (sockaddr *)&a, sizeof a) != 0 || listen(fd, backlog) != 0 ||
      getsockname(fd, (sockaddr *)&a, &len) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return fd;
}

// The port is released again before the caller can use it, so another program may get in first.
// The Exporter constructor makes up for that by trying several ports. The result is 0 when no
// socket could be had.
int freeLocalPort() {
  int port = 0;
  int fd = listenAnywhere(&port);
  if (fd >= 0)
    close(fd);
  return port;
}

// ---- the exporter ------------------------------------------------------------

bool Exporter::available(std::string *why) {
  if (access(EXPORTER_BINARY, X_OK) == 0)
    return true;
  if (why)
    *why = std::string(EXPORTER_BINARY) + " is missing (Debian: prometheus-node-exporter)";
  return false;
}

Exporter::Exporter(const std::string &procfs, const std::string &sysfs,
                   const std::vector<std::string> &flags)
    : procfs_(procfs), sysfs_(sysfs.empty() ? makeTempDir("exporter-sys") : sysfs),
      flags_(flags) {
  // After five failed launches process_ stays null and why_ holds the reason for the last one.
  for (int attempt = 0; attempt < 5 && !process_; attempt++)
    launch(freeLocalPort());
}

Exporter::Exporter(const ProcFixture &fx, const std::vector<std::string> &flags)
    : Exporter(fx.root(), fx.sysRoot(), flags) {}

Exporter::~Exporter() { kill(); }

bool Exporter::launch(int port) {
  std::vector<std::string> argv = {
      EXPORTER_BINARY,
      "--web.listen-address=127.0.0.1:" + std::to_string(port),
      "--path.procfs=" + procfs_,
      "--path.sysfs=" + sysfs_,
      "--collector.interrupts",
      // Else the network devices come from the running kernel by netlink.
      "--no-collector.netdev.netlink",
      "--log.level=warn",
  };
  argv.insert(argv.end(), flags_.begin(), flags_.end());
  auto p = std::make_unique<Process>(argv);
  // The exit of the process ends the wait as well, so a start that fails at once does not use up
  // the 60 seconds. That is why running is asked again below.
  bool up = waitUntil([&] { return !p->running() || accepts(port); }, 60);
  if (!up || !p->running()) {
    why_ = "the exporter did not listen on port " + std::to_string(port) + ": " + p->errSoFar();
    return false;
  }
  // Port and process are stored only on success; a failed launch leaves both members as they were.
  port_ = port;
  process_ = std::move(p);
  return true;
}

std::string Exporter::url() const { return "http://" + address() + "/metrics"; }

std::string Exporter::address() const { return "127.0.0.1:" + std::to_string(port_); }

void Exporter::kill() {
  if (!process_)
    return;
  process_->kill(9);
  process_->wait(60);
  process_.reset();
}

bool Exporter::restart() {
  // The old process has to be gone first, as it holds the port. Keeping the same port keeps url()
  // and address() valid for clients that already have them.
  kill();
  // The port was ours a moment ago; another program may take it, rarely.
  return waitUntil([&] { return launch(port_); }, 30);
}

// ---- fault servers -------------------------------------------------------------

std::string httpResponse(const std::string &status, const std::string &body, bool withLength,
                         const std::string &extraHeaders) {
  std::string r = "HTTP/1.1 " + status + "\r\nContent-Type: text/plain; version=0.0.4\r\n";
  if (withLength)
    r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  // Without a length, the close of the connection is what marks the end of the body. Each extra
  // header must bring its own line end, since only the blank line is added here.
  r += "Connection: close\r\n" + extraHeaders + "\r\n";
  return r + body;
}

FaultServer::FaultServer(const std::string &reply) : FaultServer(reply, false) {}

std::unique_ptr<FaultServer> FaultServer::silent() {
  return std::unique_ptr<FaultServer>(new FaultServer("", true));
}

FaultServer::FaultServer(const std::string &reply, bool silent) : reply_(reply), silent_(silent) {
  listenFd_ = listenAnywhere(&port_);
  if (listenFd_ < 0 || pipe2(stopPipe_, O_CLOEXEC) != 0)
    ADD_FAILURE() << "fault server: " << std::strerror(errno);
  else
    thread_ = std::thread([this] { serve(); });
}

void stopServer(std::thread &thread, const int stopPipe[2], std::vector<int> &held,
                int listenFd) {
  // The order matters: wake the thread, join it, and only then close the descriptors it was using.
  // After the join nothing else touches held, so it needs no lock. The thread is not joinable if
  // the setup failed.
  if (thread.joinable()) {
    (void)!write(stopPipe[1], "x", 1);
    thread.join();
  }
  for (int fd : held)
    close(fd);
  held.clear();
  for (int fd : {listenFd, stopPipe[0], stopPipe[1]})
    if (fd >= 0)
      close(fd);
}

FaultServer::~FaultServer() { stopServer(thread_, stopPipe_, held_, listenFd_); }

std::string FaultServer::url(const std::string &path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void FaultServer::setReply(const std::string &reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  reply_ = reply;
}

std::string FaultServer::lastRequest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastRequest_;
}

// Reads up to the blank line that ends the head; false when the stop
// pipe speaks or the peer goes.
bool FaultServer::readHead(int fd, std::string &head) {
  head.clear();
  // The head may arrive in several pieces. One that reaches 65536 bytes without a blank line is
  // accepted as it stands, which bounds the memory used.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd p[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0 && errno != EINTR)
      return false;
    // The stop byte is never read out of the pipe, so it stays visible to the poll in
    // acceptUntilStopped too, and one byte ends both waits.
    if (p[1].revents)
      return false;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0)
      return false;
    head.append(buf, (size_t)n);
  }
  return true;
}

int acceptUntilStopped(int listenFd, int stopFd) {
  for (;;) {
    pollfd p[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    if (poll(p, 2, -1) < 0 && errno != EINTR)
      return -1;
    if (p[1].revents)
      return -1;
    // Neither descriptor is ready, as after an interrupted poll, so wait again.
    if (!p[0].revents)
      continue;
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0)
      return fd;
  }
}

void FaultServer::serve() {
  for (int fd; (fd = acceptUntilStopped(listenFd_, stopPipe_[0])) >= 0;) {
    connections_++;
    if (silent_) {
      // The connection stays open until stopServer closes it, so the client sees neither data nor
      // an end.
      held_.push_back(fd); // read nothing, answer nothing
      continue;
    }
    std::string head;
    if (readHead(fd, head)) {
      std::string reply;
      {
        // The lock covers just the copying; a client slow to take the reply then cannot hold up
        // setReply or lastRequest.
        std::lock_guard<std::mutex> lock(mutex_);
        lastRequest_ = head.substr(0, head.find("\r\n\r\n"));
        reply = reply_;
      }
      // A client that gives up mid-way ends the writing.
      sendAll(fd, reply);
      // Ends the sending side, so the client reads end of file after the reply.
      shutdown(fd, SHUT_WR);
    }
    close(fd);
  }
}

} // namespace vk
