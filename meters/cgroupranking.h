#ifndef VORKELL_CGROUPRANKING_H
#define VORKELL_CGROUPRANKING_H

#include "source/readings.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class Source;

enum class CgroupSort { Cpu, Memory };

// What one row of groups shows.
struct CgroupRow {
  bool shown = false; // a group is in the row
  std::string path, title;
  // Shares of the machine's processor time over the last sample, 0 to 1.
  double user = 0, system = 0;
  bool haveMemory = false;
  double memory = 0; // bytes
  // Throttled by its processor limit, or a process of it killed for want
  // of memory, since the last sample.
  bool held = false;
};

// The busiest groups of a cgroup v2 tree, for a fixed number of rows.  The
// groups are ranked by their processor share over the last few seconds
// (or by their memory), and a group keeps its row, and its place among the
// rows, until another is clearly busier: rows do not swap on every sample
// between two groups that are about as busy.
class CgroupRanking {
public:
  // A group shown holds its row against one up to this much busier.
  static constexpr double HOLD = 1.2;
  // The processor share over which the ranking averages, in seconds.
  static constexpr double SCORE_SECONDS = 3;

  CgroupRanking(Source &source, const CgroupRequest &request, int rows, CgroupSort sort);

  // A sample from the source: its groups and the machine's processor time.
  void update();
  // One sample: the groups' counters, the machine's processor time in
  // microseconds since the last sample (nothing is taken when it is not
  // above 0), the time now in seconds.  The rows' memory comes from the
  // readings when the request asks for every group's, else from the source.
  void takeSample(const CgroupReadings &readings, double machineUsec, double now);

  // Whether the last update had readings to take.
  bool current() const { return current_; }
  int rows() const { return (int)rows_.size(); }
  const CgroupRow &row(int i) const { return rows_[(size_t)i]; }
  const CgroupRequest &request() const { return request_; }

private:
  struct Group {
    bool seen = false, haveCpu = false, haveThrottled = false, haveOom = false;
    bool haveScore = false;
    uint64_t user = 0, system = 0, throttled = 0, oom = 0;
    double userShare = 0, systemShare = 0, score = 0;
    bool throttledNow = false;
    size_t order = 0; // its place in the walk
    std::string title;
    CgroupMemory memory;
  };
  Source &source_;
  CgroupRequest request_;
  CgroupSort sort_;
  std::unordered_map<std::string, Group> groups_;
  std::vector<std::string> shown_; // the groups in the rows, from the top
  std::vector<CgroupRow> rows_;
  double lastNow_ = 0;
  bool haveNow_ = false;
  bool current_ = true;
  double machineTicks_ = 0; // the summed processor line, last sample
  bool haveMachine_ = false;

  void takeGroup(const CgroupGroup &g, size_t order, double machineUsec, double alpha);
  void choose();
  double held(const Group &g) const;
  void fillRows();
  double machineUsec(double now);
};

#endif
