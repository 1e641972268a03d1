#include "linux/cpumeter.h"

#include "app/vorkell.h"
#include "linux/kernelpaths.h"
#include "linux/processorlines.h"
#include "source/snapshot.h"
#include "util/keyread.h"
#include "util/number.h"
#include "util/textread.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

// Reads one line, keeping at most MAX_LINE characters of it.  True only when
// the line was read whole, that is up to its newline.
static bool readWholeLine(std::istream &in, std::string &line) {
  return readBoundedLine(in, line, CPUMeter::MAX_LINE) && !in.eof();
}

static bool beginsWithName(const std::string &line, const char *name) {
  size_t len = std::strlen(name);
  return line.size() > len && line.compare(0, len, name) == 0 &&
         line[len] == ' ';
}

static const char *const LEGEND = "USR/NICE/SYS/FREE";
static const char *const ALL_TIMES_LEGEND = "USR/NICE/SYS/INT/WAIT/STEAL/FREE";

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {"cpuUserColor", "cpuNiceColor",
                                         "cpuSystemColor", "cpuFreeColor"};
static const char *const ALL_TIMES_COLOR_KEYS[] = {
    "cpuUserColor", "cpuNiceColor",  "cpuSystemColor", "cpuInterruptColor",
    "cpuWaitColor", "cpuStealColor", "cpuFreeColor"};

CPUMeter::CPUMeter(Vorkell *parent, const char *name, bool allTimes)
    : FieldMeterGraph<float>(parent, allTimes ? ALL_TIMES_FIELDS : 4,
                             toUpper(name),
                             allTimes ? ALL_TIMES_LEGEND : LEGEND, 0, 0, 0),
      line_(name), allTimes_(allTimes) {
  statLine_ = findLine(name);
  startReadings();
}

CPUMeter::CPUMeter(Vorkell *parent, const char *name, std::istream &stat,
                   bool allTimes)
    : FieldMeterGraph<float>(parent, allTimes ? ALL_TIMES_FIELDS : 4,
                             toUpper(name),
                             allTimes ? ALL_TIMES_LEGEND : LEGEND, 0, 0, 0),
      line_(name), allTimes_(allTimes) {
  statLine_ = findLine(stat, name);
  startReadings();
}

CPUMeter::~CPUMeter() {}

void CPUMeter::startReadings() {
  hint_ = statLine_;
  // irq, softirq and steal lie in the fifth to eighth columns.
  if (allTimes_)
    ProcessorLines::wantCounters(8);
  for (auto &slot : cpuTimes_)
    for (double &t : slot)
      t = 0;
  slot_ = 0;
}

void CPUMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  if (allTimes_)
    setfieldcolors(ALL_TIMES_COLOR_KEYS);
  else
    setfieldcolors(COLOR_KEYS);
  checkCommonResources("cpu", ALLKEYS);
}

void CPUMeter::checkevent() {
  getcputime();
  drawfields(0);
}

int CPUMeter::countCPUs() {
  TextStream stat;
  if (!Snapshot::shared().open(STATFILE, stat))
    exitCannotOpen(STATFILE);
  return countCPUs(stat);
}

// A line of one processor: "cpu" and not the blank of the summed line.
static bool isProcessorLine(const std::string &line) {
  return line.size() >= 4 && line.compare(0, 3, "cpu") == 0 && line[3] != ' ';
}

int CPUMeter::countCPUs(std::istream &stat) {
  return (int)processorNames(stat).size();
}

std::vector<std::string> CPUMeter::processorNames() {
  TextStream stat;
  if (!Snapshot::shared().open(STATFILE, stat))
    exitCannotOpen(STATFILE);
  return processorNames(stat);
}

// A processor that is offline has no line, so the names may skip numbers
// (cpu0, cpu2, ...); each is the text before the first blank, as findLine
// matches it.
std::vector<std::string> CPUMeter::processorNames(std::istream &stat) {
  std::vector<std::string> names;
  std::string line;
  while (readWholeLine(stat, line))
    if (isProcessorLine(line))
      names.push_back(line.substr(0, line.find(' ')));
  return names;
}

const char *CPUMeter::cpuStr(int num) {
  static char buffer[32];
  if (num == 0)
    std::snprintf(buffer, sizeof buffer, "cpu");
  else
    std::snprintf(buffer, sizeof buffer, "cpu%d", num - 1);
  return buffer;
}

const char *CPUMeter::toUpper(const char *text) {
  static char buffer[4096];
  size_t i = 0;
  for (; text[i] != '\0' && i < sizeof buffer - 1; i++)
    buffer[i] = (char)std::toupper((unsigned char)text[i]);
  buffer[i] = '\0';
  return buffer;
}

int CPUMeter::findLine(const char *name) {
  TextStream stat;
  if (!Snapshot::shared().open(STATFILE, stat))
    exitCannotOpen(STATFILE);
  return findLine(stat, name);
}

