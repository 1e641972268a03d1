#ifndef VORKELL_PROCESSORLINES_H
#define VORKELL_PROCESSORLINES_H

#include "source/snapshot.h"

#include <string>
#include <string_view>
#include <vector>

// The processor lines at the top of /proc/stat ("cpu", "cpu0", ...), split
// once per tick so that each CPU meter takes its own line from the table
// instead of reading the file again.  Each entry keeps its line's name with
// its counters.
class ProcessorLines {
public:
  // user, nice, system, idle, iowait, irq, softirq, steal, guest, guest_nice
  static const int MAX_COUNTERS = 10;

  struct Line {
    std::string name; // the text before the first blank, "" without one
    double counters[MAX_COUNTERS]; // those past columns are 0
    int columns;      // counters read, 0 when the first four are not there
    bool readable() const { return columns >= 4; }
  };

  // The table of the program's snapshot of /proc/stat for this tick; null
  // when the file cannot be opened.
  static const ProcessorLines *shared();

  // Splits text, keeping at most counters counters of each line; the
  // entries' storage is kept for the next call.
  void parse(std::string_view text, int counters = MAX_COUNTERS);
  // The shared table keeps only the four counters of the plain CPU meter
  // until a meter asks for more.
  static void wantCounters(int counters);

  // The line whose name is name: the first such processor line, else the
  // first whole line elsewhere in the text that begins with name and a
  // blank; null when there is none.  hint is the index the line had last
  // time; it is tried first and updated, so a meter finds its line at once
  // unless processors went offline or online.
  const Line *find(const std::string &name, int &hint) const;
  // The first line of the text, whatever its name (unreadable when the text
  // is empty).
  const Line &first() const;

  int size() const { return count_; }
  const Line &line(int i) const { return lines_[i]; }

  // Splits one line of text into entry.
  static void split(std::string_view text, TextStream &words, int counters,
                    Line &entry);

private:
  std::vector<Line> lines_; // the first count_ are this text's
  int count_ = 0;
  int counters_ = MAX_COUNTERS;
  static int wanted_;
  std::string_view text_;
  unsigned long generation_ = 0;
  TextStream words_;

  // Lines beyond the processor lines at the top, split only when a meter
  // looks for a name that the top does not have, once per text.
  mutable std::vector<Line> rest_;
  mutable bool restSplit_ = false;
  mutable Line firstLine_;
  void splitRest() const;
};

#endif
