#include "linux/pagemeter.h"

#include "app/vorkell.h"
#include "source/kernelpaths.h"
#include "source/snapshot.h"
#include "util/die.h"
#include "util/keyread.h"
#include "util/textread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <iterator>
#include <string>
#include <strings.h>

// A word is kept up to this many characters; the rest of it is skipped.
static const size_t MAX_WORD = 4095;

// A word as readBoundedWord keeps it, compared as strcasecmp compares:
// cut at MAX_WORD characters, then at a nul.
static bool sameWord(std::string_view word, const char *name) {
  word = word.substr(0, MAX_WORD);
  size_t nul = word.find('\0');
  if (nul != std::string_view::npos)
    word = word.substr(0, nul);
  size_t length = std::strlen(name);
  return word.size() == length && strncasecmp(word.data(), name, length) == 0;
}

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {"pageInColor", "pageOutColor",
                                         "pageIdleColor"};

PageMeter::PageMeter(Vorkell *parent, float bandwidth)
    : FieldMeterGraph<float>(parent, 3, "PAGE", "IN/OUT/IDLE", 0, 0, 0),
      slot_(0), maxPages_(bandwidth) {
  for (auto &slot : pageCounts_)
    for (double &count : slot)
      count = 0;
}

PageMeter::~PageMeter() {}

void PageMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  setfieldcolors(COLOR_KEYS);
  checkCommonResources("page", ALLKEYS);
  // The bandwidth is per second at ten samples a second.
  maxPages_ = (float)priority_ / 10 * maxPages_;
}

void PageMeter::checkevent() {
  getpageinfo();
  drawfields(0);
}

void PageMeter::readVmstat(std::istream &in, double counts[2], bool found[2]) {
  // Kept from sample to sample, as every word is read into it.
  static std::string word;
  while (!(found[0] && found[1]) && readBoundedWord(in, word, MAX_WORD)) {
    if (!found[0] && sameWord(word, "pswpin"))
      readCounter(in, counts[0], found[0]);
    else if (!found[1] && sameWord(word, "pswpout"))
      readCounter(in, counts[1], found[1]);
  }
}


// The number after a word, when it is plain (see readPlainCount).
static bool plainNumber(std::string_view text, size_t &p, double &value) {
  size_t q = p;
  while (q < text.size() && isSpaceChar(text[q]))
    q++;
  unsigned long long v;
  if (!readPlainCount(text, q, v))
    return false;
  value = (double)v;
  p = q;
  return true;
}

// /proc/vmstat is read every few ticks and its swap counters stand some
// way down it: a stream's call per character was most of the meter's cost.
void PageMeter::readVmstat(std::string_view text, double counts[2],
                           bool found[2]) {
  size_t p = 0, n = text.size();
  while (!(found[0] && found[1])) {
    while (p < n && isSpaceChar(text[p]))
      p++;
    if (p == n)
      return;
    size_t start = p;
    while (p < n && !isSpaceChar(text[p]))
      p++;
    std::string_view word = text.substr(start, p - start);
    int k = !found[0] && sameWord(word, "pswpin")    ? 0
            : !found[1] && sameWord(word, "pswpout") ? 1
                                                     : -1;
    if (k < 0)
      continue;
    if (plainNumber(text, p, counts[k])) {
      found[k] = true;
      continue;
    }
    // Any other form reads as the stream reads it, from this word on.
    TextStream in(text.substr(start));
    readVmstat(in, counts, found);
    return;
  }
}

void PageMeter::readStatSwap(std::istream &in, double counts[2], bool found[2]) {
  std::string word;
  while (readBoundedWord(in, word, MAX_WORD)) {
    if (sameWord(word, "swap")) {
      readCounter(in, counts[0], found[0]);
      if (found[0])
        readCounter(in, counts[1], found[1]);
      return;
    }
  }
}

// /proc/stat is only read on kernels without /proc/vmstat.
void PageMeter::getpageinfo() {
  Snapshot &snapshot = Snapshot::shared();
  std::string_view vmstat;
  TextStream stat;
  if (snapshot.read(VMSTATFILE, vmstat))
    sampleFrom(&vmstat, nullptr);
  else
    sampleFrom(nullptr, snapshot.open(STATFILE, stat) ? &stat : nullptr);
}

void PageMeter::takeSample(std::istream *vmstat, std::istream *stat) {
  std::string text;
  if (vmstat)
    text.assign(std::istreambuf_iterator<char>(*vmstat),
                std::istreambuf_iterator<char>());
  std::string_view view(text);
  sampleFrom(vmstat ? &view : nullptr, stat);
}

void PageMeter::sampleFrom(const std::string_view *vmstat, std::istream *stat) {
  total_ = 0;
  double *counts = pageCounts_[slot_];
  const double *previous = pageCounts_[(slot_ + 1) % 2];
  bool found[2] = {false, false};
  if (vmstat) {
    readVmstat(*vmstat, counts, found);
  } else if (stat) {
    readStatSwap(*stat, counts, found);
  } else {
    die(1, "Cannot open file : %s\n", STATFILE);
  }
  // A counter missing from this reading counts as unchanged, so that it
  // neither shows a negative rate now nor a burst at the next reading.
  for (int i = 0; i < 2; i++)
    if (!found[i])
      counts[i] = previous[i];
  updateFields();
  slot_ = (slot_ + 1) % 2;
}

void PageMeter::updateFields() {
  double *counts = pageCounts_[slot_];
  double *previous = pageCounts_[(slot_ + 1) % 2];
  for (int i = 0; i < 2; i++) {
    // A zero previous reading is no reading at all.
    if (previous[i] == 0)
      previous[i] = counts[i];
    fields_[i] = (float)(counts[i] - previous[i]);
    total_ += fields_[i];
  }
  if (total_ > maxPages_) {
    fields_[2] = 0;
  } else {
    fields_[2] = maxPages_ - total_;
    total_ = maxPages_;
  }
  setUsed(total_ - fields_[2], maxPages_);
}
