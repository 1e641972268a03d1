#ifndef VORKELL_TEST_PROCESSORTREE_H
#define VORKELL_TEST_PROCESSORTREE_H

// Generated /proc trees of machines with many processors, as the kernel
// lays its files out, for the tests and the benchmark.

#include "support/harness.h"

namespace vk {

// Writes stat, interrupts, version, loadavg, meminfo and vmstat for cpus
// processors and irqs numbered IRQ lines into fx.  Processor k's line of
// stat reads user k + 1, nice 0, system 0, idle cpus - k; in interrupts
// column k counts 1000 + k on IRQ k % irqs and 0 on every other line.
void writeProcessorTree(ProcFixture &fx, int cpus, int irqs);

// The stat and interrupts texts alone; stat's intr line holds the totals
// of the interrupts text of irqs lines (none for 0).
std::string processorStat(int cpus, int irqs = 0);
std::string processorInterrupts(int cpus, int irqs);

} // namespace vk

#endif
