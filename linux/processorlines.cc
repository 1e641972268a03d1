#include "linux/processorlines.h"

#include "linux/cpumeter.h"
#include "linux/kernelpaths.h"
#include "util/textread.h"

#include <algorithm>

int ProcessorLines::wanted_ = 4;

void ProcessorLines::wantCounters(int counters) {
  if (counters > wanted_)
    wanted_ = counters < MAX_COUNTERS ? counters : MAX_COUNTERS;
}

const ProcessorLines *ProcessorLines::shared() {
  static ProcessorLines table;
  static bool opened = false;
  Snapshot &snapshot = Snapshot::shared();
  if (snapshot.inTick() && table.generation_ == snapshot.generation())
    return opened ? &table : nullptr;
  std::string_view text;
  opened = snapshot.read(STATFILE, text);
  table.parse(opened ? text : std::string_view(), wanted_);
  table.generation_ = snapshot.generation();
  return opened ? &table : nullptr;
}

void ProcessorLines::split(std::string_view text, TextStream &words,
                           int counters, Line &entry) {
  size_t blank = text.find(' ');
  std::string_view name = text.substr(0, blank == std::string_view::npos ? 0 : blank);
  // The entry mostly holds this line's name from the tick before.
  if (entry.name != name)
    entry.name.assign(name);
  entry.columns = CPUMeter::parseCounters(text, words, counters,
                                          entry.counters);
  for (int k = entry.columns; k < MAX_COUNTERS; k++)
    entry.counters[k] = 0;
}

// Only the processor lines at the top are split; the rest of the text waits
// until a meter looks for a line the top does not have.  The lines are cut
// from the text itself, as readBoundedLine would cut them, without a copy.
void ProcessorLines::parse(std::string_view text, int counters) {
  text_ = text;
  counters_ = counters;
  count_ = 0;
  rest_.clear();
  restSplit_ = false;
  firstLine_.columns = 0;
  const size_t maxLine = CPUMeter::MAX_LINE;
  bool any = false;
  size_t p = 0;
  while (p < text.size()) {
    size_t newline = text.find('\n', p);
    bool last = newline == std::string_view::npos;
    size_t end = last ? text.size() : newline;
    std::string_view line = text.substr(p, std::min(end - p, maxLine));
    if (line.compare(0, 3, "cpu") != 0) {
      if (!any)
        split(line, words_, counters_, firstLine_);
      break;
    }
    any = true;
    if ((size_t)count_ == lines_.size())
      lines_.emplace_back();
    split(line, words_, counters_, lines_[count_++]);
    // A line without its newline is the last one.
    if (last)
      break;
    p = newline + 1;
  }
}

// Every whole line after the processor lines at the top, as a meter whose
// line lies elsewhere has always read it.
void ProcessorLines::splitRest() const {
  restSplit_ = true;
  TextStream in(text_), words;
  std::string text;
  for (int i = 0; i < count_; i++)
    readBoundedLine(in, text, CPUMeter::MAX_LINE);
  while (readBoundedLine(in, text, CPUMeter::MAX_LINE) && !in.eof()) {
    rest_.emplace_back();
    split(text, words, counters_, rest_.back());
  }
}

const ProcessorLines::Line *ProcessorLines::find(const std::string &name,
                                                 int &hint) const {
  if (hint >= 0 && hint < count_ && lines_[hint].name == name)
    return &lines_[hint];
  for (int i = 0; i < count_; i++)
    if (lines_[i].name == name) {
      hint = i;
      return &lines_[i];
    }
  if (!restSplit_)
    splitRest();
  for (const Line &line : rest_)
    if (line.name == name)
      return &line;
  return nullptr;
}

const ProcessorLines::Line &ProcessorLines::first() const {
  return count_ > 0 ? lines_[0] : firstLine_;
}
