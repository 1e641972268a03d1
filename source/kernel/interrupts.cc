#include "source/kernel/interrupts.h"

#include <cstdint>
#include <cstring>
#include <limits>

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
static bool isDigit(char c) { return c >= '0' && c <= '9'; }
static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The parsers work on the text itself, not a stream: the file is hundreds
// of kilobytes on a large machine, and a stream's call per character was
// most of the cost of a tick.
struct InterruptParser::Cursor {
  const char *p, *end;

  // Past the rest of the line, its newline included; false when the text
  // ended first.
  bool skipLine() {
    const void *newline = std::memchr(p, '\n', (size_t)(end - p));
    p = newline ? static_cast<const char *>(newline) + 1 : end;
    return newline != nullptr;
  }
  // Runs of newlines or blanks eight bytes at a time: megabytes of them
  // cost about what reading them did.
  void skipSpace() {
    const uint64_t newlines = 0x0a0a0a0a0a0a0a0aull, blanks = 0x2020202020202020ull;
    while (p < end && isSpace(*p)) {
      uint64_t word;
      while (end - p >= 8 && (std::memcpy(&word, p, 8), word == newlines || word == blanks))
        p += 8;
      if (p < end && isSpace(*p))
        p++;
    }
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

static const unsigned long long IRQ_LIMIT = (unsigned long long)InterruptReadings::MAX_IRQ + 1;

// Every parse of every table has its own number.
static unsigned long lastSerial = 0;

// Lines up to the first that does not begin with a number; a number too
// large for an IRQ skips its line.  A row whose line is byte for byte the
// one parsed last time keeps its counts as they are.
void InterruptParser::parse(std::string_view text, bool oldFormat, int columns,
                            InterruptReadings &out) {
  unsigned long serial = out.serial = ++lastSerial;
  bool layoutChanged = false;
  std::vector<InterruptReadings::Row> &rows_ = out.rows;
  if (!parsed_ || oldFormat != oldFormat_ || columns != columns_) {
    rows_.clear();
    spans_.clear();
    lines_.clear();
    layoutChanged = true;
  }
  parsed_ = true;
  oldFormat_ = oldFormat;
  columns_ = out.width = columns;
  out.columnSerials.resize((size_t)(columns > 0 ? columns : 0));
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
    } else if (!parseRow(in, out, r, serial, layoutChanged, now.whole)) {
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
    for (unsigned long &s : out.columnSerials)
      s = serial;
  out.highest = -1;
  for (const InterruptReadings::Row &row : rows_)
    if (row.irq > out.highest)
      out.highest = row.irq;
}

// Parses the numbered line at in into row r; false, past the line, when
// its number is too large for an IRQ.  whole says whether the parse ended
// at a newline: only then did the text after it play no part.  A count
// that differs from the one that stood in its place marks its column as
// changed; a row that differs in its number or its width marks them all.
bool InterruptParser::parseRow(Cursor &in, InterruptReadings &out, size_t r,
                               unsigned long serial, bool &layoutChanged, bool &whole) {
  std::vector<InterruptReadings::Row> &rows_ = out.rows;
  std::vector<uint64_t> &counts_ = out.counts;
  unsigned long long irq = in.digits(IRQ_LIMIT);
  if (irq > (unsigned long long)InterruptReadings::MAX_IRQ) {
    in.skipLine();
    return false;
  }
  bool existed = r < rows_.size();
  if (!existed)
    rows_.emplace_back();
  size_t first = r * (size_t)columns_;
  if (counts_.size() < first + (size_t)columns_)
    counts_.resize(first + (size_t)columns_);
  InterruptReadings::Row &row = rows_[r];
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
      uint64_t &slot = counts_[first + (size_t)row.columns];
      if (slot != count) {
        slot = count;
        out.columnSerials[(size_t)row.columns] = serial;
      }
      row.columns++;
    }
  }
  if (row.irq != oldIrq || row.columns != oldColumns)
    layoutChanged = true;
  whole = in.skipLine();
  return true;
}

int InterruptParser::headerColumns(std::string_view text) {
  text = text.substr(0, MAX_INTERRUPT_HEADER);
  Cursor in{text.data(), text.data() + text.size()};
  int words = 0;
  for (;;) {
    in.skipBlanks();
    if (in.p == in.end || *in.p == '\n')
      return words;
    words++;
    while (in.p < in.end && !isSpace(*in.p))
      in.p++;
  }
}

InterruptReadings parseInterrupts(std::string_view text, bool oldFormat, int columns) {
  InterruptReadings out;
  InterruptParser().parse(text, oldFormat, columns, out);
  return out;
}
