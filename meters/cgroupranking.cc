#include "meters/cgroupranking.h"

#include "source/source.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

// Two groups about as idle as each other never swap: a group must be
// busier by this share of the machine too (or by this much memory).
static const double CPU_MARGIN = 0.002;
static const double MEMORY_MARGIN = 1024 * 1024;

CgroupRanking::CgroupRanking(Source &source, const CgroupRequest &request, int rows,
                             CgroupSort sort)
    : source_(source), request_(request), sort_(sort), rows_((size_t)std::max(rows, 0)) {
  request_.memory = sort == CgroupSort::Memory;
}

// The machine's processor time since the last sample, as the summed
// processor row counts it (every column but the guests', which user and
// nice hold already); without processor lines, the time passed on every
// processor.
double CgroupRanking::machineUsec(double now) {
  static const double usecPerTick = 1e6 / (double)sysconf(_SC_CLK_TCK);
  const ProcessorReadings *lines = source_.processors();
  int hint = 0;
  const ProcessorTimes *all = lines ? lines->find("cpu", hint) : nullptr;
  if (all && all->readable()) {
    double ticks = 0;
    for (int i = 0; i < 8; i++)
      ticks += all->counters[i];
    double d = haveMachine_ ? ticks - machineTicks_ : 0;
    machineTicks_ = ticks;
    haveMachine_ = true;
    return d * usecPerTick;
  }
  long processors = sysconf(_SC_NPROCESSORS_ONLN);
  return haveNow_ ? (now - lastNow_) * 1e6 * (double)std::max(processors, 1L) : 0;
}

void CgroupRanking::update() {
  const CgroupReadings *readings = source_.cgroups(request_);
  current_ = readings != nullptr;
  if (!readings)
    return;
  double now = source_.now();
  double machine = machineUsec(now);
  // The first sample only learns the counters.
  takeSample(*readings, haveNow_ ? machine : 0, now);
}

// A counter that went back (a group made anew under the same name) counts
// no time.
static double since(uint64_t now, uint64_t before) {
  return now >= before ? (double)(now - before) : 0;
}

void CgroupRanking::takeGroup(const CgroupGroup &g, size_t order, double machine,
                              double alpha) {
  Group &s = groups_[g.path];
  s.seen = true;
  s.order = order;
  s.title = g.title;
  bool haveCpu = g.cpu.haveUser && g.cpu.haveSystem;
  s.userShare = s.systemShare = 0;
  s.throttledNow = false;
  bool measured = s.haveCpu && haveCpu && machine > 0;
  if (measured) {
    s.userShare = since(g.cpu.userUsec, s.user) / machine;
    s.systemShare = since(g.cpu.systemUsec, s.system) / machine;
    double busy = s.userShare + s.systemShare;
    if (busy > 1) { // counted apart from the machine's clock: held to it
      s.userShare /= busy;
      s.systemShare /= busy;
    }
  }
  if (haveCpu) {
    s.user = g.cpu.userUsec;
    s.system = g.cpu.systemUsec;
  }
  s.haveCpu = haveCpu;
  if (g.cpu.haveThrottled) {
    s.throttledNow = s.haveThrottled && g.cpu.nrThrottled > s.throttled;
    s.throttled = g.cpu.nrThrottled;
  }
  s.haveThrottled = g.cpu.haveThrottled;
  if (request_.memory)
    s.memory = g.memory;
  if (sort_ == CgroupSort::Memory) {
    s.score = s.memory.haveCurrent ? s.memory.current : 0;
  } else {
    double share = s.userShare + s.systemShare;
    // A group's first share is all it has done so far.
    if (measured)
      s.score = s.haveScore ? s.score + alpha * (share - s.score) : share;
    s.haveScore = s.haveScore || measured;
  }
}

