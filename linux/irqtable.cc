#include "linux/irqtable.h"

#include "linux/intmeter.h"
#include "linux/kernelpaths.h"
#include "linux/snapshot.h"
#include "util/keyread.h"
#include "util/textread.h"

#include <limits>

static int widestColumns = 1;

static bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

enum IrqNumber { NO_NUMBER, TOO_LARGE, IRQ_NUMBER };

// The number that begins an IRQ line (blank lines before it are skipped).
static IrqNumber readIrqNumber(std::istream &in, int &irq) {
  in >> std::ws;
  unsigned long long value;
  if (!readDigits(in, (unsigned long long)IntMeter::MAX_IRQ + 1, value))
    return NO_NUMBER;
  if (value > (unsigned long long)IntMeter::MAX_IRQ)
    return TOO_LARGE;
  irq = (int)value;
  return IRQ_NUMBER;
}

void IrqTable::needColumns(int columns) {
  if (columns > widestColumns)
    widestColumns = columns;
}

const IrqTable *IrqTable::shared(bool oldFormat) {
  static IrqTable table;
  static bool opened = false;
  Snapshot &snapshot = Snapshot::shared();
  if (snapshot.inTick() && table.generation_ == snapshot.generation() &&
      table.oldFormat_ == oldFormat && table.columns_ >= widestColumns)
    return opened ? &table : nullptr;
  TextStream in;
  opened = snapshot.open(INTFILE, in);
  if (opened)
    table.parse(in, oldFormat, widestColumns);
  table.generation_ = snapshot.generation();
  return opened ? &table : nullptr;
}

// Lines up to the first that does not begin with a number; a number too
// large for an IRQ skips its line.
void IrqTable::parse(std::istream &in, bool oldFormat, int columns) {
  rows_.clear();
  counts_.clear();
  oldFormat_ = oldFormat;
  columns_ = columns;
  if (!oldFormat)
    skipLine(in);
  Row row;
  for (;;) {
    IrqNumber kind = readIrqNumber(in, row.irq);
    if (kind == NO_NUMBER)
      break;
    if (kind == TOO_LARGE) {
      skipLine(in);
      continue;
    }
    in.get(); // the ':'
    row.first = counts_.size();
    row.columns = 0;
    if (in.peek() != std::char_traits<char>::eof()) {
      unsigned long long value;
      while (row.columns < columns) {
        while (isBlank(in.peek()))
          in.get();
        if (!readDigits(in, std::numeric_limits<unsigned long long>::max(),
                        value))
          break;
        counts_.push_back(value);
        row.columns++;
      }
    }
    rows_.push_back(row);
    if (in.eof())
      break;
    skipLine(in);
  }
}

bool IrqTable::count(const Row &row, int column,
                     unsigned long long &value) const {
  if (column < 0 || column >= row.columns)
    return false;
  value = counts_[row.first + (size_t)column];
  return true;
}
