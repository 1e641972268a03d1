/*
 * Turns cumulative counters into rates by keeping each name's last value and time; a sample runs
 * begin, take for each counter, end, and the taken flag that begin clears and take sets tells end
 * which names to drop.
 */
#include "source/counterrates.h"

#include <algorithm>

bool counterIncrease(uint64_t previous, uint64_t current, uint64_t wrapAt,
                     uint64_t &increase) {
  if (wrapAt != 0 && (previous > wrapAt || current > wrapAt))
    return false;
  if (current >= previous) {
    increase = current - previous;
    return true;
  }
  if (wrapAt == 0)
    return false;
  // The way up to the wrap plus the way since: with wrapAt 100, going from 90 to 5 gives 10 + 5 =
  // 15.
  increase = (wrapAt - previous) + current;
  return true;
}

void CounterRates::begin(double time) {
  time_ = time;
  for (Counter &c : counters_)
    c.taken = false;
}

CounterRate CounterRates::take(std::string_view name, uint64_t value, uint64_t wrapAt) {
  CounterRate rate;
  auto it = std::find_if(counters_.begin(), counters_.end(),
                         [&](const Counter &c) { return c.name == name; });
  if (it == counters_.end()) {
    // Entered as already taken, or end would drop it at once.
    counters_.push_back({std::string(name), value, time_, true});
    return rate;
  }
  uint64_t increase;
  double seconds = time_ - it->time;
  // The time test comes first and keeps the division below from a zero divisor.
  if (seconds > 0 && counterIncrease(it->value, value, wrapAt, increase)) {
    rate.known = true;
    rate.perSecond = (double)increase / seconds;
  }
  // A counter that went back starts afresh from its new value.
  it->value = value;
  it->time = time_;
  it->taken = true;
  return rate;
}

void CounterRates::end() {
  counters_.erase(std::remove_if(counters_.begin(), counters_.end(),
                                 [](const Counter &c) { return !c.taken; }),
                  counters_.end());
}
