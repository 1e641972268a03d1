#include "linux/processorlines.h"

#include "linux/cpumeter.h"
#include "linux/kernelpaths.h"
#include "util/textread.h"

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
// elsewhere reads it from the text, as it always did.
void ProcessorLines::parse(std::string_view text) {
  text_ = text;
  count_ = 0;
  TextStream in(text);
  while (readBoundedLine(in, scratch_, CPUMeter::MAX_LINE) &&
         scratch_.compare(0, 3, "cpu") == 0) {
    if ((size_t)count_ == lines_.size())
      lines_.emplace_back();
    Line &line = lines_[count_++];
    line.readable = CPUMeter::parseCounters(scratch_, words_, line.name,
                                            line.counters);
    // A line without its newline is the last one.
    if (in.eof())
      break;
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
