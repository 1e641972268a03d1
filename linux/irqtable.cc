#include "linux/irqtable.h"

#include "linux/intmeter.h"
#include "linux/kernelpaths.h"
#include "linux/snapshot.h"

#include <iterator>
#include <limits>
#include <string>

static int widestColumns = 1;

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
static bool isDigit(char c) { return c >= '0' && c <= '9'; }
static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The parsers work on the text itself, not a stream: the file is hundreds
// of kilobytes on a large machine, and a stream's call per character was
// most of the cost of a tick.
namespace {
struct Cursor {
  const char *p, *end;

  // Past the rest of the line, its newline included.
  void skipLine() {
    while (p < end && *p++ != '\n') {
    }
  }
  void skipSpace() {
    while (p < end && isSpace(*p))
      p++;
  }
  void skipBlanks() {
    while (p < end && isBlank(*p))
      p++;
  }
  bool atDigit() const { return p < end && isDigit(*p); }
  // Digits as a number, held at limit when they name a larger one.
  unsigned long long digits(unsigned long long limit) {
    unsigned long long value = 0;
    while (p < end && isDigit(*p)) {
      unsigned digit = (unsigned)(*p++ - '0');
      if (value > (limit - digit) / 10)
        value = limit;
      else
        value = value * 10 + digit;
    }
    return value;
  }
};
} // namespace

static const unsigned long long IRQ_LIMIT = (unsigned long long)IntMeter::MAX_IRQ + 1;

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
  std::string_view text;
  opened = snapshot.read(INTFILE, text);
  if (opened)
    table.parse(text, oldFormat, widestColumns);
  table.generation_ = snapshot.generation();
  return opened ? &table : nullptr;
}

void IrqTable::parse(std::istream &in, bool oldFormat, int columns) {
  std::string text{std::istreambuf_iterator<char>(in),
                   std::istreambuf_iterator<char>()};
  parse(text, oldFormat, columns);
}

// Lines up to the first that does not begin with a number; a number too
// large for an IRQ skips its line.
void IrqTable::parse(std::string_view text, bool oldFormat, int columns) {
  rows_.clear();
  counts_.clear();
  oldFormat_ = oldFormat;
  columns_ = columns;
  Cursor in{text.data(), text.data() + text.size()};
  if (!oldFormat)
    in.skipLine();
  Row row;
  for (;;) {
    in.skipSpace();
    if (!in.atDigit())
      break;
    unsigned long long irq = in.digits(IRQ_LIMIT);
    if (irq > (unsigned long long)IntMeter::MAX_IRQ) {
      in.skipLine();
      continue;
    }
    row.irq = (int)irq;
    if (in.p < in.end)
      in.p++; // the ':'
    row.first = counts_.size();
    row.columns = 0;
    if (in.p < in.end) {
      while (row.columns < columns) {
        in.skipBlanks();
        if (!in.atDigit())
          break;
        counts_.push_back(
            in.digits(std::numeric_limits<unsigned long long>::max()));
        row.columns++;
      }
    }
    rows_.push_back(row);
    in.skipLine();
  }
}

int IrqTable::highestIrq(std::string_view text, bool oldFormat) {
  Cursor in{text.data(), text.data() + text.size()};
  if (!oldFormat)
    in.skipLine();
  int highest = -1;
  for (;;) {
    in.skipSpace();
    if (!in.atDigit())
      break;
    unsigned long long irq = in.digits(IRQ_LIMIT);
    if (irq <= (unsigned long long)IntMeter::MAX_IRQ && (int)irq > highest)
      highest = (int)irq;
    in.skipLine();
  }
  return highest;
}

bool IrqTable::count(const Row &row, int column,
                     unsigned long long &value) const {
  if (column < 0 || column >= row.columns)
    return false;
  value = counts_[row.first + (size_t)column];
  return true;
}
