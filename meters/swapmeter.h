#ifndef VORKELL_SWAPMETER_H
#define VORKELL_SWAPMETER_H

#include "draw/fieldmetergraph.h"
#include "source/source.h"

// How much of the configured swap space is in use.
class SwapMeter : public FieldMeterGraph<float> {
public:
  SwapMeter(XWin *parent, Source &source);
  ~SwapMeter() override;

  const char *name() const override { return "SwapMeter"; }
  void checkevent() override;
  void checkResources() override;

  void getswapinfo();
  // One sample from a reading.
  void setSwap(const SwapReadings &swap);

private:
  Source &source_;
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char SWAP_USED_COLOR[] = "swapUsedColor";
inline constexpr char SWAP_FREE_COLOR[] = "swapFreeColor";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor SWAP_METER;

#endif
