#ifndef VORKELL_INTMETER_H
#define VORKELL_INTMETER_H

#include "draw/bitmeter.h"

class Source;
struct InterruptReadings;
struct InterruptTotals;

// Which interrupt lines fired since the previous sample: one bit per IRQ
// number, lit when the line's count in this processor's column changed, or
// for the row of all processors, when any processor took it.
class IntMeter : public BitMeter {
public:
  // The column of every processor together.
  static const int ALL_PROCESSORS = -1;

  // cpu is the processor's column, 0 for the first, or ALL_PROCESSORS.
  IntMeter(XWin *parent, Source &source, int cpu = 0, const char *title = "INTS");
  ~IntMeter() override;

  void checkevent() override;
  void checkResources() override;

  // A row for IRQs 0 to highest (0 when it is -1).
  void initirqcount(int highest);
  void updateirqcount(int highest, bool init);
  void getirqs();
  // This meter's column of a reading.
  void takeCounts(const InterruptReadings &readings);
  // Lights the bits of the lines whose count changed since the last call.
  void updateBits();
  // The row of all processors from each line's total.
  void takeTotals(const InterruptTotals &totals);
  // One sample from a reading, drawn.
  void takeSample(const InterruptReadings &readings);

  int cpu() const { return cpu_; }
  bool oldFormat() const { return oldFormat_; }
  unsigned long long count(int irq) const { return irqs_[irq]; }
  unsigned long long lastCount(int irq) const { return lastirqs_[irq]; }

private:
  Source &source_;
  // Counts as the kernel prints them; only their changes matter.
  unsigned long long *irqs_;
  unsigned long long *lastirqs_;
  int cpu_;
  bool oldFormat_;
  bool grown_;
  // The reading's number for this column when its counts were last taken,
  // and whether any cell has been lit since: with both unchanged the row
  // already shows what the table holds.
  unsigned long takenSerial_;
  bool lit_;
  // The row of all processors takes the lines' totals while the source
  // has them, else the table's counts; whether it took the totals last.
  bool usedTotals_ = false;
  // Going from one to the other: the counts taken now are the ones the
  // next change is seen against, so the switch lights no cell.
  void switchTo(bool totals);

  void setFormat(float version);
  const InterruptReadings &readings();
  void showChanges();
  void redrawAll();
};

// The colour keys it reads; its descriptor gives their defaults.
// The most processors intFormat "auto" gives an interrupt row each.
inline constexpr int INT_AUTO_ROWS_MOST = 4;
inline constexpr char INT_ON_COLOR[] = "intOnColor";
inline constexpr char INT_OFF_COLOR[] = "intOffColor";
// The key its make function reads to choose the rows: one per processor, or
// one for all of them.
inline constexpr char INT_FORMAT[] = "intFormat";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor INT_METER;

#endif
