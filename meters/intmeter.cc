#include "meters/intmeter.h"

#include "meters/descriptor.h"
#include "meters/cpumeter.h"
#include "meters/processorrows.h"
#include "x11/xwin.h"
#include "source/source.h"

#include <algorithm>
#include <string>

// The start of its keys: "int" gives intPriority.
static constexpr char PREFIX[] = "int";

// The cell of a line that saw interrupts, and of one that saw none.
static const char *const COLOR_KEYS[] = {INT_ON_COLOR, INT_OFF_COLOR};

IntMeter::IntMeter(XWin *parent, Source &source, int cpu, const char *title)
    : BitMeter(parent, title, "", 1, 0, 0, 0), source_(source), irqs_(nullptr),
      lastirqs_(nullptr), cpu_(cpu), oldFormat_(true), grown_(false),
      takenSerial_(0), lit_(false) {
  // The meter table has made sure the version was there.
  const KernelVersion *version = source.version();
  setFormat(version ? version->number : 3.0f);
  const InterruptTotals *totals = cpu == ALL_PROCESSORS ? source.interruptTotals() : nullptr;
  usedTotals_ = totals != nullptr;
  initirqcount(totals ? totals->highest : readings().highest);
}

IntMeter::~IntMeter() {
  delete[] irqs_;
  delete[] lastirqs_;
}

void IntMeter::setFormat(float version) {
  // Kernels up to 2.0 print no processor header line.
  oldFormat_ = !(version > 2.0f);
}

void IntMeter::checkResources() {
  BitMeter::checkResources();
  setbitcolors(COLOR_KEYS);
  checkCommonResources(PREFIX, PRIORITY);
}

// A file gone while the program runs reads as one without lines, and the
// cells keep their last state until it is back.
const InterruptReadings &IntMeter::readings() {
  static const InterruptReadings none;
  const InterruptReadings *r = source_.interrupts();
  if (!r) {
    readingsGone(source_.origin(Reading::Interrupts));
    return none;
  }
  readingsBack();
  return *r;
}

void IntMeter::initirqcount(int highest) {
  // A file without numbered lines still gets a row of one bit.
  updateirqcount(highest < 0 ? 0 : highest, true);
}

void IntMeter::updateirqcount(int highest, bool init) {
  int oldcount = irqs_ ? bitcount_ : 0;
  int n = highest + 1;
  setNumBits(n);
  legend(("INTs (0-" + std::to_string(highest) + ")").c_str());
  unsigned long long *irqs = new unsigned long long[n]();
  unsigned long long *lastirqs = new unsigned long long[n]();
  if (!init) {
    for (int i = 0; i < oldcount && i < n; i++) {
      irqs[i] = irqs_[i];
      lastirqs[i] = lastirqs_[i];
    }
  }
  delete[] irqs_;
  delete[] lastirqs_;
  irqs_ = irqs;
  lastirqs_ = lastirqs;
}

void IntMeter::getirqs() { takeCounts(readings()); }

// The number that stays while nothing the meter reads changes: its
// column's, or for all processors the latest of any column's.
static unsigned long serialOf(const InterruptReadings &readings, int cpu) {
  if (cpu != IntMeter::ALL_PROCESSORS || readings.columnSerials.empty())
    return readings.columnSerial(cpu);
  unsigned long latest = 0;
  for (unsigned long s : readings.columnSerials)
    latest = std::max(latest, s);
  return latest;
}

// The count of a line for this meter.  For all processors it is the sum of
// their counts, which changes whenever one of them does (wrapping around is
// harmless: only changes matter).
static bool countOf(const InterruptReadings &readings, const InterruptReadings::Row &row,
                    int cpu, uint64_t &count) {
  if (cpu != IntMeter::ALL_PROCESSORS)
    return readings.count(row, cpu, count);
  count = 0;
  for (int column = 0; column < row.columns; column++) {
    uint64_t one;
    if (readings.count(row, column, one))
      count += one;
  }
  return row.columns > 0;
}

