#include "linux/intmeter.h"

#include "app/vorkell.h"
#include "util/number.h"
#include "linux/cpumeter.h"
#include "util/textread.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

// A word of /proc/version is kept up to this many characters.
static const size_t MAX_VERSION_WORD = 127;

static bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

// Digits at the stream's position as a number, held at limit when they name
// a larger one.  False when no digit stands there.
static bool readDigits(std::istream &in, unsigned long long limit,
                       unsigned long long &value) {
  if (!std::isdigit(in.peek()))
    return false;
  value = 0;
  while (std::isdigit(in.peek())) {
    unsigned digit = (unsigned)(in.get() - '0');
    if (value > (limit - digit) / 10)
      value = limit;
    else
      value = value * 10 + digit;
  }
  return true;
}

enum IrqNumber { NO_NUMBER, TOO_LARGE, IRQ_NUMBER };

// The number that begins an IRQ line (blank lines before it are skipped).
static IrqNumber readIrqNumber(std::istream &in, int &irq) {
  in >> std::ws;
  unsigned long long value;
  if (!readDigits(in, (unsigned long long)IntMeter::MAX_IRQ + 1, value))
    return NO_NUMBER;
  if (value > (unsigned long long)IntMeter::MAX_IRQ)
    return TOO_LARGE;
  irq = (int)value;
  return IRQ_NUMBER;
}

// The column-th count after the ':' of the current line, staying on it.
static bool readColumn(std::istream &in, int column, unsigned long long &count) {
  for (int i = 0; i <= column; i++) {
    while (isBlank(in.peek()))
      in.get();
    if (!readDigits(in, std::numeric_limits<unsigned long long>::max(), count))
      return false;
  }
  return true;
}

IntMeter::IntMeter(Vorkell *parent, int cpu)
    : BitMeter(parent, "INTS", "", 1, 0, 0, 0), irqs_(nullptr),
      lastirqs_(nullptr), cpu_(cpu), oldFormat_(true), grown_(false) {
  setFormat(getLinuxVersion());
  initirqcount();
}

IntMeter::IntMeter(Vorkell *parent, int cpu, std::istream &version,
                   std::istream &interrupts)
    : BitMeter(parent, "INTS", "", 1, 0, 0, 0), irqs_(nullptr),
      lastirqs_(nullptr), cpu_(cpu), oldFormat_(true), grown_(false) {
  setFormat(readLinuxVersion(version));
  initirqcount(interrupts);
}

IntMeter::~IntMeter() {
  delete[] irqs_;
  delete[] lastirqs_;
}

void IntMeter::setFormat(float version) {
  // Kernels up to 2.0 print no processor header line.
  oldFormat_ = !(version > 2.0f);
}

void IntMeter::checkResources() {
  BitMeter::checkResources();
  onpixel_ = parent_->allocColor(parent_->getResource("intOnColor"));
  offpixel_ = parent_->allocColor(parent_->getResource("intOffColor"));
  priority_ = readInt(parent_->getResource("intPriority"));
}

int IntMeter::countCPUs() { return CPUMeter::countCPUs(); }

float IntMeter::readLinuxVersion(std::istream &in) {
  std::string word;
  for (int i = 0; i < 3; i++)
    readBoundedWord(in, word, MAX_VERSION_WORD);
  std::string::size_type dot = word.rfind('.');
  if (dot != std::string::npos)
    word.erase(dot);
  std::istringstream number(word);
  number.imbue(std::locale::classic());
  float version = 0;
  if (!(number >> version))
    version = 0;
  return version;
}

float IntMeter::getLinuxVersion() {
  std::ifstream version(VERSIONFILE);
  if (!version.is_open())
    exitCannotOpen(VERSIONFILE);
  return readLinuxVersion(version);
}

int IntMeter::readHighestIrq(std::istream &in, bool oldFormat) {
  if (!oldFormat)
    skipLine(in);
  int highest = -1;
  int irq;
  for (;;) {
    IrqNumber kind = readIrqNumber(in, irq);
    if (kind == NO_NUMBER)
      break;
    if (kind == IRQ_NUMBER && irq > highest)
      highest = irq;
    skipLine(in);
  }
  return highest;
}

std::vector<IntMeter::IrqCount>
IntMeter::readIrqCounts(std::istream &in, bool oldFormat, int cpu) {
  std::vector<IrqCount> lines;
  if (!oldFormat)
    skipLine(in);
  IrqCount line;
  for (;;) {
    IrqNumber kind = readIrqNumber(in, line.irq);
    if (kind == NO_NUMBER)
      break;
    if (kind == TOO_LARGE) {
      skipLine(in);
      continue;
    }
    in.get(); // the ':'
    line.counted = in.peek() != std::char_traits<char>::eof() &&
                   readColumn(in, cpu, line.count);
    lines.push_back(line);
    if (in.eof())
      break;
    skipLine(in);
  }
  return lines;
}

void IntMeter::initirqcount() {
  std::ifstream interrupts(INTFILE);
  if (!interrupts.is_open())
    exitCannotOpen(INTFILE);
  initirqcount(interrupts);
}

void IntMeter::initirqcount(std::istream &interrupts) {
  int highest = readHighestIrq(interrupts, oldFormat_);
  // A file without numbered lines still gets a row of one bit.
  updateirqcount(highest < 0 ? 0 : highest, true);
}

void IntMeter::updateirqcount(int highest, bool init) {
  int oldcount = irqs_ ? bitcount_ : 0;
  int n = highest + 1;
  setNumBits(n);
  legend(("INTs (0-" + std::to_string(highest) + ")").c_str());
  unsigned long long *irqs = new unsigned long long[n]();
  unsigned long long *lastirqs = new unsigned long long[n]();
  if (!init) {
    for (int i = 0; i < oldcount && i < n; i++) {
      irqs[i] = irqs_[i];
      lastirqs[i] = lastirqs_[i];
    }
  }
  delete[] irqs_;
  delete[] lastirqs_;
  irqs_ = irqs;
  lastirqs_ = lastirqs;
}

void IntMeter::getirqs() {
  std::ifstream interrupts(INTFILE);
  if (!interrupts.is_open())
    exitCannotOpen(INTFILE);
  getirqs(interrupts);
}

void IntMeter::getirqs(std::istream &interrupts) {
  for (const IrqCount &line : readIrqCounts(interrupts, oldFormat_, cpu_)) {
    if (line.irq >= bitcount_) {
      updateirqcount(line.irq, false);
      grown_ = true;
    }
    if (line.counted)
      irqs_[line.irq] = line.count;
  }
}

void IntMeter::updateBits() {
  for (int i = 0; i < bitcount_; i++) {
    bitvalues_[i] = irqs_[i] != lastirqs_[i];
    lastirqs_[i] = irqs_[i];
  }
}

void IntMeter::checkevent() {
  getirqs();
  showChanges();
}

void IntMeter::takeSample(std::istream &interrupts) {
  getirqs(interrupts);
  showChanges();
}

void IntMeter::showChanges() {
  updateBits();
  if (grown_) {
    grown_ = false;
    redrawAll();
  } else {
    BitMeter::checkevent();
  }
}

// A wider row moves every cell and lengthens the legend: the old picture
// would stay under the new one until the next exposure.
void IntMeter::redrawAll() {
  if (dolegends_ && docaptions_) {
    int top = y_ - 5 - parent_->textAscent();
    int right = parent_->winWidth();
    if (right > x_)
      parent_->clear(x_, top, right - x_, parent_->textHeight());
  }
  draw();
}
