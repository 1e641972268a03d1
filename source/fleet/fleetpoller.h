#ifndef VORKELL_FLEETPOLLER_H
#define VORKELL_FLEETPOLLER_H

// A fleet read from a Prometheus server once per period: every query of a
// refresh in flight at once (one fetcher each, on libcurl's multi
// interface), waited on in the program's one loop beside the X connection:
//
//   fds = { X connection }; poller.addPollFds(fds);
//   poll(fds, min(other waits, poller.waitMicros(now)));
//   if (poller.advance(fds.data(), fds.size(), now)) ... a refresh ended
//
// A refresh in which any query fails keeps the last good picture and says
// why; the next one is tried at its time.

#include "source/fleet/fleetqueries.h"
#include "source/fleet/promserver.h"
#include "source/host/fetcher.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vk {

struct FleetMachine {
  std::string instance;
  std::string name; // as the row shows it
  bool up = false;
  // The newest sample is older than three scrape intervals.
  bool stale = false;
  // Each meter's figures by key ("cpu" -> "user" -> 0.25).
  std::map<std::string, std::map<std::string, double>> figures;
  // The figure, or fallback when the machine has none.
  double figure(const std::string &meter, const std::string &key, double fallback = 0) const;
  bool has(const std::string &meter) const;
  bool live() const { return up && !stale; }
};

struct FleetPicture {
  std::vector<FleetMachine> machines; // in the order of their instances
  double time = 0;                    // the server's evaluation time
};

struct FleetOptions {
  FleetSelection selection;
  std::vector<std::string> meters; // fleet meter names
  std::string label;               // "" or "instance": the instance names them
  double refreshesPerSec = 0.2;
  std::string tokenFile;
};

class FleetPoller {
public:
  FleetPoller(const HostAddress &server, const FetchOptions &fetch, const FleetOptions &options);

  // The refresh before the window appears, waiting at most the time
  // limit.  False with the server's own words in message when it fails.
  bool first(std::string &message);

  void addPollFds(std::vector<pollfd> &fds) const;
  long long waitMicros(long long now) const;
  // True when a refresh ended in this call, well or not.
  bool advance(const pollfd *fds, size_t count, long long now);
  bool pending() const;

  bool answering() const { return answering_; }
  const std::string &reason() const { return reason_; }
  const FleetPicture &latest() const { return latest_; }
  unsigned long generation() const { return generation_; }
  const HostAddress &server() const { return server_; }

  // The query each fetcher sends, in order: up, the meters, the names.
  const std::vector<std::string> &queries() const { return queries_; }

private:
  struct Query {
    std::string meter; // "up", a meter, or "" for the names
    std::unique_ptr<Fetcher> fetcher;
    FetchResult result;
    bool done = false;
  };
  HostAddress server_;
  FleetOptions options_;
  TokenFile token_;
  std::vector<Query> requests_;
  std::vector<std::string> queries_;
  long long period_;
  long long lastStart_ = -1;
  bool inFlight_ = false;
  bool answering_ = false;
  std::string reason_;
  FleetPicture latest_;
  unsigned long generation_ = 0;

  void startAll();
  bool collect();
  void assemble();
};

} // namespace vk

#endif
