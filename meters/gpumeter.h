#ifndef VORKELL_GPUMETER_H
#define VORKELL_GPUMETER_H

#include "draw/fieldmetergraph.h"

#include <string>
#include <vector>

class Source;
struct GpuReading;

// One graphics card's load (GPUn: BUSY against IDLE, in percent) or, as
// its second row, its video memory (VRAMn: USED against FREE, in bytes).
// A card asleep shows idle on its load row and keeps its memory row as it
// was: none of its files is read then.
class GpuMeter : public FieldMeterGraph<float> {
public:
  enum Part { LOAD, VRAM };

  // The card is the index'th of the source's cards.
  GpuMeter(XWin *parent, Source &source, size_t index, Part part, const std::string &card);
  ~GpuMeter() override;

  const char *name() const override { return "GpuMeter"; }
  void checkevent() override;
  void checkResources() override;

  void takeReading(const GpuReading &reading);
  // "GPU0" and "VRAM0" for card0.
  static std::string titleFor(const std::string &card, Part part);

private:
  Source &source_;
  size_t index_;
  Part part_;
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char GPU_BUSY_COLOR[] = "gpuBusyColor";
inline constexpr char GPU_IDLE_COLOR[] = "gpuIdleColor";
inline constexpr char GPU_VRAM_USED_COLOR[] = "gpuVramUsedColor";
inline constexpr char GPU_VRAM_FREE_COLOR[] = "gpuVramFreeColor";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor GPU_METER;

#endif