void CgroupRanking::takeSample(const CgroupReadings &readings, double machine, double now) {
  if (haveNow_ && !(machine > 0))
    return; // no time has passed that a share could be taken over
  double dt = haveNow_ ? now - lastNow_ : 0;
  double alpha = dt > 0 ? 1 - std::exp(-dt / SCORE_SECONDS) : 1;
  lastNow_ = now;
  haveNow_ = true;
  for (auto &entry : groups_)
    entry.second.seen = false;
  for (size_t i = 0; i < readings.groups.size(); i++)
    takeGroup(readings.groups[i], i, machine, alpha);
  for (auto i = groups_.begin(); i != groups_.end();)
    i = i->second.seen ? std::next(i) : groups_.erase(i);
  choose();
  fillRows();
}

// A group's score as it holds its row: a little more than its own.
double CgroupRanking::held(const Group &g) const {
  double margin = sort_ == CgroupSort::Memory ? MEMORY_MARGIN : CPU_MARGIN;
  return g.score * HOLD + margin;
}

void CgroupRanking::choose() {
  // The groups shown keep their rows against all but clearly busier ones.
  std::vector<std::pair<const std::string *, const Group *>> all;
  all.reserve(groups_.size());
  for (const auto &entry : groups_)
    all.push_back({&entry.first, &entry.second});
  auto isShown = [&](const std::string &path) {
    return std::find(shown_.begin(), shown_.end(), path) != shown_.end();
  };
  std::vector<char> shownNow(all.size());
  for (size_t i = 0; i < all.size(); i++)
    shownNow[i] = isShown(*all[i].first);
  std::vector<size_t> index(all.size());
  for (size_t i = 0; i < index.size(); i++)
    index[i] = i;
  auto standing = [&](size_t i) { return shownNow[i] ? held(*all[i].second) : all[i].second->score; };
  size_t n = std::min(rows_.size(), all.size());
  std::partial_sort(index.begin(), index.begin() + (long)n, index.end(), [&](size_t a, size_t b) {
    double sa = standing(a), sb = standing(b);
    if (sa != sb)
      return sa > sb;
    if (shownNow[a] != shownNow[b])
      return shownNow[a] > shownNow[b];
    return all[a].second->order < all[b].second->order;
  });
  index.resize(n);
  // Those that stay keep their order; those that come in follow, busiest
  // first; then a group passes the one above it only when clearly busier.
  std::vector<std::string> next;
  for (const std::string &path : shown_)
    for (size_t i : index)
      if (*all[i].first == path)
        next.push_back(path);
  for (size_t i : index)
    if (!shownNow[i])
      next.push_back(*all[i].first);
  for (size_t pass = 0; pass < next.size(); pass++) {
    bool swapped = false;
    for (size_t i = 1; i < next.size(); i++) {
      const Group &above = groups_.at(next[i - 1]), &below = groups_.at(next[i]);
      if (below.score > held(above)) {
        std::swap(next[i - 1], next[i]);
        swapped = true;
      }
    }
    if (!swapped)
      break;
  }
  shown_ = std::move(next);
}

void CgroupRanking::fillRows() {
  for (size_t r = 0; r < rows_.size(); r++) {
    CgroupRow &row = rows_[r];
    if (r >= shown_.size()) {
      row = CgroupRow();
      continue;
    }
    Group &g = groups_.at(shown_[r]);
    bool sameGroup = row.shown && row.path == shown_[r];
    row.shown = true;
    row.path = shown_[r];
    row.title = g.title;
    row.user = g.userShare;
    row.system = g.systemShare;
    CgroupMemory memory = g.memory;
    if (!request_.memory && !source_.cgroupMemory(request_, row.path, memory))
      memory = CgroupMemory();
    row.haveMemory = memory.haveCurrent;
    row.memory = memory.current;
    // A kill is told only of a group watched since the last sample.
    bool killed = sameGroup && g.haveOom && memory.haveOomKills && memory.oomKills > g.oom;
    g.haveOom = memory.haveOomKills;
    g.oom = memory.oomKills;
    row.held = g.throttledNow || killed;
  }
}
