/*
 * Splits physical memory into the fields of a bar in two phases. At construction the kernel files
 * are searched once for the wanted keys, and the line number of each is remembered. Each later
 * sample reads just as far as those lines, stores their values in values_ through the pointer kept
 * in each record, and works the fields out from there. The number of fields depends on whether the
 * memstat file could be read, and sharedShift_ carries that choice through the reading, the
 * colours and the arithmetic.
 */
#include "linux/memmeter.h"

#include "app/vorkell.h"
#include "source/kernelpaths.h"
#include "source/snapshot.h"
#include "util/keyread.h"
#include "util/textread.h"

#include <cstring>
#include <string>

// Lines are read up to 255 characters; the rest of a longer line is skipped
// and the line still counts as one.
static const size_t MAX_LINE = 255;

static bool fileOpens(const char *path) {
  std::string_view text;
  return Snapshot::shared().read(path, text);
}

// The colour of each field of the two legends, in their order.
static const char *const SHARED_COLOR_KEYS[] = {
    "memUsedColor", "memSharedColor", "memBufferColor", "memCacheColor",
    "memFreeColor"};
static const char *const COLOR_KEYS[] = {"memUsedColor", "memBufferColor",
                                         "memCacheColor", "memFreeColor"};

// sharedShift_ is added to the field indexes from buffers onwards: 0 keeps the five-field
// positions, and -1 moves them down by one to close the gap where shared memory would stand.
MemMeter::MemMeter(Vorkell *parent, bool shared)
    : FieldMeterGraph<double>(parent, shared ? 5 : 4, "MEM",
                              shared ? "USED/SHAR/BUFF/CACHE/FREE"
                                     : "USED+SHAR/BUFF/CACHE/FREE",
                              0, 0, 0),
      values_(), sharedShift_(shared ? 0 : -1), infos_(), msinfos_(),
      meminfoLineCount_(4), memstatLineCount_(1) {}

MemMeter::MemMeter(Vorkell *parent) : MemMeter(parent, fileOpens(MEMSTATFILE)) {
  initLineInfo();
}

MemMeter::MemMeter(Vorkell *parent, std::istream &meminfo,
                   std::istream *memstat)
    : MemMeter(parent, memstat != nullptr) {
  initLineInfo(meminfo, memstat);
}

MemMeter::~MemMeter() {}

// The records point into this object's own values_, so they hold good only while the object stays
// at its address.
void MemMeter::fillKeyTables() {
  static const char *const keys[] = {"MemTotal", "MemFree", "Buffers",
                                     "Cached"};
  static const int targets[] = {MEMTOTAL, MEMFREE, BUFFERS, CACHED};
  for (int i = 0; i < 4; i++)
    infos_[i] = {-1, keys[i], (int)std::strlen(keys[i]),
                 &values_[targets[i]]};
  msinfos_[0] = {-1, "Shared", 6, &values_[SHARED]};
}

void MemMeter::initLineInfo() {
  fillKeyTables();
  meminfoLines_ = findLines(infos_, meminfoLineCount_, MEMINFOFILE);
  if (sharedShift_ == 0)
    memstatLines_ = findLines(msinfos_, memstatLineCount_, MEMSTATFILE);
}

void MemMeter::initLineInfo(std::istream &meminfo, std::istream *memstat) {
  fillKeyTables();
  meminfoLines_ = findLines(infos_, meminfoLineCount_, meminfo);
  if (sharedShift_ == 0 && memstat)
    memstatLines_ = findLines(msinfos_, memstatLineCount_, *memstat);
}

void MemMeter::checkResources() {
  FieldMeterGraph<double>::checkResources();
  if (sharedShift_ == 0)
    setfieldcolors(SHARED_COLOR_KEYS);
  else
    setfieldcolors(COLOR_KEYS);
  checkCommonResources("mem", ALLKEYS);
}

void MemMeter::checkevent() {
  getmeminfo();
  drawfields(0);
}

std::vector<MemMeter::LineInfo> MemMeter::findLines(const LineInfo *wanted,
                                                    int count,
                                                    const char *file) {
  TextStream in;
  if (!Snapshot::shared().open(file, in))
    exitCannotOpen(file);
  return findLines(wanted, count, in);
}

// Each wanted key is taken at its first line only, so a repeated line cannot
// crowd the other keys out.
std::vector<MemMeter::LineInfo> MemMeter::findLines(const LineInfo *wanted,
                                                    int count,
                                                    std::istream &in) {
  // The result has count entries even when keys are missing. The unfilled ones at the end keep
  // line number -1, which getmemstat takes as its stop mark.
  std::vector<LineInfo> found(count, LineInfo{-1, "", 0, nullptr});
  std::vector<bool> taken(count, false);
  int filled = 0;
  std::string line;
  for (int number = 1; filled < count && readBoundedLine(in, line, MAX_LINE);
       number++)
    for (int k = 0; k < count && filled < count; k++)
      if (!taken[k] &&
          line.compare(0, wanted[k].keyLength_, wanted[k].key_) == 0) {
        taken[k] = true;
        found[filled] = wanted[k];
        found[filled].lineNumber_ = number;
        filled++;
      }
  return found;
}

void MemMeter::getmemstat(const char *file, LineInfo *lines, int count) {
  TextStream in;
  if (!Snapshot::shared().open(file, in))
    exitCannotOpen(file);
  getmemstat(in, lines, count);
}

void MemMeter::getmemstat(std::istream &in, LineInfo *lines, int count) {
  int cursor = 0;
  // Kept from sample to sample: the lines are longer than a short string.
  static std::string line;
  for (int number = 1; cursor < count && lines[cursor].lineNumber_ > 0 &&
                       readBoundedLine(in, line, MAX_LINE);
       number++)
    while (cursor < count && lines[cursor].lineNumber_ == number) {
      readKilobytes(line, lines[cursor].target_);
      cursor++;
    }
}

void MemMeter::getmeminfo() {
  getmemstat(MEMINFOFILE, meminfoLines_.data(), meminfoLineCount_);
  if (sharedShift_ == 0)
    getmemstat(MEMSTATFILE, memstatLines_.data(), memstatLineCount_);
  computeFields();
}

void MemMeter::getmeminfo(std::istream &meminfo, std::istream *memstat) {
  getmemstat(meminfo, meminfoLines_.data(), meminfoLineCount_);
  if (sharedShift_ == 0 && memstat)
    getmemstat(*memstat, memstatLines_.data(), memstatLineCount_);
  computeFields();
}

void MemMeter::computeFields() {
  total_ = values_[MEMTOTAL];
  int s = sharedShift_;
  if (s == 0)
    fields_[1] = values_[SHARED];
  fields_[s + 2] = values_[BUFFERS];
  // With a field of its own, shared memory has to leave the cache field, or it would be taken from
  // the used field twice below.
  fields_[s + 3] = values_[CACHED] - (s == 0 ? values_[SHARED] : 0);
  fields_[s + 4] = values_[MEMFREE];
  // Used is what the other fields leave over: a total of 1000 with 100 buffers, 300 cached and 200
  // free gives 400. Both layouts agree, since shared memory only moves out of the cache field.
  fields_[0] = total_;
  for (int i = 1; i < numfields_; i++)
    fields_[0] -= fields_[i];
  // Buffers and cache count as used here, so the same numbers report 800 of 1000. A total of zero
  // reports nothing.
  if (total_ != 0)
    setUsed(total_ - fields_[s + 4], total_);
}
