/*
 * Runs one HTTP request at a time through libcurl's event interface, on a handle used again for
 * the next. libcurl reports through socketChanged and timerChanged which descriptors and what time
 * it waits for; a caller polls those from addPollFds and waitMicros, then passes the outcome to
 * advance. That drives libcurl, whose write callback fills the body, until collect sees the end
 * and finish turns it into a result. The order is start, advance until nothing is pending, then
 * take; fetchNow does all of it in one blocking call.
 */
#include "source/host/fetcher.h"

#include "source/host/curlapi.h"
#include "util/userfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vk {

// Judged by capacity, not size, since that is the memory held: 1048576 bytes is still small, one
// more is large.
bool largeBody(const std::string &body) { return body.capacity() > (1u << 20); }

void releaseBody(std::string &body) {
  // Asked before the swap, which leaves body with no trace of its old capacity. The swap is needed
  // because clear() would keep the storage.
  bool large = largeBody(body);
  std::string().swap(body);
#if defined(__GLIBC__)
  // A long body freed goes back to the system rather than staying in the
  // heap, at its largest, for the rest of the run.
  if (large)
    malloc_trim(0);
#else
  (void)large;
#endif
}

// Unaffected by changes to the wall clock, so differences hold as durations: 12 s and 345678901 ns
// give 12345678.
long long monotonicMicrosNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

Fetcher::Fetcher(const HostAddress &address, const FetchOptions &options)
    : address_(address), options_(options) {
  api_ = curlApi(unavailable_);
  if (!api_)
    return; // every request fails with the loader's words
  multi_ = api_->multi_init();
  easy_ = api_->easy_init();
  api_->multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, socketChanged);
  api_->multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  api_->multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, timerChanged);
  api_->multi_setopt(multi_, CURLMOPT_TIMERDATA, this);

  CURL *e = easy_;
  if (address_.target.empty())
    address_.target = address_.url;
  api_->easy_setopt(e, CURLOPT_URL, address_.target.c_str());
  api_->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are not followed: a 3xx is an answer like any other failure.
  api_->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  api_->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api_->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  api_->easy_setopt(e, CURLOPT_TIMEOUT_MS, options_.timeoutMs);
  // libcurl can refuse early only a length the server declares; write counts the bytes that really
  // arrive.
  api_->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)options_.maxBody);
  api_->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  api_->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // A failure here has set unavailable_, so start never hands the half-configured handle to
  // libcurl.
  if (!options_.caFile.empty() && !useCAFile(options_.caFile))
    return;
  if (address_.hasCredentials) {
    api_->easy_setopt(e, CURLOPT_HTTPAUTH, (long)CURLAUTH_BASIC);
    api_->easy_setopt(e, CURLOPT_USERNAME, address_.user.c_str());
    api_->easy_setopt(e, CURLOPT_PASSWORD, address_.password.c_str());
  }
  applyHeaders();
  api_->easy_setopt(e, CURLOPT_USERAGENT, "vorkell");
  api_->easy_setopt(e, CURLOPT_WRITEFUNCTION, write);
  api_->easy_setopt(e, CURLOPT_WRITEDATA, this);
  api_->easy_setopt(e, CURLOPT_ERRORBUFFER, error_);
}

// The certificates are handed to libcurl as text, so that libcurl never
// opens the file itself: a FIFO named by mistake would block it for good.
bool Fetcher::useCAFile(const std::string &path) {
  UserFile file;
  if (!file.read(path.c_str())) {
    struct stat st;
    // Saved before stat below, which may overwrite errno.
    int error = errno;
    bool special = stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    unavailable_ = "hostCAFile " + path + ": " +
                   (special ? std::string("not a regular file") : std::strerror(error));
    return false;
  }
  // CURL_BLOB_COPY makes libcurl take its own copy, as file and its text are gone when this
  // returns.
  curl_blob blob = {file.text(), file.length(), CURL_BLOB_COPY};
  api_->easy_setopt(easy_, CURLOPT_CAINFO_BLOB, &blob);
  return true;
}

Fetcher::~Fetcher() {
  if (!api_)
    return;
  // An easy handle has to leave the multi handle before it is cleaned up, and the header list goes
  // last because the easy handle points to it.
  if (pending_)
    api_->multi_remove_handle(multi_, easy_);
  api_->easy_cleanup(easy_);
  api_->multi_cleanup(multi_);
  api_->slist_free_all(headers_);
}

// libcurl keeps only a pointer to the list, so the new one is installed before the old one is
// freed.
void Fetcher::applyHeaders() {
  curl_slist *old = headers_;
  // The plain text format, whatever else a newer exporter could offer.
  headers_ = api_->slist_append(nullptr, "Accept: text/plain;version=0.0.4");
  for (const std::string &h : options_.headers)
    headers_ = api_->slist_append(headers_, h.c_str());
  api_->easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
  if (old)
    api_->slist_free_all(old);
}

// Ignored while a request is pending; otherwise the next start uses the new URL.
void Fetcher::retarget(const std::string &url) {
  if (pending_)
    return;
  address_.target = url;
  if (api_)
    api_->easy_setopt(easy_, CURLOPT_URL, address_.target.c_str());
}

