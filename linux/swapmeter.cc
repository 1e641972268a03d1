#include "linux/swapmeter.h"

#include "x11/xwin.h"

#include <cstdlib>
#include <sys/sysinfo.h>

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {SWAP_USED_COLOR, SWAP_FREE_COLOR};

SwapMeter::SwapMeter(XWin *parent)
    : FieldMeterGraph<float>(parent, 2, "SWAP", "USED/FREE", 0, 0, 0) {}

SwapMeter::~SwapMeter() {}

void SwapMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  setfieldcolors(COLOR_KEYS);
  checkCommonResources("swap", ALLKEYS);
}

void SwapMeter::checkevent() {
  getswapinfo();
  drawfields(0);
}

// When the call fails the structure holds nothing, so the bar keeps the last
// sample.
void SwapMeter::getswapinfo() {
  struct sysinfo info = {};
  if (sysinfo(&info) != 0)
    return;
  setSwap(info.totalswap, info.freeswap, info.mem_unit);
}

// The kernel counts in units of memUnit bytes (more than 1 on machines whose
// memory would not fit a 32-bit count); 0 comes from kernels that count in
// bytes.  The products are formed in double so that no width is lost.
void SwapMeter::setSwap(unsigned long long totalswap,
                        unsigned long long freeswap, unsigned int memUnit) {
  double unit = memUnit ? memUnit : 1;
  double total = (double)totalswap * unit;
  double free = (double)freeswap * unit;
  if (free > total)
    free = total;
  total_ = (float)total;
  fields_[1] = (float)free;
  fields_[0] = (float)(total - free);
  if (total_ == 0) {
    total_ = 1;
    fields_[1] = 1;
    fields_[0] = 0;
  }
  setUsed(fields_[0], total_);
}