int CPUMeter::findLine(std::istream &stat, const char *name) {
  int index = -1;
  std::string line;
  while (readWholeLine(stat, line)) {
    index++;
    if (beginsWithName(line, name))
      return index;
  }
  return -1;
}

bool CPUMeter::readCounters(std::istream &stat, int statLine,
                            double times[4]) {
  std::string line;
  for (int i = 0; i < statLine; i++)
    if (!readWholeLine(stat, line))
      return false;
  readWholeLine(stat, line);
  TextStream words;
  return parseCounters(line, words, 4, times) == 4;
}

// The usual line, read as the stream reads it without the stream: a name,
// then counts of at most 19 digits (below any limit) each ended by a blank
// or the line's end.  How many counts up to most were read before the line
// ended, at least 4; -1 for anything else, which the stream then reads.
static const int MOST_PLAIN = 16;
static int plainCounters(std::string_view line, int most,
                         std::string_view &name, double times[]) {
  size_t p = 0, n = line.size();
  while (p < n && isSpaceChar(line[p]))
    p++;
  size_t start = p;
  while (p < n && !isSpaceChar(line[p]))
    p++;
  if (p == start || most > MOST_PLAIN)
    return -1;
  name = line.substr(start, p - start);
  int count = 0;
  while (count < most) {
    while (p < n && isSpaceChar(line[p]))
      p++;
    if (p == n)
      break;
    unsigned long long value;
    if (!readPlainCount(line, p, value))
      return -1;
    times[count++] = (double)value;
  }
  return count >= 4 ? count : -1;
}

// The name and first four counters through the stream, which it leaves
// after them.
static bool streamCounters(std::string_view line, TextStream &words,
                           std::string &name, double times[4]) {
  words.reset(line);
  double read[4];
  if (!(words >> name))
    return false;
  for (double &t : read)
    if (!(words >> t) || !(t >= 0 && t <= MAX_COUNTER))
      return false;
  for (int i = 0; i < 4; i++)
    times[i] = read[i];
  return true;
}

// Older kernels print fewer columns, and a column that is no counter ends
// the line's reading as its end would.
int CPUMeter::parseCounters(std::string_view line, TextStream &words,
                            int most, double times[]) {
  double plain[MOST_PLAIN];
  std::string_view plainName;
  int plainCount = plainCounters(line, most, plainName, plain);
  if (plainCount >= 4) {
    for (int i = 0; i < plainCount; i++)
      times[i] = plain[i];
    return plainCount;
  }
  std::string name;
  double first[4];
  if (!streamCounters(line, words, name, first))
    return 0;
  for (int i = 0; i < 4; i++)
    times[i] = first[i];
  int count = 4;
  double t;
  while (count < most && words >> t && t >= 0 && t <= MAX_COUNTER)
    times[count++] = t;
  return count;
}

void CPUMeter::getcputime() {
  const ProcessorLines *lines = ProcessorLines::shared();
  if (!lines)
    exitCannotOpen(STATFILE);
  takeSample(*lines);
}

void CPUMeter::getcputime(std::istream &stat) {
  std::string text{std::istreambuf_iterator<char>(stat),
                   std::istreambuf_iterator<char>()};
  ProcessorLines lines;
  lines.parse(text);
  takeSample(lines);
}

// The meter's counters in field order, from its line of the table.
static void countersOf(const ProcessorLines::Line &line, bool allTimes,
                       double times[]) {
  const double *c = line.counters;
  if (!allTimes) {
    for (int i = 0; i < 4; i++)
      times[i] = c[i];
    return;
  }
  // Guest time is already counted in user and nice: it takes no field.
  const double all[CPUMeter::ALL_TIMES_FIELDS] = {c[0], c[1], c[2], c[5] + c[6],
                                                  c[4], c[7], c[3]};
  for (int i = 0; i < CPUMeter::ALL_TIMES_FIELDS; i++)
    times[i] = all[i];
}

// The meter looks for its line by name at every sample: a processor going
// offline takes its line away and shifts the lines after it.  A missing or
// unreadable line leaves everything as it was, so the bar keeps the last
// split and the next good reading is compared with the last one.  A meter
// whose line was absent from the start reads the first line.
void CPUMeter::takeSample(const ProcessorLines &lines) {
  const ProcessorLines::Line *line =
      statLine_ < 0 ? &lines.first() : lines.find(line_, hint_);
  if (!line || !line->readable())
    return;
  countersOf(*line, allTimes_, cpuTimes_[slot_]);
  int other = (slot_ + 1) % 2;
  total_ = 0;
  for (int i = 0; i < numfields_; i++) {
    double d = cpuTimes_[slot_][i] - cpuTimes_[other][i];
    fields_[i] = d >= 0 ? (float)d : 0;
    total_ += fields_[i];
  }
  if (total_ != 0) {
    // Idle and, with all times, I/O wait are the time not busy.
    float idle = fields_[numfields_ - 1] + (allTimes_ ? fields_[4] : 0);
    setUsed(total_ - idle, total_);
    slot_ = other;
  }
}
