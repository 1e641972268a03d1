#ifndef VORKELL_FANMETER_H
#define VORKELL_FANMETER_H

#include "draw/fieldmetergraph.h"

#include <string>

class Source;
struct FanReading;

// One fan's speed in rpm (RPM) against its maximum where the chip gives
// one, else a fixed scale; above either the bar stretches to the speed.  A
// fan that reads nothing (switched off) keeps its last picture.
class FanMeter : public FieldMeterGraph<float> {
public:
  // The fan is the index'th of the source's fans.
  FanMeter(XWin *parent, Source &source, size_t index, const std::string &title, float scale);
  ~FanMeter() override;

  const char *name() const override { return "FanMeter"; }
  void checkevent() override;
  void checkResources() override;

  void takeReading(const FanReading &reading);
  // The title of the position'th fan (from 1): its label fitted to the
  // title column, else "FAN" and the position.
  static std::string titleFor(const FanReading &fan, size_t position);

private:
  Source &source_;
  size_t index_;
  float scale_;
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char FAN_SPEED_COLOR[] = "fanSpeedColor";
inline constexpr char FAN_IDLE_COLOR[] = "fanIdleColor";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor FAN_METER;

#endif
