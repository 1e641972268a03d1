#ifndef VORKELL_FETCHER_H
#define VORKELL_FETCHER_H

// One HTTP GET at a time of a node exporter's text, on libcurl's multi
// interface, so that the program's one loop waits on the request beside
// the X connection and never blocks on the network:
//
//   fetcher.start();
//   loop:
//     fds = { X connection }; fetcher.addPollFds(fds);
//     poll(fds, min(sampling wait, fetcher.waitMicros()));
//     fetcher.advance(fds.data(), fds.size());
//     if (fetcher.finished()) use(fetcher.take());
//
// Each request has a time limit, a cap on the body, follows no redirect,
// speaks only http and https, and verifies TLS peers against the system's
// certificates or the file named (read as the resource files are: without
// blocking, a regular file only).

#include "source/host/hostaddress.h"

#include <poll.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

typedef void CURL;
typedef void CURLM;
struct curl_slist;

namespace vk {

struct CurlApi;

struct FetchOptions {
  long timeoutMs = 2000;
  std::string caFile;         // empty: the system's certificates
  size_t maxBody = 16u << 20; // a longer body is a failed fetch
  // Whole header lines besides the fetcher's own ("Authorization: ...").
  std::vector<std::string> headers;
};

struct FetchResult {
  bool ok = false;
  std::string body;
  // Why it failed, as a message puts it after "cannot read URL: ": the
  // system's or libcurl's words ("Connection refused", "Timeout was
  // reached"), "HTTP status 500" or "body too long".
  std::string reason;
  // The HTTP status when there was an answer (0 when none); an answer
  // outside 2xx keeps its body, which may say why.
  long status = 0;
  long long receivedMicros = 0; // monotonic clock when the response ended
  // What the user may do about it, for a second line of the message ("the
  // server does not speak TLS: try http://"); "" when nothing.
  std::string advice;
  bool abandoned = false; // fetchNow gave up at the caller's word
};

class Fetcher {
public:
  Fetcher(const HostAddress &address, const FetchOptions &options);
  ~Fetcher();

  // Sends a request; false, doing nothing, while one is in flight.
  bool start();
  bool pending() const { return pending_; }
  // A result waits to be taken.
  bool finished() const { return finished_; }
  FetchResult take();
  // A body's storage, handed back once read: the next request writes into
  // it, so a host read every second does not grow a new one each time.
  void reuseBody(std::string &&storage);

  // The descriptors the request waits on, appended with their events.
  void addPollFds(std::vector<pollfd> &fds) const;
  // How long a wait may last for the request's sake: 0 when it has work
  // to do now, -1 when it sets no limit (none in flight).
  long long waitMicros() const;
  // Lets the request go on after a wait: fds as poll gave them back (other
  // descriptors among them are passed over).  Never waits itself.
  void advance(const pollfd *fds, size_t count);

  // What the requests from the next start on ask for, and the extra
  // header lines they carry; ignored while one is in flight.
  void retarget(const std::string &url);
  void setHeaders(const std::vector<std::string> &headers);

  // A whole request, waiting for its end: the time limit bounds it.  When
  // wakeFd becomes readable and abandon() says so, the request is given up
  // at once (abandoned).
  FetchResult fetchNow(int wakeFd = -1, const std::function<bool()> &abandon = nullptr);

  const HostAddress &address() const { return address_; }

private:
  HostAddress address_;
  FetchOptions options_;
  const CurlApi *api_ = nullptr;
  std::string unavailable_; // why no request can be made: libcurl, the CA file
  CURLM *multi_ = nullptr;
  CURL *easy_ = nullptr;
  curl_slist *headers_ = nullptr;
  char error_[256] = "";
  std::vector<pollfd> sockets_;
  long long timerDue_ = -1; // monotonic microseconds; -1: no timer
  bool pending_ = false;
  bool finished_ = false;
  bool tooLong_ = false;
  FetchResult result_;
  std::string spareBody_;

  void applyHeaders();
  void act(int fd, int mask);
  void collect();
  void finish(int code);
  std::string reasonFor(int code) const;
  std::string adviceFor(int code) const;
  void giveUp(const std::string &reason);
  bool useCAFile(const std::string &path);

  static size_t write(char *data, size_t size, size_t n, void *self);
  static int socketChanged(CURL *, int fd, int what, void *self, void *);
  static int timerChanged(CURLM *, long ms, void *self);

  Fetcher(const Fetcher &) = delete;
  Fetcher &operator=(const Fetcher &) = delete;
};

long long monotonicMicrosNow();

// Frees a body no one will read, giving a large one's memory back to the
// system.
void releaseBody(std::string &body);
// Whether a body's storage is large enough to give back rather than keep.
bool largeBody(const std::string &body);

} // namespace vk

#endif
