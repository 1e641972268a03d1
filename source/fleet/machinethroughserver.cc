/*
 * Turns a host name into an address that reads one machine through its Prometheus server. The
 * server is asked for its instances, the name is matched against their labels, and exactly one
 * match is required. That match then becomes a federation request on the same server.
 */
#include "source/fleet/machinethroughserver.h"

#include "source/fleet/machinenames.h"
#include "source/fleet/promanswer.h"
#include "source/fleet/promserver.h"

#include <algorithm>
#include <vector>

namespace vk {

// Grouping leaves one sample per instance where the metric has one per processor and mode.
const char MACHINES_QUERY[] = "group by (instance) (node_cpu_seconds_total)";

bool machineThroughServer(const HostAddress &server, const FetchOptions &options,
                          const std::string &host, HostAddress &machine, std::string &message) {
  HostAddress ask = server;
  ask.target = queryURL(server.url, MACHINES_QUERY);
  Fetcher fetcher(ask, options);
  PromAnswer a = promAnswerOf(fetcher.fetchNow());
  if (!a.ok) {
    message = "vorkell: " + server.url + ": " + a.error;
    return false;
  }
  std::vector<std::string> instances;
  for (const PromSample &s : a.samples)
    if (const std::string *i = s.label("instance"))
      instances.push_back(*i);
  // Sorted first because unique drops equal neighbours only; a label left in twice would count as
  // two matches below.
  std::sort(instances.begin(), instances.end());
  instances.erase(std::unique(instances.begin(), instances.end()), instances.end());
  std::vector<std::string> found = instancesNamed(instances, host);
  if (found.empty()) {
    message = "vorkell: " + server.url + " has no instance " + host;
    return false;
  }
  if (found.size() > 1) {
    message = "vorkell: " + server.url + " has " + std::to_string(found.size()) +
              " instances matching " + host + ":";
    for (size_t i = 0; i < found.size(); i++)
      message += (i ? ", " : " ") + found[i];
    return false;
  }
  // Starts from the server's address so that its other fields carry over; the request goes to
  // target, while url now holds the instance label.
  machine = server;
  machine.url = found[0];
  machine.name = hostPart(found[0]);
  machine.target = federateURL(server.url, found[0]);
  return true;
}

} // namespace vk
