#include "source/kernel/summedinterrupts.h"

#include "util/scan.h"

#include <cstring>

// How long the list of IRQs is kept before the table is read again.
static const long long RELIST_MICROS = 1000000;

bool SummedInterrupts::takeStat(std::string_view stat) {
  intr_.swap(lastIntr_);
  if (!parseIntrCounts(stat, hint_, intr_))
    return false;
  // A line the table did not list that counts now may be a new device's.
  unlistedMoved_ = false;
  // Only the counts that moved are looked at further: most stand still.
  for (size_t irq = 0; irq < intr_.size() && !unlistedMoved_; irq++) {
    uint64_t before = irq < lastIntr_.size() ? lastIntr_[irq] : 0;
    if (intr_[irq] == before)
      continue;
    bool listed = irq < isListed_.size() && isListed_[irq];
    bool quiet = irq < quiet_.size() && quiet_[irq];
    unlistedMoved_ = !listed && !quiet;
  }
  return true;
}

bool SummedInterrupts::checkDue(long long nowMicros) const {
  if (trusted_ < 0)
    return true;
  return trusted_ == 0 && !refused_ &&
         (nowMicros - listedAt_ >= RELIST_MICROS || nowMicros < listedAt_);
}

bool SummedInterrupts::wantsTable(long long nowMicros) const {
  return trusted_ < 0 || unlistedMoved_ || nowMicros - listedAt_ >= RELIST_MICROS ||
         nowMicros < listedAt_;
}

void SummedInterrupts::takeStatAfter(std::string_view stat) {
  size_t hint = hint_;
  if (!parseIntrCounts(stat, hint, after_))
    after_.clear();
}

// The kernel sums each line over every processor into an unsigned int, so
// the counts are compared in 32 bits, across a wrap too.
void SummedInterrupts::check(const InterruptReadings &table, long long nowMicros) {
  listed_.clear();
  bool agree = true;
  for (const InterruptReadings::Row &row : table.rows) {
    uint64_t sum = 0, one;
    for (int column = 0; column < row.columns; column++)
      if (table.count(row, column, one))
        sum += one;
    size_t irq = (size_t)row.irq;
    if (irq >= intr_.size()) {
      agree = false;
    } else {
      uint32_t low = (uint32_t)intr_[irq];
      uint32_t high = irq < after_.size() ? (uint32_t)after_[irq] : low;
      agree = agree && (uint32_t)((uint32_t)sum - low) <= (uint32_t)(high - low);
    }
    listed_.push_back(row.irq);
  }
  after_.clear();
  trusted_ = agree ? 1 : 0;
  list(nowMicros);
}

void SummedInterrupts::relist(std::string_view table, bool oldFormat, long long nowMicros) {
  listInterruptLines(table, oldFormat, listed_);
  list(nowMicros);
}

// Lines still not listed that counted since the last tick are not a
// device's own (chained or hidden ones): they wait for the next reading of
// the table instead of bringing one each tick.
void SummedInterrupts::list(long long nowMicros) {
  listedAt_ = nowMicros;
  isListed_.assign(intr_.size(), 0);
  for (int irq : listed_)
    if ((size_t)irq < isListed_.size())
      isListed_[(size_t)irq] = 1;
  quiet_.resize(intr_.size(), 0);
  for (size_t irq = 0; irq < intr_.size() && irq < lastIntr_.size(); irq++)
    if (!isListed_[irq] && intr_[irq] != lastIntr_[irq])
      quiet_[irq] = 1;
  unlistedMoved_ = false;
}

void SummedInterrupts::fill(InterruptTotals &out) {
  bool changed = out.rows.size() != listed_.size() || serial_ == 0;
  out.rows.resize(listed_.size());
  out.highest = -1;
  for (size_t r = 0; r < listed_.size(); r++) {
    int irq = listed_[r];
    uint64_t total = (size_t)irq < intr_.size() ? intr_[(size_t)irq] : 0;
    InterruptTotals::Row &row = out.rows[r];
    changed = changed || row.irq != irq || row.total != total;
    row.irq = irq;
    row.total = total;
    if (irq > out.highest)
      out.highest = irq;
  }
  if (changed)
    out.serial = ++serial_;
}

void listInterruptLines(std::string_view text, bool oldFormat, std::vector<int> &irqs) {
  irqs.clear();
  size_t p = 0;
  if (!oldFormat) {
    size_t newline = text.find('\n');
    p = newline == std::string_view::npos ? text.size() : newline + 1;
  }
  for (;;) {
    skipSpace(text, p);
    if (p >= text.size() || (unsigned)(text[p] - '0') >= 10)
      return;
    unsigned long long irq = 0;
    while (p < text.size() && (unsigned)(text[p] - '0') < 10) {
      if (irq <= (unsigned long long)InterruptReadings::MAX_IRQ)
        irq = irq * 10 + (unsigned)(text[p] - '0');
      p++;
    }
    if (irq <= (unsigned long long)InterruptReadings::MAX_IRQ)
      irqs.push_back((int)irq);
    const void *newline = std::memchr(text.data() + p, '\n', text.size() - p);
    p = newline ? (size_t)(static_cast<const char *>(newline) - text.data()) + 1 : text.size();
  }
}

static bool startsIntr(std::string_view stat, size_t at) {
  return (at == 0 || stat[at - 1] == '\n') && stat.compare(at, 5, "intr ") == 0;
}

bool parseIntrCounts(std::string_view stat, size_t &hint, std::vector<uint64_t> &counts) {
  counts.clear();
  if (hint >= stat.size() || !startsIntr(stat, hint)) {
    size_t at = startsIntr(stat, 0) ? 0 : stat.find("\nintr ");
    if (at == std::string_view::npos) {
      hint = 0;
      return false;
    }
    hint = at == 0 && startsIntr(stat, 0) ? 0 : at + 1;
  }
  size_t end = stat.find('\n', hint);
  std::string_view line = stat.substr(hint, end == std::string_view::npos ? end : end - hint);
  size_t p = 4;
  uint64_t value;
  if (!scanCountAfterSpace(line, p, value))
    return true; // a line without its total counts nothing
  const size_t n = line.size();
  while (counts.size() <= (size_t)InterruptReadings::MAX_IRQ) {
    // Most IRQs of a large machine never count: " 0" is taken at once.
    if (p + 1 < n && line[p] == ' ' && line[p + 1] == '0' && (p + 2 == n || line[p + 2] == ' ')) {
      counts.push_back(0);
      p += 2;
      continue;
    }
    if (!scanCountAfterSpace(line, p, value))
      break;
    counts.push_back(value);
  }
  return true;
}
