#ifndef VORKELL_HOSTPOLLER_H
#define VORKELL_HOSTPOLLER_H

// A host's node exporter read once per period: one request at a time, the
// last good reading kept while the host does not answer, and the host's
// own clock for rates where it sends one.  The program's loop waits on it
// beside the X connection:
//
//   fds = { X connection }; poller.addPollFds(fds);
//   poll(fds, min(sampling wait, poller.waitMicros(now)));
//   if (poller.advance(fds.data(), fds.size(), now)) ... answering() changed
//   or a new reading came (generation())

#include "source/host/exposition.h"
#include "source/host/fetcher.h"

#include <memory>
#include <string>
#include <vector>

namespace vk {

struct HostReading {
  Exposition metrics;
  // Seconds on the host's clock (node_time_seconds), else the local
  // monotonic clock when the response came.
  double clock = 0;
  bool hostClock = false;
  long long receivedMicros = 0;
};

class HostPoller {
public:
  HostPoller(const HostAddress &address, const FetchOptions &options, double fetchesPerSec);

  // The fetch before the window appears, waiting at most the time limit.
  // False with message "vorkell: cannot read URL: reason" when it fails.
  bool first(std::string &message);

  void addPollFds(std::vector<pollfd> &fds) const;
  // How long the loop may wait for the poller's sake: until the next
  // fetch falls due or the request in flight needs attention.
  long long waitMicros(long long now) const;
  // Lets the request go on, or starts the one that is due.  True when a
  // fetch ended in this call, well or not.
  bool advance(const pollfd *fds, size_t count, long long now);

  // The last fetch brought node exporter metrics.
  bool answering() const { return answering_; }
  // Why the last fetch failed ("" when it did not).
  const std::string &reason() const { return reason_; }
  // The last good reading; counted up by each one.
  const HostReading &latest() const { return latest_; }
  unsigned long generation() const { return generation_; }
  // Seconds between the starts of two fetches.
  double periodSeconds() const { return period_ / 1e6; }
  const HostAddress &address() const { return fetcher_.address(); }

  // The reason a good HTTP answer is still no reading.
  static const char NO_METRICS[];

private:
  Fetcher fetcher_;
  long long period_;
  long long lastStart_ = -1;
  bool answering_ = false;
  std::string reason_;
  HostReading latest_;
  unsigned long generation_ = 0;

  void take(FetchResult r);
};

} // namespace vk

#endif
