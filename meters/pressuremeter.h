#ifndef VORKELL_PRESSUREMETER_H
#define VORKELL_PRESSUREMETER_H

#include "draw/fieldmetergraph.h"

class Source;
struct PressureReadings;

// Pressure stall information: the share of the last ten seconds in which
// some task waited for the processor, for memory and for I/O, side by side
// on a scale of 300 percent.
class PressureMeter : public FieldMeterGraph<float> {
public:
  PressureMeter(XWin *parent, Source &source);
  ~PressureMeter() override;

  const char *name() const override { return "PressureMeter"; }
  void checkevent() override;
  void checkResources() override;

  void getpressure();
  // One sample of the three resources.  One whose avg10 the reading lacks
  // keeps its field as it was; a share is held to 0 to 100.
  void takeSample(const PressureReadings &readings);

private:
  Source &source_;
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char PRESSURE_CPU_COLOR[] = "pressureCpuColor";
inline constexpr char PRESSURE_MEM_COLOR[] = "pressureMemColor";
inline constexpr char PRESSURE_IO_COLOR[] = "pressureIoColor";
inline constexpr char PRESSURE_IDLE_COLOR[] = "pressureIdleColor";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor PRESSURE_METER;

#endif