void IntMeter::takeCounts(const InterruptReadings &readings) {
  takenSerial_ = serialOf(readings, cpu_);
  for (const InterruptReadings::Row &row : readings.rows) {
    if (row.irq >= bitcount_) {
      updateirqcount(row.irq, false);
      grown_ = true;
    }
    uint64_t count;
    if (countOf(readings, row, cpu_, count))
      irqs_[row.irq] = count;
  }
}

void IntMeter::takeTotals(const InterruptTotals &totals) {
  takenSerial_ = totals.serial;
  for (const InterruptTotals::Row &row : totals.rows) {
    if (row.irq >= bitcount_) {
      updateirqcount(row.irq, false);
      grown_ = true;
    }
    irqs_[row.irq] = row.total;
  }
}

void IntMeter::updateBits() {
  lit_ = false;
  for (int i = 0; i < bitcount_; i++) {
    bitvalues_[i] = irqs_[i] != lastirqs_[i];
    lit_ = lit_ || bitvalues_[i];
    lastirqs_[i] = irqs_[i];
  }
}

void IntMeter::checkevent() {
  if (const InterruptTotals *totals = cpu_ == ALL_PROCESSORS ? source_.interruptTotals() : nullptr) {
    readingsBack();
    if (!usedTotals_) {
      takeTotals(*totals);
      switchTo(true);
    }
    if (totals->serial == takenSerial_ && !lit_)
      return;
    takeTotals(*totals);
    showChanges();
    return;
  }
  const InterruptReadings &r = readings();
  if (usedTotals_) {
    takeCounts(r);
    switchTo(false);
  }
  // Most columns of a large machine's file stand still from tick to tick.
  if (serialOf(r, cpu_) == takenSerial_ && !lit_)
    return;
  takeCounts(r);
  showChanges();
}

void IntMeter::switchTo(bool totals) {
  usedTotals_ = totals;
  for (int i = 0; i < bitcount_; i++)
    lastirqs_[i] = irqs_[i];
}

void IntMeter::takeSample(const InterruptReadings &readings) {
  takeCounts(readings);
  showChanges();
}

void IntMeter::showChanges() {
  updateBits();
  if (grown_) {
    grown_ = false;
    redrawAll();
  } else {
    BitMeter::checkevent();
  }
}

// A wider row moves every cell and lengthens the legend: the old picture
// would stay under the new one until the next exposure.
void IntMeter::redrawAll() {
  if (dolegends_ && docaptions_) {
    int top = y_ - 5 - parent_->textAscent();
    int right = parent_->winWidth();
    if (right > x_)
      parent_->clear(x_, top, right - x_, parent_->textHeight());
  }
  draw();
}

// ---- the descriptor ---------------------------------------------------------

// INT and the processor's number, as its CPU row names it: its column of
// the interrupt table is the one of its place among the processor lines.
static std::string interruptTitle(const std::string &processor, int column) {
  if (processor.size() > 3 && processor.compare(0, 3, "cpu") == 0)
    return "INT" + std::string(CPUMeter::toUpper(processor.c_str() + 3));
  return "INT" + std::to_string(column);
}

static void makeInterrupts(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Interrupts))
    return;
  std::vector<std::string> names = CPUMeter::processorNames(c.source);
  // A row per processor says something only for a few: beyond four each
  // row's cells grow too narrow to read beside the others.
  ProcessorRows rows = processorRows(c, INT_FORMAT, (int)names.size(), INT_AUTO_ROWS_MOST);
  if (rows.summed)
    c.add(new IntMeter(c.window, c.source, IntMeter::ALL_PROCESSORS));
  if (rows.each)
    for (int i = 0; i < (int)names.size(); i++)
      c.add(new IntMeter(c.window, c.source, i, interruptTitle(names[i], i).c_str()));
}

constexpr MeterDescriptor INT_METER = {
    "interrupts", PREFIX, "*", "int ints interrupts",
    "interrupt lines, one row per processor", {},
    {switchKey("True"), colourKey(INT_ON_COLOR, "red"), colourKey(INT_OFF_COLOR, "blue"),
     priorityKey("1"), otherKey(INT_FORMAT, "auto   ! single, all, auto or both")},
    makeInterrupts};
