#include "linux/cpumeter.h"

#include "app/vorkell.h"
#include "linux/kernelpaths.h"
#include "linux/processorlines.h"
#include "linux/snapshot.h"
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

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {"cpuUserColor", "cpuNiceColor",
                                         "cpuSystemColor", "cpuFreeColor"};

CPUMeter::CPUMeter(Vorkell *parent, const char *name)
    : FieldMeterGraph<float>(parent, 4, toUpper(name), "USR/NICE/SYS/FREE", 0,
                             0, 0) {
  statLine_ = findLine(name);
  startReadings();
}

CPUMeter::CPUMeter(Vorkell *parent, const char *name, std::istream &stat)
    : FieldMeterGraph<float>(parent, 4, toUpper(name), "USR/NICE/SYS/FREE", 0,
                             0, 0) {
  statLine_ = findLine(stat, name);
  startReadings();
}

CPUMeter::~CPUMeter() {}

void CPUMeter::startReadings() {
  for (auto &slot : cpuTimes_)
    for (double &t : slot)
      t = 0;
  slot_ = 0;
}

void CPUMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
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

int CPUMeter::countCPUs(std::istream &stat) {
  int count = 0;
  std::string line;
  while (readWholeLine(stat, line))
    if (line.size() >= 4 && line.compare(0, 3, "cpu") == 0 && line[3] != ' ')
      count++;
  return count;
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
  std::string name;
  return parseCounters(line, words, name, times);
}

bool CPUMeter::parseCounters(const std::string &line, TextStream &words,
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

// A line that cannot be read leaves everything as it was, so the bar keeps
// the last split and the next good reading is compared with the last one.
void CPUMeter::takeSample(const ProcessorLines &lines) {
  if (!lines.counters(statLine_, cpuTimes_[slot_]))
    return;
  int other = (slot_ + 1) % 2;
  total_ = 0;
  for (int i = 0; i < 4; i++) {
    double d = cpuTimes_[slot_][i] - cpuTimes_[other][i];
    fields_[i] = d >= 0 ? (float)d : 0;
    total_ += fields_[i];
  }
  if (total_ != 0) {
    setUsed(total_ - fields_[3], total_);
    slot_ = other;
  }
}
