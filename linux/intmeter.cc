/*
 * Shows one processor's column of /proc/interrupts as a row of bits, lighting those IRQs whose
 * count moved since the previous sample. Construction settles the file format from the kernel
 * version, then sizes the row from the highest IRQ listed. A sample goes from an IrqTable through
 * takeCounts into irqs_, and updateBits compares that with lastirqs_ before anything is drawn. An
 * IRQ beyond the row enlarges both arrays and leads to a full redraw.
 */
#include "linux/intmeter.h"

#include "app/vorkell.h"
#include "linux/irqtable.h"
#include "source/snapshot.h"
#include "source/source.h"
#include "util/textread.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>

// A word of /proc/version is kept up to this many characters.
static const size_t MAX_VERSION_WORD = 127;

// The cell of a line that saw interrupts, and of one that saw none.
static const char *const COLOR_KEYS[] = {"intOnColor", "intOffColor"};

IntMeter::IntMeter(Vorkell *parent, int cpu)
    : BitMeter(parent, "INTS", "", 1, 0, 0, 0), irqs_(nullptr),
      lastirqs_(nullptr), cpu_(cpu), oldFormat_(true), grown_(false),
      takenSerial_(0), lit_(false) {
  IrqTable::needColumns(cpu_ + 1);
  // The format must be set before initirqcount, which scans the interrupts text according to
  // oldFormat_.
  setFormat(getLinuxVersion());
  initirqcount();
}

IntMeter::IntMeter(Vorkell *parent, int cpu, std::istream &version,
                   std::istream &interrupts)
    : BitMeter(parent, "INTS", "", 1, 0, 0, 0), irqs_(nullptr),
      lastirqs_(nullptr), cpu_(cpu), oldFormat_(true), grown_(false),
      takenSerial_(0), lit_(false) {
  IrqTable::needColumns(cpu_ + 1);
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
  setbitcolors(COLOR_KEYS);
  checkCommonResources("int", PRIORITY);
}

int IntMeter::countCPUs(Source &source) {
  const ProcessorReadings *lines = source.processors();
  if (!lines)
    exitCannotOpen(source.origin(Reading::Processors).c_str());
  return (int)lines->processorNames.size();
}

// Takes the third word and cuts it at its last dot, so "2.0.36" becomes "2.0" and gives 2.0, which
// setFormat treats as the old format. In "2.6.32-5.x" the cut leaves "2.6.32-5", and the number
// ends at the second dot, giving 2.6.
float IntMeter::readLinuxVersion(std::istream &in) {
  std::string word;
  for (int i = 0; i < 3; i++)
    readBoundedWord(in, word, MAX_VERSION_WORD);
  std::string::size_type dot = word.rfind('.');
  if (dot != std::string::npos)
    word.erase(dot);
  std::istringstream number(word);
  // The release uses a dot as its decimal point whatever the global locale is.
  number.imbue(std::locale::classic());
  float version = 0;
  if (!(number >> version))
    version = 0;
  return version;
}

float IntMeter::getLinuxVersion() {
  TextStream version;
  if (!Snapshot::shared().open(VERSIONFILE, version))
    exitCannotOpen(VERSIONFILE);
  return readLinuxVersion(version);
}

int IntMeter::readHighestIrq(std::istream &in, bool oldFormat) {
  std::string text{std::istreambuf_iterator<char>(in),
                   std::istreambuf_iterator<char>()};
  return IrqTable::highestIrq(text, oldFormat);
}

std::vector<IntMeter::IrqCount>
IntMeter::readIrqCounts(std::istream &in, bool oldFormat, int cpu) {
  IrqTable table;
  table.parse(in, oldFormat, cpu + 1);
  std::vector<IrqCount> lines;
  for (const IrqTable::Row &row : table.rows()) {
    IrqCount line{row.irq, false, 0};
    line.counted = table.count(row, cpu, line.count);
    lines.push_back(line);
  }
  return lines;
}

// Every interrupt meter built in one tick finds the same highest IRQ in the
// same text: one scan of it serves them all.
void IntMeter::initirqcount() {
  static unsigned long scannedAt = 0;
  static bool scannedOldFormat = false;
  static int highest = -1;
  Snapshot &snapshot = Snapshot::shared();
  // The kept result serves only within the same tick, snapshot generation and format; outside a
  // tick the text is scanned again.
  if (!snapshot.inTick() || scannedAt != snapshot.generation() ||
      scannedOldFormat != oldFormat_) {
    std::string_view text;
    if (!snapshot.read(INTFILE, text))
      exitCannotOpen(INTFILE);
    highest = IrqTable::highestIrq(text, oldFormat_);
    scannedAt = snapshot.generation();
    scannedOldFormat = oldFormat_;
  }
  initirqcount(highest);
}

void IntMeter::initirqcount(std::istream &interrupts) {
  initirqcount(readHighestIrq(interrupts, oldFormat_));
}

void IntMeter::initirqcount(int highest) {
  // A file without numbered lines still gets a row of one bit.
  updateirqcount(highest < 0 ? 0 : highest, true);
}

// Growing from highest 15 to 19 copies the 16 old pairs of counts and leaves entries 16 to 19 at
// zero. With init the old counts are dropped and all start at zero.
void IntMeter::updateirqcount(int highest, bool init) {
  // Taken before setNumBits because it is the length of the arrays still held.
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
  const IrqTable *table = IrqTable::shared(oldFormat_);
  if (!table)
    exitCannotOpen(INTFILE);
  takeCounts(*table);
}

void IntMeter::getirqs(std::istream &interrupts) {
  IrqTable table;
  table.parse(interrupts, oldFormat_, cpu_ + 1);
  takeCounts(table);
}

// A row without a number in this column leaves the stored count alone, so its bit does not light.
// Growth may replace irqs_ in mid-loop, so no pointer into it may be kept across rows.
void IntMeter::takeCounts(const IrqTable &table) {
  takenSerial_ = table.columnSerial(cpu_);
  for (const IrqTable::Row &row : table.rows()) {
    if (row.irq >= bitcount_) {
      updateirqcount(row.irq, false);
      grown_ = true;
    }
    unsigned long long count;
    if (table.count(row, cpu_, count))
      irqs_[row.irq] = count;
  }
}

// Copying each count into lastirqs_ means a second call without new counts turns every bit off.
void IntMeter::updateBits() {
  lit_ = false;
  for (int i = 0; i < bitcount_; i++) {
    bitvalues_[i] = irqs_[i] != lastirqs_[i];
    lit_ = lit_ || bitvalues_[i];
    lastirqs_[i] = irqs_[i];
  }
}

void IntMeter::checkevent() {
  const IrqTable *table = IrqTable::shared(oldFormat_);
  if (!table)
    exitCannotOpen(INTFILE);
  // Most columns of a large machine's file stand still from tick to tick.
  if (table->columnSerial(cpu_) == takenSerial_ && !lit_)
    return;
  takeCounts(*table);
  showChanges();
}

void IntMeter::takeSample(std::istream &interrupts) {
  getirqs(interrupts);
  showChanges();
}

void IntMeter::showChanges() {
  // The bits are settled first, as both ways of drawing below show them.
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
