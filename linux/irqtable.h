#ifndef VORKELL_IRQTABLE_H
#define VORKELL_IRQTABLE_H

#include <cstddef>
#include <istream>
#include <string_view>
#include <vector>

// /proc/interrupts split once per tick into an IRQ-by-column table, so that
// each interrupt meter takes its processor's column from it instead of
// parsing the whole file again.
class IrqTable {
public:
  // One numbered line: its IRQ number and the counts that stood at the
  // start of its columns, up to the first one that is not a number.
  struct Row {
    int irq;
    int columns;  // counts read, at most the table's width
    size_t first; // index of the first of them in counts()
  };

  // The table of the program's snapshot of /proc/interrupts for this tick;
  // null when the file cannot be opened.
  static const IrqTable *shared(bool oldFormat);
  // Makes the shared table hold at least columns columns.
  static void needColumns(int columns);

  // Splits a copy of the file, keeping at most columns counts per line; the
  // storage is kept for the next call.
  void parse(std::string_view text, bool oldFormat, int columns);
  void parse(std::istream &in, bool oldFormat, int columns);

  // The highest IRQ number listed, or -1 when no line begins with one.
  static int highestIrq(std::string_view text, bool oldFormat);

  const std::vector<Row> &rows() const { return rows_; }
  // The count of column in row, when the line held one there.
  bool count(const Row &row, int column, unsigned long long &value) const;

  // A number for the parse, of any table, at which the counts of column or
  // the rows themselves last changed: while it stays the same, so does
  // everything this table holds for that column.
  unsigned long columnSerial(int column) const;

private:
  // Where a row's line lay in the text last parsed, and whether its parse
  // ended at its newline (rather than at the end of the text).
  struct Span {
    size_t at, length;
    bool whole;
  };

  std::vector<Row> rows_;
  std::vector<unsigned long long> counts_; // columns_ slots per row
  std::vector<unsigned long> columnSerials_;
  unsigned long generation_ = 0;
  bool oldFormat_ = false;
  int columns_ = 0;
  bool parsed_ = false;
  unsigned long serial_ = 0; // this table's last parse
  // The text last parsed and its rows' spans: a line whose bytes are the
  // same as last time holds the same counts and is not parsed again (the
  // kernel prints most of them unchanged from tick to tick).
  std::vector<char> lines_;
  std::vector<Span> spans_, newSpans_;

  struct Cursor;
  bool parseRow(Cursor &in, size_t r, unsigned long serial,
                bool &layoutChanged, bool &whole);
};

#endif
