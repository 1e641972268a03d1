#ifndef VORKELL_SOURCE_COUNTERRATES_H
#define VORKELL_SOURCE_COUNTERRATES_H

// Rates of cumulative counters between one sample and the next.  A counter
// seen for the first time (at start, or an interface that just appeared)
// has no rate yet: its value holds everything since boot, and over the
// short time since start that would read as an absurd rate.  Its rate
// shows from the second sample on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The increase of a counter that counts up to wrapAt and then starts again
// from 0 (wrapAt 0: one that never wraps).  False when there is no sound
// increase: the counter went back without a wrap (it was reset, or its
// device was replaced), or a value lies beyond wrapAt.
bool counterIncrease(uint64_t previous, uint64_t current, uint64_t wrapAt,
                     uint64_t &increase);

struct CounterRate {
  bool known = false;   // false: no rate yet
  double perSecond = 0; // the increase per second when known
};

class CounterRates {
public:
  // Starts a sample taken at time (seconds, on any clock that only goes
  // forward).
  void begin(double time);
  // The rate of the counter called name, whose value is now value; see
  // counterIncrease for wrapAt.  Unknown the first time a name is seen,
  // when the counter went back, and when no time has passed.
  CounterRate take(std::string_view name, uint64_t value, uint64_t wrapAt = 0);
  // Ends the sample: a counter not taken in it is forgotten, so that one
  // coming back later counts as new.
  void end();

  size_t size() const { return counters_.size(); }

private:
  struct Counter {
    std::string name;
    uint64_t value = 0;
    double time = 0;
    bool taken = false;
  };
  std::vector<Counter> counters_;
  double time_ = 0;
};

#endif
