#ifndef VORKELL_INTMETER_H
#define VORKELL_INTMETER_H

#include "meter/bitmeter.h"

#include <iosfwd>
#include <vector>

#include "source/kernelpaths.h"

class IrqTable;
class Source;

// Which interrupt lines fired since the previous sample: one bit per IRQ
// number, lit when the line's count in this processor's column changed.
class IntMeter : public BitMeter {
public:
  // One line of /proc/interrupts as read: its IRQ number and, when the
  // processor's column held a number, the count.
  struct IrqCount {
    int irq;
    bool counted;
    unsigned long long count;
  };

  // Larger IRQ numbers are taken for garbage: they would make the row huge.
  static const int MAX_IRQ = 65535;

  IntMeter(Vorkell *parent, int cpu = 0);
  // The same, with copies of /proc/version and /proc/interrupts.
  IntMeter(Vorkell *parent, int cpu, std::istream &version,
           std::istream &interrupts);
  ~IntMeter() override;

  void checkevent() override;
  void checkResources() override;

  // The processors the source has lines for: one meter each.
  static int countCPUs(Source &source);

  // The kernel release of a copy of /proc/version as a number: 2.4.20 and
  // 2.4.9-1 give 2.4; 0 when there is none.
  static float readLinuxVersion(std::istream &in);
  // The highest IRQ number listed, or -1 when no line begins with one.
  static int readHighestIrq(std::istream &in, bool oldFormat);
  // The numbered lines up to the first line that does not begin with a
  // number, with the count of column cpu (0 for the first processor).
  static std::vector<IrqCount> readIrqCounts(std::istream &in, bool oldFormat,
                                             int cpu);

  float getLinuxVersion();
  void initirqcount();
  void initirqcount(std::istream &interrupts);
  // A row for IRQs 0 to highest (0 when it is -1).
  void initirqcount(int highest);
  void updateirqcount(int highest, bool init);
  void getirqs();
  void getirqs(std::istream &interrupts);
  // This meter's column of a split copy of /proc/interrupts.
  void takeCounts(const IrqTable &table);
  // Lights the bits of the lines whose count changed since the last call.
  void updateBits();
  // One sample from an open copy of /proc/interrupts, drawn.
  void takeSample(std::istream &interrupts);

  int cpu() const { return cpu_; }
  bool oldFormat() const { return oldFormat_; }
  unsigned long long count(int irq) const { return irqs_[irq]; }
  unsigned long long lastCount(int irq) const { return lastirqs_[irq]; }

private:
  // Counts as the kernel prints them; only their changes matter.
  unsigned long long *irqs_;
  unsigned long long *lastirqs_;
  int cpu_;
  bool oldFormat_;
  bool grown_;
  // The table's number for this column when its counts were last taken,
  // and whether any cell has been lit since: with both unchanged the row
  // already shows what the table holds.
  unsigned long takenSerial_;
  bool lit_;

  void setFormat(float version);
  void showChanges();
  void redrawAll();
};

#endif
