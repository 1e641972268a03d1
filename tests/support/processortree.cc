/*
 * Generates the text of /proc files for a machine of any size by formulas, so that a test can work
 * out each expected figure from the processor and IRQ numbers. The stat and interrupts texts are
 * built apart but share one rule for the counts, which must change in both together. The tree
 * writer adds fixed texts for the remaining files.
 */
#include "support/processortree.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vk {

std::string processorStat(int cpus, int irqs) {
  char line[160];
  // User times run 1 to cpus and idle times run cpus down to 1, so both sums are cpus * (cpus + 1)
  // / 2: 10 for four processors.
  std::snprintf(line, sizeof line, "cpu  %d 0 0 %d 0 0 0 0 0 0\n",
                cpus * (cpus + 1) / 2, cpus * (cpus + 1) / 2);
  std::string text = line;
  for (int k = 0; k < cpus; k++) {
    std::snprintf(line, sizeof line, "cpu%d %d 0 0 %d 0 0 0 0 0 0\n", k, k + 1,
                  cpus - k);
    text += line;
  }
  // The rest as a current kernel prints it: "intr", the sum of all counts,
  // then each IRQ's count over every processor, for at least 300 sources.
  std::vector<unsigned long long> totals((size_t)std::max(irqs, 300), 0);
  unsigned long long all = 0;
  // Each processor adds its count to one IRQ. With 4 processors and 2 IRQs, totals[0] is 1000 +
  // 1002 = 2002, totals[1] is 1001 + 1003 = 2004 and all is 4006. The test for irqs > 0 comes
  // first because k % 0 is undefined.
  for (int k = 0; irqs > 0 && k < cpus; k++) {
    totals[(size_t)(k % irqs)] += 1000 + (unsigned long long)k;
    all += 1000 + (unsigned long long)k;
  }
  text += "intr " + std::to_string(all);
  for (unsigned long long total : totals)
    text += " " + std::to_string(total);
  text += "\nctxt 987654\nbtime 1700000000\nprocesses 4242\n"
          "procs_running 1\nprocs_blocked 0\nsoftirq 1 0 0 0 0 0 0 0 0 0 0\n";
  return text;
}

std::string processorInterrupts(int cpus, int irqs) {
  std::string text = "     ";
  char cell[64];
  for (int k = 0; k < cpus; k++) {
    std::snprintf(cell, sizeof cell, "      CPU%-4d", k);
    text += cell;
  }
  text += "\n";
  for (int i = 0; i < irqs; i++) {
    std::snprintf(cell, sizeof cell, "%4d:", i);
    text += cell;
    for (int k = 0; k < cpus; k++) {
      // A processor has a count on just one row, k % irqs. The modulo is never by zero, as this
      // loop does not run without IRQs.
      std::snprintf(cell, sizeof cell, " %10d", k % irqs == i ? 1000 + k : 0);
      text += cell;
    }
    std::snprintf(cell, sizeof cell, "  IR-PCI-MSI %d-edge      dev%d\n", i, i);
    text += cell;
  }
  text += "NMI:";
  for (int k = 0; k < cpus; k++)
    text += "          0";
  text += "   Non-maskable interrupts\nERR:          0\nMIS:          0\n";
  return text;
}

void writeProcessorTree(ProcFixture &fx, int cpus, int irqs) {
  fx.write("stat", processorStat(cpus, irqs));
  fx.write("interrupts", processorInterrupts(cpus, irqs));
  fx.write("version",
           "Linux version 6.1.0-18-amd64 (debian-kernel@lists.debian.org) "
           "(gcc-12 (Debian 12.2.0-14) 12.2.0) #1 SMP PREEMPT_DYNAMIC\n");
  fx.write("loadavg", "0.52 0.41 0.30 2/187 4242\n");
  fx.write("meminfo", "MemTotal:        2048000 kB\n"
                      "MemFree:          512000 kB\n"
                      "MemAvailable:    1024000 kB\n"
                      "Buffers:          128000 kB\n"
                      "Cached:           256000 kB\n"
                      "SwapCached:            0 kB\n"
                      "SwapTotal:       1024000 kB\n"
                      "SwapFree:         768000 kB\n");
  fx.write("vmstat", "nr_free_pages 1843201\npgpgin 5523360\npgpgout 9871204\n"
                     "pswpin 1234\npswpout 5678\npgfault 98123456\n");
}

} // namespace vk
