#include "linux/irqtable.h"

#include "linux/intmeter.h"
#include "source/kernelpaths.h"
#include "source/snapshot.h"

#include <cstring>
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
struct IrqTable::Cursor {
  const char *p, *end;

  // Past the rest of the line, its newline included; false when the text
  // ended first.
  bool skipLine() {
    while (p < end)
      if (*p++ == '\n')
        return true;
    return false;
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

// Every parse of every table has its own number.
static unsigned long lastSerial = 0;

// Lines up to the first that does not begin with a number; a number too
// large for an IRQ skips its line.  A row whose line is byte for byte the
// one parsed last time keeps its counts as they are.
void IrqTable::parse(std::string_view text, bool oldFormat, int columns) {
  unsigned long serial = serial_ = ++lastSerial;
  bool layoutChanged = false;
  if (!parsed_ || oldFormat != oldFormat_ || columns != columns_) {
    rows_.clear();
    spans_.clear();
    lines_.clear();
    layoutChanged = true;
  }
  parsed_ = true;
  oldFormat_ = oldFormat;
  columns_ = columns;
  columnSerials_.resize((size_t)(columns > 0 ? columns : 0));
  size_t oldRows = rows_.size();
  newSpans_.clear();
  bool spansKept = true;
  Cursor in{text.data(), text.data() + text.size()};
  if (!oldFormat)
    in.skipLine();
  size_t r = 0;
  for (;;) {
    in.skipSpace();
    if (!in.atDigit())
      break;
    const char *start = in.p;
    Span now{(size_t)(start - text.data()), 0, true};
    bool same = r < oldRows && spans_[r].whole &&
                spans_[r].length <= (size_t)(in.end - start) &&
                std::memcmp(lines_.data() + spans_[r].at, start,
                            spans_[r].length) == 0;
    if (same) {
      in.p += spans_[r].length;
    } else if (!parseRow(in, r, serial, layoutChanged, now.whole)) {
      continue; // not an IRQ: no row
    }
    now.length = (size_t)(in.p - start);
    if (r >= oldRows || now.at != spans_[r].at || now.length != spans_[r].length)
      spansKept = false;
    else if (!same)
      std::memcpy(lines_.data() + now.at, start, now.length);
    newSpans_.push_back(now);
    r++;
  }
  if (r != oldRows)
    layoutChanged = true;
  rows_.resize(r);
  if (!spansKept || r != oldRows)
    lines_.assign(text.begin(), text.end());
  spans_.swap(newSpans_);
  if (layoutChanged)
    for (unsigned long &s : columnSerials_)
      s = serial;
}

// Parses the numbered line at in into row r; false, past the line, when
// its number is too large for an IRQ.  whole says whether the parse ended
// at a newline: only then did the text after it play no part.  A count
// that differs from the one that stood in its place marks its column as
// changed; a row that differs in its number or its width marks them all.
bool IrqTable::parseRow(Cursor &in, size_t r, unsigned long serial,
                        bool &layoutChanged, bool &whole) {
  unsigned long long irq = in.digits(IRQ_LIMIT);
  if (irq > (unsigned long long)IntMeter::MAX_IRQ) {
    in.skipLine();
    return false;
  }
  bool existed = r < rows_.size();
  if (!existed)
    rows_.emplace_back();
  size_t first = r * (size_t)columns_;
  if (counts_.size() < first + (size_t)columns_)
    counts_.resize(first + (size_t)columns_);
  Row &row = rows_[r];
  int oldIrq = existed ? row.irq : -1, oldColumns = existed ? row.columns : -1;
  row.irq = (int)irq;
  row.first = first;
  row.columns = 0;
  if (in.p < in.end)
    in.p++; // the ':'
  if (in.p < in.end) {
    while (row.columns < columns_) {
      in.skipBlanks();
      if (!in.atDigit())
        break;
      unsigned long long count =
          in.digits(std::numeric_limits<unsigned long long>::max());
      unsigned long long &slot = counts_[first + (size_t)row.columns];
      if (slot != count) {
        slot = count;
        columnSerials_[(size_t)row.columns] = serial;
      }
      row.columns++;
    }
  }
  if (row.irq != oldIrq || row.columns != oldColumns)
    layoutChanged = true;
  whole = in.skipLine();
  return true;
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

unsigned long IrqTable::columnSerial(int column) const {
  // A column the table does not hold is never known to stand still.
  if (column < 0 || (size_t)column >= columnSerials_.size())
    return serial_;
  return columnSerials_[(size_t)column];
}

bool IrqTable::count(const Row &row, int column,
                     unsigned long long &value) const {
  if (column < 0 || column >= row.columns)
    return false;
  value = counts_[row.first + (size_t)column];
  return true;
}
