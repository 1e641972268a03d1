/*
 * Polls a Prometheus server for the figures of many machines and joins the answers into one
 * picture. The constructor makes a fetcher for each query, startAll sends them together, and
 * collect waits for the last before assemble joins the answers by instance. The caller drives this
 * through addPollFds, waitMicros and advance, while first blocks until the first refresh has
 * ended. A failed refresh clears answering_ and sets reason_ but leaves latest_ as it was.
 */
#include "source/fleet/fleetpoller.h"

#include "source/fleet/machinenames.h"
#include "source/fleet/promanswer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

namespace vk {

double FleetMachine::figure(const std::string &meter, const std::string &key,
                            double fallback) const {
  auto m = figures.find(meter);
  if (m == figures.end())
    return fallback;
  auto k = m->second.find(key);
  return k == m->second.end() ? fallback : k->second;
}

bool FleetMachine::has(const std::string &meter) const { return figures.count(meter) != 0; }

namespace {

// A PromQL duration ("1m", "90s", "1m30s") in seconds; 60 for one that
// does not read.
double durationSeconds(const std::string &text) {
  // Each pass adds one number with its unit: "1m30s" gives 60 + 30 = 90. A number without a unit,
  // as in "90", gives 60, and so does a total of 0, so the result is above zero.
  double total = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    while (i < text.size() && std::isdigit((unsigned char)text[i]))
      i++;
    if (i == start)
      return 60;
    double n = std::atof(text.substr(start, i - start).c_str());
    std::string unit;
    while (i < text.size() && std::isalpha((unsigned char)text[i]))
      unit += text[i++];
    static const struct { const char *unit; double seconds; } UNITS[] = {
        {"ms", 0.001}, {"s", 1}, {"m", 60}, {"h", 3600}, {"d", 86400}, {"w", 604800},
        {"y", 31536000}};
    bool known = false;
    for (const auto &u : UNITS)
      if (unit == u.unit) {
        total += n * u.seconds;
        known = true;
      }
    if (!known)
      return 60;
  }
  return total > 0 ? total : 60;
}

} // namespace

FleetPoller::FleetPoller(const HostAddress &server, const FetchOptions &fetch,
                         const FleetOptions &options)
    : server_(server), options_(options), token_(options.tokenFile) {
  // Written as a negation so that NaN also falls back to 0.2, which makes a period of 5000000
  // microseconds. Rates below one refresh a day fall back too.
  if (!(options_.refreshesPerSec >= 1.0 / 86400))
    options_.refreshesPerSec = 0.2;
  period_ = std::max(1LL, (long long)(1e6 / options_.refreshesPerSec));
  // The up query must stay first, because assemble takes the machines and the time from
  // answers[0].
  std::vector<std::string> meters = {"up"};
  meters.insert(meters.end(), options_.meters.begin(), options_.meters.end());
  bool byLabel = !options_.label.empty() && options_.label != "instance";
  // An empty meter name marks the query that fetches the machines' names from the chosen label.
  if (byLabel)
    meters.push_back("");
  for (const std::string &m : meters) {
    std::string q = m.empty() ? nameQuery(options_.label, options_.selection)
                              : joinedQuery(fleetQueryParts(m, options_.selection));
    HostAddress a = server_;
    a.target = queryURL(server_.url, q);
    Query r;
    r.meter = m;
    r.fetcher.reset(new Fetcher(a, fetch));
    requests_.push_back(std::move(r));
    queries_.push_back(q);
  }
}

bool FleetPoller::pending() const { return inFlight_; }

void FleetPoller::startAll() {
  std::vector<std::string> headers;
  std::string why;
  if (!token_.headers(headers, why)) {
    // No request goes without the token it should carry.
    answering_ = false;
    reason_ = why;
    return;
  }
  inFlight_ = true;
  for (Query &r : requests_) {
    r.done = false;
    r.result = FetchResult();
    r.fetcher->setHeaders(headers);
    r.fetcher->start();
  }
  // Requests that have already ended are gathered at once. inFlight_ has to be set before this, as
  // collect clears it when all are done.
  collect();
}

// True when the last of the refresh's requests has ended.
bool FleetPoller::collect() {
  bool all = true;
  for (Query &r : requests_) {
    // The done flag keeps a result from being taken twice while other requests are still running.
    if (!r.done && r.fetcher->finished()) {
      r.result = r.fetcher->take();
      r.done = true;
    }
    all = all && r.done;
  }
  if (!all)
    return false;
  inFlight_ = false;
  assemble();
  return true;
}

bool FleetPoller::first(std::string &message) {
  lastStart_ = monotonicMicrosNow();
  startAll();
  // All at once, as later: each request's time limit ends it, so the
  // wait ends too.
  while (inFlight_) {
    std::vector<pollfd> fds;
    addPollFds(fds);
    long long wait = waitMicros(monotonicMicrosNow());
    // No limit (-1) or a long one becomes 100 milliseconds. The division below rounds up, so a
    // wait of 1 microsecond polls for 1 millisecond and doesn't spin.
    if (wait < 0 || wait > 100000)
      wait = 100000;
    poll(fds.data(), fds.size(), (int)((wait + 999) / 1000));
    for (Query &r : requests_)
      r.fetcher->advance(fds.data(), fds.size());
    collect();
  }
  if (answering_)
    return true;
  message = "vorkell: " + server_.url + ": " + reason_;
  return false;
}

