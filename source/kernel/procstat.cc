#include "source/kernel/procstat.h"

#include "util/scan.h"

#include <algorithm>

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

// The start of the next line from p on (p itself included; p starts a
// line) that begins with "cpu", or the end of the text.  Newlines followed
// by a c are looked for 64 bytes at a time, a loop the compiler turns into
// vector compares: a file of millions of short lines then costs about what
// reading it did, not the handling of each line.
static size_t nextCpuLine(std::string_view text, size_t p) {
  const unsigned char *s = (const unsigned char *)text.data();
  const size_t n = text.size();
  if (p < n && beginsWithCpu(text.substr(p)))
    return p;
  size_t i = p;
  for (;;) {
    while (i + 65 <= n) {
      unsigned any = 0;
      for (size_t j = 0; j < 64; j++)
        any |= (unsigned)(s[i + j] == '\n') & (unsigned)(s[i + j + 1] == 'c');
      if (any)
        break;
      i += 64;
    }
    for (; i + 1 < n; i++)
      if (s[i] == '\n' && s[i + 1] == 'c')
        break;
    if (i + 1 >= n)
      return n;
    if (beginsWithCpu(text.substr(i + 1)))
      return i + 1;
    i++;
  }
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
