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

#include <algorithm>
#include <functional>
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
  // False with message "vorkell: cannot read URL: reason" when it fails,
  // and a second line of advice where there is one.
  // When wakeFd becomes readable and abandon() says so, the fetch is given
  // up at once (a stop signal): false with an empty message.
  bool first(std::string &message, int wakeFd = -1,
             const std::function<bool()> &abandon = nullptr);
  // The same first fetch begun without waiting for it: the loop's wait
  // runs it (advance) until ended(), and message tells how it went.
  void startFirst();
  bool ended() const { return ended_; }
  // True when the last fetch brought metrics; else false with the message
  // first gives.
  bool message(std::string &out) const;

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
  // How often new readings can come: the fetch period, or for a server's
  // samples (federation) the time between its scrapes when that is longer.
  double periodSeconds() const { return std::max(period_ / 1e6, scrapeInterval_); }
  const HostAddress &address() const { return fetcher_.address(); }

  // The reason a good HTTP answer is still no reading.
  static const char NO_METRICS[];
  // An answer with more samples than a reading keeps is no reading either.
  static const char TOO_MANY_SAMPLES[];
  // A host whose clock has not moved for STALLED_FETCHES fetches is taken
  // for one that does not answer: its exporter is stuck.
  static const char CLOCK_STANDS[];
  static constexpr int STALLED_FETCHES = 3;
  // While fetches keep failing the wait between them doubles, up to this.
  static constexpr long long MAX_BACKOFF_MICROS = 60000000;
  // The wait from the start of one fetch to the next.
  long long interval() const;

private:
  Fetcher fetcher_;
  long long period_;
  long long lastStart_ = -1;
  bool answering_ = false;
  bool ended_ = false;  // a fetch has ended, well or not
  int failures_ = 0;    // fetches failed in a row
  double scrapeInterval_ = 0; // seconds between two stamped samples seen
  int sameClock_ = 0;   // answers in a row with the host's clock unmoved
  std::string reason_;
  std::string advice_; // a second line for the message, "" when none
  HostReading latest_;
  unsigned long generation_ = 0;

  static constexpr size_t MAX_KEPT_BYTES = 4u << 20;
  Exposition spare_; // storage for the next answer
  void forgetSpare();

  void take(FetchResult r);
  void fail(const std::string &reason);
  void refuse(const std::string &reason);
  void recycle();
};

} // namespace vk

#endif