void Fetcher::setHeaders(const std::vector<std::string> &headers) {
  if (pending_ || headers == options_.headers)
    return;
  options_.headers = headers;
  if (api_)
    applyHeaders();
}

// False only when a request is already pending. A request that fails at once still returns true,
// with finished_ set and the reason in the result, so callers handle it like one that failed
// later.
bool Fetcher::start() {
  if (pending_)
    return false;
  result_ = FetchResult();
  // The storage handed back through reuseBody becomes the new body, sparing the allocations of
  // growing it again.
  result_.body.swap(spareBody_);
  finished_ = false;
  tooLong_ = false;
  error_[0] = '\0';
  if (!unavailable_.empty()) {
    result_.reason = unavailable_;
    result_.receivedMicros = monotonicMicrosNow();
    finished_ = true;
    return true;
  }
  // The handle stays the same, so the connection to the exporter is kept
  // from one request to the next.
  CURLMcode c = api_->multi_add_handle(multi_, easy_);
  if (c != CURLM_OK) {
    result_.reason = api_->multi_strerror(c);
    result_.receivedMicros = monotonicMicrosNow();
    finished_ = true;
    return true;
  }
  pending_ = true;
  return true;
}

FetchResult Fetcher::take() {
  finished_ = false;
  FetchResult r = std::move(result_);
  result_ = FetchResult();
  return r;
}

// Keeps the capacity of an earlier body for the next start, unless it is large, in which case it
// is freed.
void Fetcher::reuseBody(std::string &&storage) {
  if (largeBody(storage))
    return releaseBody(storage);
  spareBody_ = std::move(storage);
  spareBody_.clear();
}

void Fetcher::addPollFds(std::vector<pollfd> &fds) const {
  fds.insert(fds.end(), sockets_.begin(), sockets_.end());
}

// Microseconds until libcurl wants to be called, 0 when that time has passed, -1 when there is no
// time to wait for.
long long Fetcher::waitMicros() const {
  if (!pending_ || timerDue_ < 0)
    return -1;
  return std::max(0LL, timerDue_ - monotonicMicrosNow());
}

// The array may hold descriptors of others too: those not in sockets_ are passed over.
void Fetcher::advance(const pollfd *fds, size_t count) {
  if (!pending_)
    return;
  // Copied first: libcurl changes the table while it acts.
  std::vector<pollfd> ready;
  for (size_t i = 0; i < count; i++)
    if (fds[i].revents)
      for (const pollfd &s : sockets_)
        if (s.fd == fds[i].fd)
          ready.push_back(fds[i]);
  for (const pollfd &p : ready) {
    int mask = 0;
    // A hang-up counts as readable, so that libcurl reads what is left and finds the end itself.
    if (p.revents & (POLLIN | POLLHUP))
      mask |= CURL_CSELECT_IN;
    if (p.revents & POLLOUT)
      mask |= CURL_CSELECT_OUT;
    if (p.revents & (POLLERR | POLLNVAL))
      mask |= CURL_CSELECT_ERR;
    act(p.fd, mask);
  }
  // pending_ is asked again because the calls above may have finished the request.
  if (pending_ && timerDue_ >= 0 && monotonicMicrosNow() >= timerDue_) {
    timerDue_ = -1; // libcurl sets the next one while it acts
    act(CURL_SOCKET_TIMEOUT, 0);
  }
}

void Fetcher::act(int fd, int mask) {
  int running = 0;
  api_->multi_socket_action(multi_, fd, mask, &running);
  collect();
}

void Fetcher::collect() {
  int left = 0;
  // finish removes the easy handle, which invalidates m, so the result code is passed by value and
  // m is not used afterwards.
  while (CURLMsg *m = api_->multi_info_read(multi_, &left))
    if (m->msg == CURLMSG_DONE && m->easy_handle == easy_)
      finish(m->data.result);
}

void Fetcher::finish(int code) {
  result_.receivedMicros = monotonicMicrosNow();
  result_.reason = reasonFor(code);
  result_.ok = result_.reason.empty();
  // The status is recorded only for a transfer that completed. A 404 thus keeps its status and
  // body, while a refused connection leaves status 0 and its body is released below.
  if (code == CURLE_OK && !tooLong_)
    api_->easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &result_.status);
  if (!result_.ok) {
    result_.advice = adviceFor(code);
    if (result_.status == 0)
      releaseBody(result_.body);
  }
  api_->multi_remove_handle(multi_, easy_);
  pending_ = false;
  finished_ = true;
  timerDue_ = -1;
}

