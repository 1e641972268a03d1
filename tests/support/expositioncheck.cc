#include "support/expositioncheck.h"

#include "source/exposition.h"

#include <cctype>

namespace vk {
namespace {

bool wellFormedName(const std::string &name, bool colons) {
  if (name.empty() || name.size() > Exposition::MAX_NAME || std::isdigit((unsigned char)name[0]))
    return false;
  for (char c : name)
    if (!(std::isalnum((unsigned char)c) || c == '_' || (colons && c == ':')))
      return false;
  return true;
}

} // namespace

void checkExposition(const std::string &text, Verdict &v) {
  Exposition e = parseExposition(text);
  const auto &samples = e.samples();
  v.holds(samples.size() <= Exposition::MAX_SAMPLES, "more samples than the limit");
  for (size_t i = 0; i < samples.size(); i++) {
    const ExpositionSample &s = samples[i];
    v.holds(wellFormedName(s.name, true), "sample name '" + s.name.substr(0, 80) + "'");
    v.holds(i == 0 || samples[i - 1].name <= s.name, "samples out of order");
    v.holds(s.labels.size() <= Exposition::MAX_LABELS, "more labels than the limit");
    for (const ExpositionLabel &l : s.labels) {
      v.holds(wellFormedName(l.name, false), "label name '" + l.name.substr(0, 80) + "'");
      v.holds(l.value.size() <= Exposition::MAX_LABEL_VALUE, "label value beyond the limit");
      v.holds(s.label(l.name) == &l.value, "label " + l.name + " not found again");
    }
    Exposition::Range r = e.find(s.name);
    v.holds(r.begin() <= &s && &s < r.end(), "sample " + s.name + " not found by its name");
    if (!v.text().empty())
      return;
  }
}

} // namespace vk
