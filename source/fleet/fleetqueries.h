#ifndef VORKELL_FLEETQUERIES_H
#define VORKELL_FLEETQUERIES_H

// The PromQL a fleet runs: one instant query per meter, and one for the
// machines themselves, each aggregated on the server by instance, so that
// the answer is a few numbers per machine whatever its size.  A query of
// several figures is their parts joined with "or", each part marked by
// label_replace with its key in the label vk.

#include <string>
#include <vector>

namespace vk {

// The label that marks each part of a joined query.
extern const char FLEET_KEY_LABEL[];

struct FleetQueryPart {
  std::string key;    // what the figure is called: "user", "in", "MemTotal"
  std::string promql; // one number per instance
};

// What the queries are made of: the label selector (`job="node"`, empty
// for every instance that has node_cpu_seconds_total) and the range of the
// rates ("1m").
struct FleetSelection {
  std::string selector;
  std::string range = "1m";
  // The processor bars show every mode (cpuAllTimes), not only user, nice,
  // system and idle.
  bool allTimes = false;
};

// The meters a fleet row can show, in the order the manual lists them.
const std::vector<std::string> &fleetMeterNames();
bool isFleetMeter(const std::string &name);

// The parts of a meter's query, or of "up" (the machines: up, at and
// samples), with the selection put in.  For cpu with allTimes every mode
// the meter shows.
std::vector<FleetQueryPart> fleetQueryParts(const std::string &meter, const FleetSelection &s);
// Those parts as the one query sent.
std::string joinedQuery(const std::vector<FleetQueryPart> &parts);
// The query of the names the label shows, when a label other than
// instance names the machines.
std::string nameQuery(const std::string &label, const FleetSelection &s);

// A metric with the selector and more matchers: metric{sel,extra}.
std::string selected(const std::string &metric, const std::string &selector,
                     const std::string &extra = "");

} // namespace vk

#endif