// An empty string means success. tooLong_ is tested first because write stops the transfer itself,
// which libcurl would report as a mere write error.
std::string Fetcher::reasonFor(int code) const {
  if (tooLong_ || code == CURLE_FILESIZE_EXCEEDED)
    return "body too long";
  if (code == CURLE_OK) {
    long status = 0;
    api_->easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status < 300)
      return "";
    return "HTTP status " + std::to_string(status);
  }
  long osError = 0;
  api_->easy_getinfo(easy_, CURLINFO_OS_ERRNO, &osError);
  switch (code) {
  case CURLE_COULDNT_CONNECT:
  case CURLE_SEND_ERROR:
  case CURLE_RECV_ERROR:
    // The system's own words ("Connection refused") say most.
    if (osError != 0)
      return std::strerror((int)osError);
    break;
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CONNECT_ERROR:
  case CURLE_SSL_CACERT_BADFILE:
  case CURLE_SSL_CERTPROBLEM:
    // libcurl's detail names the certificate problem.
    if (error_[0])
      return error_;
    break;
  default:
    break;
  }
  return api_->easy_strerror((CURLcode)code);
}

// The words of OpenSSL for the two mistakes made most: https to a plain
// port, and an exporter's own certificate that the system does not know.
std::string Fetcher::adviceFor(int code) const {
  std::string detail = error_;
  if (code == CURLE_SSL_CONNECT_ERROR && detail.find("wrong version number") != std::string::npos)
    return "the server does not speak TLS: try http://";
  // OpenSSL's releases spell "self-signed" with and without the hyphen, so both are looked for.
  if (code == CURLE_PEER_FAILED_VERIFICATION &&
      (detail.find("self-signed") != std::string::npos ||
       detail.find("self signed") != std::string::npos ||
       detail.find("local issuer") != std::string::npos))
    return "name the CA's certificate with hostCAFile";
  return "";
}

// Ends a pending request from this side. The timer and table are reset after the removal, during
// which libcurl may still call back and change them.
void Fetcher::giveUp(const std::string &reason) {
  api_->multi_remove_handle(multi_, easy_);
  pending_ = false;
  timerDue_ = -1;
  sockets_.clear();
  result_ = FetchResult();
  result_.reason = reason;
  result_.receivedMicros = monotonicMicrosNow();
  finished_ = true;
}

FetchResult Fetcher::fetchNow(int wakeFd, const std::function<bool()> &abandon) {
  if (!pending_ && !finished_)
    start();
  // libcurl's own limit ends the request; this one only guards against a
  // request that would somehow outlive it.
  long long deadline = monotonicMicrosNow() + (options_.timeoutMs + 1000) * 1000LL;
  while (pending_) {
    long long now = monotonicMicrosNow();
    if (now >= deadline) {
      giveUp(api_->easy_strerror(CURLE_OPERATION_TIMEDOUT));
      break;
    }
    std::vector<pollfd> fds;
    addPollFds(fds);
    // Added last, so that fds.back() below is this one and pop_back leaves just libcurl's sockets
    // for advance.
    fds.push_back({wakeFd, POLLIN, 0}); // -1 is passed over
    long long wait = waitMicros();
    if (wait < 0 || wait > deadline - now)
      wait = deadline - now;
    // Rounded up to whole milliseconds: 1 microsecond waits 1 ms. Rounded down it would be 0, and
    // the loop would spin until the timer was due.
    poll(fds.data(), fds.size(), (int)((wait + 999) / 1000));
    if (fds.back().revents && abandon && abandon()) {
      giveUp("abandoned");
      FetchResult r = take();
      r.abandoned = true;
      return r;
    }
    fds.pop_back();
    advance(fds.data(), fds.size());
  }
  return take();
}

size_t Fetcher::write(char *data, size_t size, size_t n, void *self) {
  Fetcher *f = static_cast<Fetcher *>(self);
  size_t bytes = size * n;
  // The room left, worked out so that the unsigned subtraction cannot wrap: with maxBody 100 and
  // 90 bytes held, 10 more are taken and 11 refused.
  if (bytes > f->options_.maxBody - std::min(f->options_.maxBody, f->result_.body.size())) {
    f->tooLong_ = true;
    return 0; // ends the transfer
  }
  f->result_.body.append(data, bytes);
  return bytes;
}

// Keeps one entry for each descriptor libcurl watches: a repeated report changes its events rather
// than adding a second.
int Fetcher::socketChanged(CURL *, int fd, int what, void *self, void *) {
  std::vector<pollfd> &table = static_cast<Fetcher *>(self)->sockets_;
  auto it = std::find_if(table.begin(), table.end(), [fd](const pollfd &p) { return p.fd == fd; });
  if (what == CURL_POLL_REMOVE) {
    if (it != table.end())
      table.erase(it);
    return 0;
  }
  short events = 0;
  if (what == CURL_POLL_IN || what == CURL_POLL_INOUT)
    events |= POLLIN;
  if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT)
    events |= POLLOUT;
  if (it == table.end())
    table.push_back({fd, events, 0});
  else
    it->events = events;
  return 0;
}

// libcurl gives a delay, kept here as a point in time so that waitMicros can be asked repeatedly;
// a negative delay cancels the timer.
int Fetcher::timerChanged(CURLM *, long ms, void *self) {
  static_cast<Fetcher *>(self)->timerDue_ = ms < 0 ? -1 : monotonicMicrosNow() + ms * 1000LL;
  return 0;
}

} // namespace vk
