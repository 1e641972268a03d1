#include "source/procstat.h"

#include "util/scan.h"

#include <algorithm>
#include <cstring>

// The name is the text before the first blank, "" without one; the
// counters follow the first word.
static void splitLine(std::string_view line, ProcessorTimes &entry) {
  size_t blank = line.find(' ');
  std::string_view name = line.substr(0, blank == std::string_view::npos ? 0 : blank);
  // The entry mostly holds this line's name from the tick before.
  if (entry.name != name)
    entry.name.assign(name);
  size_t p = 0;
  scanWord(line, p);
  int count = 0;
  uint64_t value;
  while (count < ProcessorTimes::MAX_COUNTERS && scanCountAfterSpace(line, p, value))
    entry.counters[count++] = (double)value;
  entry.columns = count >= 4 ? count : 0;
  for (int k = entry.columns; k < ProcessorTimes::MAX_COUNTERS; k++)
    entry.counters[k] = 0;
}

static bool beginsWithCpu(std::string_view line) {
  return line.compare(0, 3, "cpu") == 0;
}

// A line of one processor: "cpu" and not the blank of the summed line.
static bool isProcessorLine(std::string_view line) {
  return line.size() >= 4 && beginsWithCpu(line) && line[3] != ' ';
}

static ProcessorTimes &nextEntry(std::vector<ProcessorTimes> &entries, size_t &used) {
  if (used == entries.size())
    entries.emplace_back();
  return entries[used++];
}

static void setName(std::vector<std::string> &names, size_t &used, std::string_view line) {
  std::string_view name = line.substr(0, line.find(' '));
  if (used == names.size())
    names.emplace_back(name);
  else if (names[used] != name)
    names[used].assign(name);
  used++;
}

// The start of the next line from p on (p itself included, when it starts
// one) that begins with "cpu", or the end of the text.  Searching for the
// letter instead of splitting every line keeps a file of millions of short
// lines near the cost of reading it.
static size_t nextCpuLine(std::string_view text, size_t p) {
  while (p < text.size()) {
    const void *hit = memchr(text.data() + p, 'c', text.size() - p);
    if (!hit)
      return text.size();
    size_t at = (size_t)((const char *)hit - text.data());
    if (at == p || text[at - 1] == '\n') {
      if (beginsWithCpu(text.substr(at)))
        return at;
      p = at + 1;
      continue;
    }
    size_t newline = text.find('\n', at);
    if (newline == std::string_view::npos)
      return text.size();
    p = newline + 1;
  }
  return text.size();
}

// Below the top only lines that begin with "cpu" matter: p moves to the
// next, index counting the lines passed over.
static void skipToCpuLine(std::string_view text, size_t &p, int &index) {
  size_t next = nextCpuLine(text, p);
  index += (int)std::count(text.begin() + p, text.begin() + next, '\n');
  p = next;
}

void parseProcessorLines(std::string_view text, ProcessorReadings &out) {
  size_t top = 0, elsewhere = 0, names = 0, p = 0;
  out.first.columns = 0;
  out.first.name.clear();
  bool atTop = true;
  for (int index = 0; p < text.size(); index++) {
    bool whole;
    std::string_view line = scanLine(text, p, MAX_STAT_LINE, whole);
    if (whole && isProcessorLine(line))
      setName(out.processorNames, names, line);
    if (atTop && !beginsWithCpu(line)) {
      atTop = false;
      if (index == 0) {
        splitLine(line, out.first);
        out.first.index = 0;
        out.first.whole = whole;
      }
    }
    // Only processor lines further down are split: the long lines of
    // interrupt counts are passed over.
    if (!atTop && !(whole && beginsWithCpu(line))) {
      skipToCpuLine(text, p, index);
      continue;
    }
    ProcessorTimes &entry = atTop ? nextEntry(out.lines, top) : nextEntry(out.elsewhere, elsewhere);
    splitLine(line, entry);
    entry.index = index;
    entry.whole = whole;
    if (!atTop)
      skipToCpuLine(text, p, index);
  }
  out.lines.resize(top);
  if (top > 0)
    out.first = out.lines[0];
  out.elsewhere.resize(elsewhere);
  out.processorNames.resize(names);
}

ProcessorReadings parseProcessorLines(std::string_view text) {
  ProcessorReadings out;
  parseProcessorLines(text, out);
  return out;
}
