#ifndef VORKELL_SWAPMETER_H
#define VORKELL_SWAPMETER_H

#include "meter/fieldmetergraph.h"

// How much of the configured swap space is in use, from sysinfo.
class SwapMeter : public FieldMeterGraph<float> {
public:
  explicit SwapMeter(XWin *parent);
  ~SwapMeter() override;

  const char *name() const override { return "SwapMeter"; }
  void checkevent() override;
  void checkResources() override;

  void getswapinfo();
  // One sample from the values sysinfo reported: counts of memUnit bytes.
  void setSwap(unsigned long long totalswap, unsigned long long freeswap,
               unsigned int memUnit);
};

// The colour keys it reads; the meter table gives their defaults.
inline constexpr char SWAP_USED_COLOR[] = "swapUsedColor";
inline constexpr char SWAP_FREE_COLOR[] = "swapFreeColor";

#endif
