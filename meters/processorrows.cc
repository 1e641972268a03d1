/*
 * Turns a format key's word into the rows a meter makes. processorRows reads the word through
 * formatOf, settles the fixed words at once and leaves "auto" to the ProcessorPlan in the
 * MakeContext. Until that plan is marked chosen, "auto" only adds its row counts there and returns
 * neither row; afterwards it returns the stored choice.
 */
#include "meters/processorrows.h"

#include "meters/descriptor.h"
#include "util/die.h"
#include "x11/xwin.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

bool readProcessorFormat(const char *value, ProcessorFormat &format) {
  static const struct {
    const char *word;
    ProcessorFormat format;
  } words[] = {{"single", ProcessorFormat::Single},
               {"all", ProcessorFormat::All},
               {"auto", ProcessorFormat::Auto},
               {"both", ProcessorFormat::Both}};
  const char *p = value ? value : "";
  p += strspn(p, " \t");
  // For "all ! remark" n is 3; the length test below keeps a prefix such as "al" from matching.
  size_t n = strcspn(p, " \t!");
  if (n == 0) { // nothing, or only a remark
    format = ProcessorFormat::Auto;
    return true;
  }
  for (const auto &w : words)
    if (n == strlen(w.word) && strncasecmp(p, w.word, n) == 0) {
      format = w.format;
      return true;
    }
  return false;
}

// The reference points into the vector, so a later call that appends a key can invalidate it.
ProcessorPlan::Key &ProcessorPlan::key(const char *name) {
  for (Key &k : keys)
    if (k.name == name)
      return k;
  keys.push_back({name});
  return keys.back();
}

bool ProcessorPlan::warnOnce(const char *name) {
  if (std::find(warned.begin(), warned.end(), name) != warned.end())
    return false;
  warned.push_back(name);
  return true;
}

static ProcessorFormat formatOf(const MakeContext &c, const char *formatKey) {
  const char *value = c.window->getResource(formatKey);
  ProcessorFormat format = ProcessorFormat::Auto;
  // A null value reads as "auto" and succeeds, so value is not null inside this branch.
  if (!readProcessorFormat(value, format) && (!c.plan || c.plan->warnOnce(formatKey))) {
    const char *p = value + strspn(value, " \t");
    std::string word(p, strcspn(p, " \t!\n"));
    warn("Warning:  unknown %s '%s', using auto.\n", formatKey, word.c_str());
  }
  return format;
}

ProcessorRows processorRows(const MakeContext &c, const char *formatKey, int processors,
                            int autoMost) {
  // Read before the count is tested, so an unknown word is reported even without processors.
  ProcessorFormat format = formatOf(c, formatKey);
  ProcessorRows rows;
  if (processors <= 0) {
    rows.summed = true;
    return rows;
  }
  switch (format) {
  case ProcessorFormat::Single:
    rows.summed = true;
    break;
  case ProcessorFormat::All:
    rows.each = true;
    break;
  case ProcessorFormat::Both:
    rows.summed = rows.each = true;
    break;
  case ProcessorFormat::Auto:
    // With autoMost 8, 8 processors go on to the plan and 9 are summed without being counted in
    // it.
    if (autoMost > 0 && processors > autoMost) {
      rows.summed = true;
    } else if (!c.plan) { // nothing to count the window's rows by
      rows.each = true;
    } else if (!c.plan->chosen) {
      // Two meters of 4 processors on one key add up to 2 summed rows against 8 processor rows.
      ProcessorPlan::Key &key = c.plan->key(formatKey);
      key.summedRows += 1;
      key.processorRows += processors;
      c.plan->waiting = true;
    } else {
      // A key first asked for only now is added with perProcessor false, which gives the summed
      // row.
      bool each = c.plan->key(formatKey).perProcessor;
      rows.each = each;
      rows.summed = !each;
    }
    break;
  }
  return rows;
}

std::string titleColumnCut(const std::string &name) { return name.substr(0, 5); }