void FleetPoller::addPollFds(std::vector<pollfd> &fds) const {
  for (const Query &r : requests_)
    r.fetcher->addPollFds(fds);
}

long long FleetPoller::waitMicros(long long now) const {
  if (inFlight_) {
    long long wait = -1;
    for (const Query &r : requests_) {
      long long w = r.fetcher->waitMicros();
      if (w >= 0 && (wait < 0 || w < wait))
        wait = w;
    }
    return wait;
  }
  if (lastStart_ < 0)
    return 0;
  return std::max(0LL, lastStart_ + period_ - now);
}

bool FleetPoller::advance(const pollfd *fds, size_t count, long long now) {
  bool ended = false;
  if (inFlight_) {
    for (Query &r : requests_)
      r.fetcher->advance(fds, count);
    ended = collect();
  }
  if (!inFlight_ && (lastStart_ < 0 || now >= lastStart_ + period_)) {
    // Starts keep to a steady beat unless a whole period was missed. With a period of 5 s and a
    // last start at 100 s, a call at 106 s records 105 s, but one at 111 s records 111 s, so
    // missed refreshes aren't made up in a burst.
    lastStart_ = lastStart_ >= 0 && now < lastStart_ + 2 * period_ ? lastStart_ + period_ : now;
    startAll();
    // startAll can end at once, for instance without a token, and the caller must hear of that
    // too.
    if (!inFlight_)
      ended = true;
  }
  return ended;
}

void FleetPoller::assemble() {
  std::vector<PromAnswer> answers;
  for (Query &r : requests_) {
    answers.push_back(promAnswerOf(r.result));
    r.result = FetchResult();
    // One failed query gives up the whole refresh, so a picture never mixes meters that answered
    // with one that failed.
    if (!answers.back().ok) {
      answering_ = false;
      reason_ = answers.back().error;
      return;
    }
  }
  FleetPicture p;
  // The answer's own time is preferred, and the local clock serves only when it has none.
  p.time = answers[0].time > 0 ? answers[0].time : (double)std::time(nullptr);
  std::map<std::string, size_t> at;
  // The machines are those the up query names.
  for (const PromSample &s : answers[0].samples) {
    const std::string *instance = s.label("instance");
    const std::string *key = s.label(FLEET_KEY_LABEL);
    // This answer also carries the "at" and "samples" keys read below, so only "up" makes a
    // machine, and the first one for an instance counts.
    if (!instance || !key || *key != "up" || at.count(*instance))
      continue;
    at[*instance] = p.machines.size();
    FleetMachine m;
    m.instance = *instance;
    m.up = s.value == 1;
    p.machines.push_back(m);
  }
  double range = durationSeconds(options_.selection.range);
  std::map<std::string, double> newest, samples;
  for (const PromSample &s : answers[0].samples) {
    const std::string *instance = s.label("instance");
    const std::string *key = s.label(FLEET_KEY_LABEL);
    if (instance && key && *key == "at")
      newest[*instance] = s.value;
    if (instance && key && *key == "samples")
      samples[*instance] = s.value;
  }
  for (FleetMachine &m : p.machines) {
    auto n = newest.find(m.instance);
    auto c = samples.find(m.instance);
    // The range divided by its sample count is the usual gap between samples: 60 s with 4 samples
    // is 15 s, so a newest sample more than 45 s old is stale.
    if (n != newest.end() && c != samples.end() && c->second > 0)
      m.stale = p.time - n->second > 3 * range / c->second;
  }
  for (size_t i = 1; i < requests_.size(); i++) {
    const std::string &meter = requests_[i].meter;
    for (const PromSample &s : answers[i].samples) {
      const std::string *instance = s.label("instance");
      // Samples of an instance that the up answer didn't name are dropped.
      auto it = instance ? at.find(*instance) : at.end();
      if (it == at.end())
        continue;
      FleetMachine &m = p.machines[it->second];
      if (meter.empty()) {
        const std::string *name = s.label(options_.label);
        if (name && !name->empty() && m.name.empty())
          m.name = *name;
        continue;
      }
      const std::string *key = s.label(FLEET_KEY_LABEL);
      if (key)
        m.figures[meter][*key] = s.value;
    }
  }
  std::vector<std::string> instances;
  for (const FleetMachine &m : p.machines)
    instances.push_back(m.instance);
  // Names are made for all instances, even those a label has named, so that names[i] belongs to
  // machines[i].
  std::vector<std::string> names = shortNames(instances);
  for (size_t i = 0; i < p.machines.size(); i++)
    if (p.machines[i].name.empty())
      p.machines[i].name = names[i];
  // The picture is replaced only when complete, and generation_ counts these replacements.
  latest_ = std::move(p);
  answering_ = true;
  reason_.clear();
  generation_++;
}

} // namespace vk
