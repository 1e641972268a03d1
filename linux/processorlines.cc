#include "linux/processorlines.h"

#include "linux/cpumeter.h"
#include "linux/kernelpaths.h"
#include "util/textread.h"

#include <algorithm>

const ProcessorLines *ProcessorLines::shared() {
  static ProcessorLines table;
  static bool opened = false;
  Snapshot &snapshot = Snapshot::shared();
  if (snapshot.inTick() && table.generation_ == snapshot.generation())
    return opened ? &table : nullptr;
  std::string_view text;
  opened = snapshot.read(STATFILE, text);
  table.parse(opened ? text : std::string_view());
  table.generation_ = snapshot.generation();
  return opened ? &table : nullptr;
}

// Only the processor lines at the top are split; a meter whose line lies
// elsewhere reads it from the text, as it always did.  The lines are cut
// from the text itself, as readBoundedLine would cut them, without a copy.
void ProcessorLines::parse(std::string_view text) {
  text_ = text;
  count_ = 0;
  const size_t maxLine = CPUMeter::MAX_LINE;
  size_t p = 0;
  while (p < text.size()) {
    size_t newline = text.find('\n', p);
    bool last = newline == std::string_view::npos;
    size_t end = last ? text.size() : newline;
    std::string_view line =
        text.substr(p, std::min(end - p, maxLine));
    if (line.compare(0, 3, "cpu") != 0)
      break;
    if ((size_t)count_ == lines_.size())
      lines_.emplace_back();
    Line &entry = lines_[count_++];
    entry.readable = CPUMeter::parseCounters(line, words_, entry.name,
                                             entry.counters);
    // A line without its newline is the last one.
    if (last)
      break;
    p = newline + 1;
  }
}

bool ProcessorLines::counters(int statLine, double times[4]) const {
  int i = statLine < 0 ? 0 : statLine;
  if (i >= count_) {
    TextStream in(text_);
    return CPUMeter::readCounters(in, statLine, times);
  }
  const Line &line = lines_[i];
  if (!line.readable)
    return false;
  for (int k = 0; k < 4; k++)
    times[k] = line.counters[k];
  return true;
}
