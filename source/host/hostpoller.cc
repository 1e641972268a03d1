#include "source/host/hostpoller.h"

#include "source/host/exportermetrics.h"

#include <algorithm>

namespace vk {

const char HostPoller::NO_METRICS[] = "no node exporter metrics";

// A server that hands on a machine's samples (federation) stamps each with
// the time of its scrape: rates are taken over those, so that they move
// once a scrape and never fall to zero between two.
static bool sampleClock(const Exposition &e, double &seconds) {
  for (const char *name : {"node_cpu_seconds_total", "node_time_seconds"})
    if (const ExpositionSample *s = e.first(name))
      if (s->hasTime) {
        seconds = (double)s->timeMs / 1000;
        return true;
      }
  return false;
}

HostPoller::HostPoller(const HostAddress &address, const FetchOptions &options,
                       double fetchesPerSec)
    : fetcher_(address, options) {
  // A rate below one fetch a day, zero or not a number means one a second.
  if (!(fetchesPerSec >= 1.0 / 86400))
    fetchesPerSec = 1;
  period_ = std::max(1LL, (long long)(1e6 / fetchesPerSec));
}

bool HostPoller::first(std::string &message) {
  lastStart_ = monotonicMicrosNow();
  take(fetcher_.fetchNow());
  if (answering_)
    return true;
  message = "vorkell: cannot read " + address().url + ": " + reason_;
  return false;
}

void HostPoller::addPollFds(std::vector<pollfd> &fds) const { fetcher_.addPollFds(fds); }

long long HostPoller::waitMicros(long long now) const {
  if (fetcher_.pending())
    return fetcher_.waitMicros();
  if (lastStart_ < 0)
    return 0;
  return std::max(0LL, lastStart_ + period_ - now);
}

bool HostPoller::advance(const pollfd *fds, size_t count, long long now) {
  fetcher_.advance(fds, count);
  bool ended = false;
  if (fetcher_.finished()) {
    take(fetcher_.take());
    ended = true;
  }
  // Due once a period from the start of the last one; a request still in
  // flight then delays the next until it ends.
  if (!fetcher_.pending() && (lastStart_ < 0 || now >= lastStart_ + period_)) {
    // After a stall the count starts afresh instead of catching up.
    lastStart_ = lastStart_ >= 0 && now < lastStart_ + 2 * period_ ? lastStart_ + period_ : now;
    fetcher_.start();
    if (fetcher_.finished()) { // it could not even begin
      take(fetcher_.take());
      ended = true;
    }
  }
  return ended;
}

void HostPoller::take(FetchResult r) {
  if (!r.ok) {
    answering_ = false;
    reason_ = r.reason;
    return;
  }
  Exposition metrics = parseExposition(std::move(r.body));
  if (!metrics.anyWithPrefix("node_")) {
    answering_ = false;
    reason_ = NO_METRICS;
    return;
  }
  latest_.metrics = std::move(metrics);
  latest_.receivedMicros = r.receivedMicros;
  latest_.hostClock = sampleClock(latest_.metrics, latest_.clock) ||
                      hostClock(latest_.metrics, latest_.clock);
  if (!latest_.hostClock)
    latest_.clock = r.receivedMicros / 1e6;
  answering_ = true;
  reason_.clear();
  generation_++;
}

} // namespace vk
