#ifndef VORKELL_SOURCE_INTERRUPTS_H
#define VORKELL_SOURCE_INTERRUPTS_H

#include "source/readings.h"

#include <cstddef>
#include <string_view>
#include <vector>

// /proc/interrupts: a header line naming the processors (none before 2.1
// kernels, the old format), then a line per IRQ, "  0:   44   0  IO-APIC
// 2-edge timer", up to the first line that does not begin with a number.
// A number beyond MAX_IRQ skips its line; a count beyond 64 bits is held at
// the largest.  Each line keeps at most columns counts, up to the first
// word that is not a count.
//
// The file is hundreds of kilobytes on a large machine and most of its
// lines are printed unchanged from tick to tick: a parser remembers the
// text it last parsed, and a line that is byte for byte the same keeps its
// counts without being read again.
class InterruptParser {
public:
  // Parses text into out, which must be the reading this parser filled
  // last (or a fresh one).
  void parse(std::string_view text, bool oldFormat, int columns, InterruptReadings &out);

  // The processors the header names: its words within its first
  // MAX_INTERRUPT_HEADER characters (room for tens of thousands of them),
  // so that one endless line costs no more than reading it.  0 for none.
  static const size_t MAX_INTERRUPT_HEADER = 1u << 20;
  static int headerColumns(std::string_view text);

private:
  // Where a row's line lay in the text last parsed, and whether its parse
  // ended at its newline (rather than at the end of the text).
  struct Span {
    size_t at, length;
    bool whole;
  };

  bool oldFormat_ = false;
  int columns_ = 0;
  bool parsed_ = false;
  std::vector<char> lines_;
  std::vector<Span> spans_, newSpans_;

  struct Cursor;
  bool parseRow(Cursor &in, InterruptReadings &out, size_t r, unsigned long serial,
                bool &layoutChanged, bool &whole);
};

// A fresh parse.
InterruptReadings parseInterrupts(std::string_view text, bool oldFormat, int columns);

#endif
