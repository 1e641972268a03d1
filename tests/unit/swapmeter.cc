// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "meters/swapmeter.h"
#include "source/kernel/procsource.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include <sys/sysinfo.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh meter, while the application behind app_ is started once for the suite
// and shared.
class Swap : public vk::AppSuite {
protected:
  static void SetUpTestSuite() {
    start({"-load", "-cpu", "-mem", "-page", "-int", "-wireless", "+swap"});
  }

  void SetUp() override {
    meter_.reset(new SwapMeter(app_, source_));
    vk::placeMeter(*meter_);
  }

  // Declared before meter_, so it is destroyed after the meter that was made with it.
  ProcSource source_;
  std::unique_ptr<SwapMeter> meter_;
};

TEST_F(Swap, IsMadeFromItsResources) {
  EXPECT_EQ(meter_->numfields(), 2);
  EXPECT_EQ(meter_->usedformat(), USED_AUTOSCALE);
  EXPECT_EQ(meter_->total(), 0) << "no sample at construction";
}

TEST_F(Swap, CountsInTheKernelsMemoryUnit) {
  // 64 bits wide, as 64 * 1024 * MiB is 68719476736 and would overflow 32.
  const unsigned long long MiB = 1024 * 1024;
  struct Case {
    const char *what;
    unsigned long long total, free;
    unsigned int unit;
    // Expected bytes. In units of 4 KiB, 131072 - 32768 = 98304 used units give 402653184. No swap
    // reads as 1 byte free of 1, so the total is not zero. Free beyond the total is cut to it, so
    // used stays 0 and does not wrap. 2^62 units of 1024 make 2^72 bytes, which only floating
    // point can hold.
    float used, freeBytes, totalBytes;
  } cases[] = {
      {"no swap", 0, 0, 1, 0, 1, 1},
      {"no swap, page units", 0, 0, 4096, 0, 1, 1},
      {"512 MiB, 128 MiB free", 512 * MiB, 128 * MiB, 1, 402653184, 134217728,
       536870912},
      {"units of 4 KiB", 131072, 32768, 4096, 402653184, 134217728, 536870912},
      {"unit 0 from old kernels means bytes", 512 * MiB, 128 * MiB, 0,
       402653184, 134217728, 536870912},
      {"beyond 32 bits", 64 * 1024 * MiB, 16 * 1024 * MiB, 1,
       48.0f * 1024 * MiB, 16.0f * 1024 * MiB, 64.0f * 1024 * MiB},
      {"beyond 64 bits once multiplied", 1ULL << 62, 1ULL << 61, 1024,
       (float)(1ULL << 61) * 1024, (float)(1ULL << 61) * 1024,
       (float)(1ULL << 62) * 1024},
      {"more free than total", 100, 300, 1, 0, 100, 100},
      {"all used", 100, 0, 1, 100, 0, 100},
  };
  for (const Case &c : cases) {
    meter_->setSwap(swapFromSysinfo(c.total, c.free, c.unit));
    EXPECT_FLOAT_EQ(meter_->field(0), c.used) << c.what;
    EXPECT_FLOAT_EQ(meter_->field(1), c.freeBytes) << c.what;
    EXPECT_FLOAT_EQ(meter_->total(), c.totalBytes) << c.what;
    EXPECT_FLOAT_EQ(meter_->usedvalue(), c.used) << c.what;
  }
}

TEST_F(Swap, SamplesTheRunningKernel) {
  struct sysinfo info;
  ASSERT_EQ(sysinfo(&info), 0);
  // Takes its own sample after the one above, and free swap may change in between. So only the
  // total is compared with info, and the fields just have to add up to it.
  meter_->getswapinfo();
  double unit = info.mem_unit ? info.mem_unit : 1;
  if (info.totalswap == 0) {
    EXPECT_EQ(meter_->total(), 1);
    EXPECT_EQ(meter_->field(1), 1);
  } else {
    EXPECT_FLOAT_EQ(meter_->total(), (float)(info.totalswap * unit));
  }
  EXPECT_FLOAT_EQ(meter_->field(0) + meter_->field(1), meter_->total());
}

} // namespace
