#include "source/host/hostpoller.h"

#include "source/host/exportermetrics.h"

#include <algorithm>

namespace vk {

const char HostPoller::NO_METRICS[] = "no node exporter metrics";
const char HostPoller::TOO_MANY_SAMPLES[] = "more than 200000 samples";
const char HostPoller::CLOCK_STANDS[] = "the host's clock (node_time_seconds) stands still";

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

bool HostPoller::first(std::string &message, int wakeFd, const std::function<bool()> &abandon) {
  lastStart_ = monotonicMicrosNow();
  FetchResult r = fetcher_.fetchNow(wakeFd, abandon);
  if (r.abandoned) {
    message.clear();
    return false;
  }
  take(std::move(r));
  return this->message(message);
}

void HostPoller::startFirst() {
  lastStart_ = monotonicMicrosNow();
  fetcher_.start();
  if (fetcher_.finished()) // it could not even begin
    take(fetcher_.take());
}

bool HostPoller::message(std::string &out) const {
  if (answering_)
    return true;
  out = "vorkell: cannot read " + address().url + ": " + reason_;
  if (!advice_.empty())
    out += "\nvorkell: " + advice_;
  return false;
}

long long HostPoller::interval() const {
  if (failures_ == 0 || period_ >= MAX_BACKOFF_MICROS)
    return period_;
  long long wait = period_;
  for (int i = 0; i < failures_ && wait < MAX_BACKOFF_MICROS; i++)
    wait *= 2;
  return std::min(wait, MAX_BACKOFF_MICROS);
}

void HostPoller::addPollFds(std::vector<pollfd> &fds) const { fetcher_.addPollFds(fds); }

long long HostPoller::waitMicros(long long now) const {
  if (fetcher_.pending())
    return fetcher_.waitMicros();
  if (lastStart_ < 0)
    return 0;
  return std::max(0LL, lastStart_ + interval() - now);
}

bool HostPoller::advance(const pollfd *fds, size_t count, long long now) {
  fetcher_.advance(fds, count);
  bool ended = false;
  if (fetcher_.finished()) {
    take(fetcher_.take());
    ended = true;
  }
  // Due once an interval from the start of the last one; a request still
  // in flight then delays the next until it ends.
  long long wait = interval();
  if (!fetcher_.pending() && (lastStart_ < 0 || now >= lastStart_ + wait)) {
    // After a stall the count starts afresh instead of catching up.
    lastStart_ = lastStart_ >= 0 && now < lastStart_ + 2 * wait ? lastStart_ + wait : now;
    fetcher_.start();
    if (fetcher_.finished()) { // it could not even begin
      take(fetcher_.take());
      ended = true;
    }
  }
  return ended;
}

// What a read answer held goes back to the fetcher and the next parse,
// unless it is large: a host that once sent megabytes does not keep them.
void HostPoller::recycle() {
  if (spare_.heldBytes() > MAX_KEPT_BYTES)
    return forgetSpare();
  fetcher_.reuseBody(spare_.takeText());
}

void HostPoller::forgetSpare() {
  std::string text = spare_.takeText();
  spare_ = Exposition();
  releaseBody(text);
}

// An answer refused is no model for the next: it is not kept.
void HostPoller::refuse(const std::string &reason) {
  forgetSpare();
  fail(reason);
}

void HostPoller::fail(const std::string &reason) {
  answering_ = false;
  reason_ = reason;
  failures_++;
}

void HostPoller::take(FetchResult r) {
  ended_ = true;
  advice_ = r.advice;
  if (!r.ok) {
    releaseBody(r.body);
    return fail(r.reason);
  }
  Exposition &metrics = spare_;
  parseExposition(std::move(r.body), metrics);
  if (metrics.truncated())
    return refuse(TOO_MANY_SAMPLES);
  if (!metrics.anyWithPrefix("node_"))
    return refuse(NO_METRICS);
  // The exporter's own clock moves at every answer; a federated sample's
  // only once a scrape, which may take many fetches.
  double clock = 0;
  bool stamped = sampleClock(metrics, clock);
  bool own = stamped || hostClock(metrics, clock);
  sameClock_ = own && !stamped && latest_.hostClock && generation_ > 0 && clock == latest_.clock
                   ? sameClock_ + 1
                   : 0;
  if (sameClock_ >= STALLED_FETCHES)
    return refuse(CLOCK_STANDS);
  if (stamped && latest_.hostClock && generation_ > 0 && clock > latest_.clock)
    scrapeInterval_ = clock - latest_.clock;
  // The answer before becomes the storage the next one is read into.
  std::swap(latest_.metrics, spare_);
  recycle();
  latest_.receivedMicros = r.receivedMicros;
  latest_.hostClock = own;
  latest_.clock = own ? clock : r.receivedMicros / 1e6;
  answering_ = true;
  failures_ = 0;
  reason_.clear();
  generation_++;
}

} // namespace vk
