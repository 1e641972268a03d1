/*
 * Runs one text through the exposition parser and records in a Verdict whether the result keeps
 * its limits. A first pass walks the samples, checking names, order, label counts and lookups. A
 * second hands the same parsed object to the functions that gather host figures and checks the
 * ranges of what they return. If the verdict has text after a sample, the check ends there, before
 * the second pass.
 */
#include "support/expositioncheck.h"

#include "source/host/exportermetrics.h"

#include <cctype>

namespace vk {
namespace {

// With colons set, "a:b" passes as a sample name; label names are checked without it, so there it
// fails. The casts matter because isdigit and isalnum are undefined for negative values, which
// bytes from 0x80 up become where char is signed.
bool wellFormedName(std::string_view name, bool colons) {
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
    v.holds(wellFormedName(s.name, true), "sample name '" + std::string(s.name.substr(0, 80)) + "'");
    v.holds(i == 0 || samples[i - 1].name <= s.name, "samples out of order");
    v.holds(s.labels().size() <= Exposition::MAX_LABELS, "more labels than the limit");
    for (const ExpositionLabel &l : s.labels()) {
      v.holds(wellFormedName(l.name, false), "label name '" + std::string(l.name.substr(0, 80)) + "'");
      v.holds(l.value.size() <= Exposition::MAX_LABEL_VALUE, "label value beyond the limit");
      // Compares addresses, not text: two labels of one sample sharing a name would fail here,
      // since the lookup can return just one of them.
      v.holds(s.label(l.name) == &l.value, "label " + std::string(l.name) + " not found again");
    }
    Exposition::Range r = e.find(s.name);
    // The range must contain this very sample, so for a repeated name it has to span all the
    // samples that bear it.
    v.holds(r.begin() <= &s && &s < r.end(), "sample " + std::string(s.name) + " not found by its name");
    if (!v.text().empty())
      return;
  }
  // The figures gathered from the samples: finite, at least 0, bounded.
  double x = 0;
  if (hostClock(e, x))
    v.within("host clock", x, 0, 1e300);
  for (const ProcessorSeconds &p : processorSeconds(e))
    for (double s : p.seconds)
      v.within("processor seconds", s, 0, 1e300);
  for (const ExporterMemoryValue &m : memoryValues(e))
    v.within("memory " + m.key.substr(0, 40), m.bytes, 0, 1e300);
  // Adding large finite values can overflow to infinity, hence HUGE_VAL as the upper bound instead
  // of 1e300.
  if (sumOverNetworkDevices(e, "node_network_receive_bytes_total", x))
    v.within("network sum", x, 0, HUGE_VAL);
  if (sumOverDisks(e, "node_disk_read_bytes_total", x))
    v.within("disk sum", x, 0, HUGE_VAL);
  ExporterInterrupts irqs = interruptCounts(e);
  v.holds(irqs.rows.size() * (size_t)irqs.processors <= (1u << 20), "interrupt table too big");
  for (const ExporterInterruptRow &r : irqs.rows)
    v.holds(r.counts.size() == (size_t)irqs.processors, "interrupt row of another width");
  PressureTotals p = pressureTotals(e);
  for (const PressureTotals::Resource *r : {&p.cpu, &p.memory, &p.io}) {
    v.within("waiting", r->waiting, 0, 1e300);
    v.within("stalled", r->stalled, 0, 1e300);
  }
}

} // namespace vk
