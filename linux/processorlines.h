#ifndef VORKELL_PROCESSORLINES_H
#define VORKELL_PROCESSORLINES_H

#include "linux/snapshot.h"

#include <string>
#include <string_view>
#include <vector>

// The processor lines at the top of /proc/stat ("cpu", "cpu0", ...), split
// once per tick so that each CPU meter takes its own line from the table
// instead of reading the file again.  Each entry keeps its line's name with
// its counters.
class ProcessorLines {
public:
  struct Line {
    std::string name;  // the first word of the line
    double counters[4]; // user, nice, system, idle
    bool readable;     // false when the line gave no four counters
  };

  // The table of the program's snapshot of /proc/stat for this tick; null
  // when the file cannot be opened.
  static const ProcessorLines *shared();

  // Splits text; the entries' storage is kept for the next call.
  void parse(std::string_view text);

  // The first four counters of line statLine (the first line when it is
  // -1), as CPUMeter::readCounters reads them from the whole text.
  bool counters(int statLine, double times[4]) const;

  int size() const { return count_; }
  const Line &line(int i) const { return lines_[i]; }

private:
  std::vector<Line> lines_; // the first count_ are this text's
  int count_ = 0;
  std::string_view text_;
  unsigned long generation_ = 0;
  TextStream words_;
};

#endif
