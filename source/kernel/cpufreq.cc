/*
 * Turns the kernel's list of processors into numbers and reads the current and highest clock of
 * each. listProcessors settles which processors there are, in the form readFrequencies takes, and
 * that makes one readFrequency call per number. Nothing is kept between calls, so each reading
 * goes to the SysfsTree again.
 */
#include "source/kernel/cpufreq.h"

#include "source/kernel/sysfstree.h"

#include <algorithm>

bool FrequencyReadings::any() const {
  return std::any_of(processors.begin(), processors.end(),
                     [](const ProcessorFrequency &p) { return p.haveFrequency; });
}

// The size check comes before the multiplication, so v never passes 81929 and cannot overflow.
// 9999 is still returned, for the caller to refuse or cut, but one more digit after it fails the
// scan.
static bool scanDecimal(std::string_view s, size_t &p, unsigned long &v) {
  size_t start = p;
  v = 0;
  while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
    if (v > MAX_PROCESSORS)
      return false;
    v = v * 10 + (unsigned)(s[p++] - '0');
  }
  return p > start;
}

bool parseProcessorList(std::string_view text, std::vector<unsigned> &out) {
  std::string_view list = sysfsWord(text);
  std::vector<unsigned> numbers;
  size_t p = 0;
  while (p < list.size()) {
    unsigned long first, last;
    if (!scanDecimal(list, p, first))
      return false;
    last = first;
    if (p < list.size() && list[p] == '-') {
      p++;
      if (!scanDecimal(list, p, last) || last < first)
        return false;
    }
    if (first >= MAX_PROCESSORS)
      return false;
    // A range may run past the limit but not start beyond it: 8190-9000 gives 8190 and 8191.
    last = std::min<unsigned long>(last, MAX_PROCESSORS - 1);
    for (unsigned long n = first; n <= last && numbers.size() < MAX_PROCESSORS; n++)
      numbers.push_back((unsigned)n);
    if (p < list.size() && list[p] != ',')
      return false;
    if (p < list.size())
      p++;
  }
  // Entries may overlap or stand in any order: "3-5,4,0" ends as 0, 3, 4, 5. out is written only
  // after the last check has passed.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  out = numbers;
  return true;
}

std::vector<unsigned> listProcessors(SysfsTree &tree) {
  std::vector<unsigned> processors;
  std::string_view text;
  if (tree.read("/devices/system/cpu/present", text) && parseProcessorList(text, processors))
    return processors;
  processors.clear();
  for (const std::string &entry : tree.list("/devices/system/cpu")) {
    unsigned n;
    if (isNumbered(entry, "cpu", n))
      processors.push_back(n);
  }
  std::sort(processors.begin(), processors.end());
  return processors;
}

std::string frequencyPath(unsigned n) {
  return "/devices/system/cpu/cpu" + std::to_string(n) + "/cpufreq/scaling_cur_freq";
}

ProcessorFrequency readFrequency(SysfsTree &tree, unsigned n) {
  ProcessorFrequency f;
  f.processor = n;
  std::string dir = "/devices/system/cpu/cpu" + std::to_string(n) + "/cpufreq/";
  uint64_t current, max;
  // One file without the other gives no frequency, and neither does a maximum of zero, which could
  // not serve as a scale.
  if (tree.readCount(dir + "scaling_cur_freq", current) &&
      tree.readCount(dir + "cpuinfo_max_freq", max) && max > 0) {
    f.haveFrequency = true;
    f.currentKHz = (double)current;
    f.maxKHz = (double)max;
  }
  return f;
}

FrequencyReadings readFrequencies(SysfsTree &tree, const std::vector<unsigned> &processors) {
  FrequencyReadings r;
  for (unsigned n : processors)
    r.processors.push_back(readFrequency(tree, n));
  return r;
}
