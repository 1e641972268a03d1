#ifndef VORKELL_MACHINETHROUGHSERVER_H
#define VORKELL_MACHINETHROUGHSERVER_H

// One machine read through the Prometheus server that scrapes it: the host
// resource names it as the server labels it, by its instance label or by
// the host part of one only, and its series come from the server's
// federation endpoint in the text format the node exporter speaks.

#include "source/host/fetcher.h"
#include "source/host/hostaddress.h"

#include <string>

namespace vk {

// Asks the server which instances it has and finds the one host names.
// On success machine fetches from the federation endpoint, names the
// instance in messages (url) and its host part in the title (name).
// Otherwise message is the one line the start ends with:
//   "vorkell: http://prom:9090 has no instance box9"
//   "vorkell: http://prom:9090 has 2 instances matching box1: box1:9100, box1:9101"
bool machineThroughServer(const HostAddress &server, const FetchOptions &options,
                          const std::string &host, HostAddress &machine, std::string &message);

// The query whose answer lists the machines.
extern const char MACHINES_QUERY[];

} // namespace vk

#endif
