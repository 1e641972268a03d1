#ifndef VORKELL_SOURCE_SUMMEDINTERRUPTS_H
#define VORKELL_SOURCE_SUMMEDINTERRUPTS_H

// The counts of a row of all processors from the intr line of /proc/stat,
// which the kernel prints with each IRQ's count summed over every
// processor: /proc/stat is read at every tick anyway, and the interrupt
// table, hundreds of kilobytes on a large machine, is then read only to
// learn which IRQs it lists.  It is read again a second after the last
// time, and at once when an IRQ it did not list starts to count (a device
// that has just come, whose line would widen the row).
//
// The intr line is taken only where it agrees with the table: at the first
// reading every IRQ listed must count there the sum of its columns (in the
// 32 bits the kernel prints), or, with the line read again after the table,
// a sum between the two lines' counts: an interrupt that comes between the
// reads moves the count on.  A tree of files that does not agree leaves the
// row to the table until a later check, a second on, finds that it does; a
// kernel without the line leaves it to the table for good.

#include "source/readings.h"

#include <cstdint>
#include <string_view>
#include <vector>

class SummedInterrupts {
public:
  // Takes the intr line of a /proc/stat text; false when it has none.
  bool takeStat(std::string_view stat);
  // Whether the table is to be read now (nowMicros on a steady clock).
  bool wantsTable(long long nowMicros) const;
  // Whether the intr line can stand in for the table: checked at the first
  // table against the last takeStat, and again a second after a check that
  // found it does not.
  bool known() const { return trusted_ >= 0; }
  bool trusted() const { return trusted_ == 1; }
  bool checkDue(long long nowMicros) const;
  void check(const InterruptReadings &table, long long nowMicros);
  // The intr line of a /proc/stat read after the table, for the check.
  void takeStatAfter(std::string_view stat);
  // Settles that it cannot for good (no intr line at the first reading).
  void refuse() {
    trusted_ = 0;
    refused_ = true;
  }
  // The table's text, read again later.
  void relist(std::string_view table, bool oldFormat, long long nowMicros);
  // The totals of the lines listed; out holds the last ones.
  void fill(InterruptTotals &out);

private:
  int trusted_ = -1;
  bool refused_ = false;
  std::vector<uint64_t> intr_, lastIntr_; // by IRQ number
  std::vector<uint64_t> after_;           // read after the table, until the check
  std::vector<int> listed_;               // the table's IRQs, in its order
  std::vector<char> isListed_, quiet_;    // by IRQ number
  bool unlistedMoved_ = false;
  long long listedAt_ = 0;
  unsigned long serial_ = 0;
  size_t hint_ = 0; // where the intr line began

  void list(long long nowMicros);
};

// The IRQ numbers of the numbered lines of /proc/interrupts, in its order,
// as the table's parser takes them (a number beyond the largest IRQ is no
// line of one).
void listInterruptLines(std::string_view text, bool oldFormat, std::vector<int> &irqs);

// The counts after the grand total of the intr line of a /proc/stat text,
// one per IRQ number; false when there is no such line.  hint is where the
// line began last time, tried first and updated.
bool parseIntrCounts(std::string_view stat, size_t &hint, std::vector<uint64_t> &counts);

#endif
