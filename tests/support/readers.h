#ifndef VORKELL_TEST_READERS_H
#define VORKELL_TEST_READERS_H

// Every kernel file reader with the meters it feeds, and what its results
// must satisfy whatever the text: values finite and inside the bounds the
// meter promises, strings bounded.  Shared by the seeded garbage test and
// the fuzz targets.

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class Vorkell;

namespace vk {

class Verdict {
public:
  void finite(const std::string &what, double v) {
    if (!std::isfinite(v))
      add(what + " is " + number(v));
  }
  void within(const std::string &what, double v, double lo, double hi) {
    if (!(v >= lo && v <= hi))
      add(what + " is " + number(v) + ", outside " + number(lo) + " to " + number(hi));
  }
  void holds(bool ok, const std::string &what) {
    if (!ok)
      add(what);
  }
  // The fields fill the bar exactly: they add up to the total.
  template <class M> void fieldsFillTotal(const M &m) {
    double sum = 0, size = std::fabs((double)m.total());
    for (int i = 0; i < m.numfields(); i++) {
      sum += m.field(i);
      size += std::fabs((double)m.field(i));
    }
    // Float fields round; the slack follows the largest of them.
    double slack = 1e-4 * size + 1e-3;
    holds(std::fabs(sum - m.total()) <= slack,
          "fields sum to " + number(sum) + ", total " + number(m.total()));
  }
  template <class M> void drawable(const M &m) {
    for (int i = 0; i < m.numfields(); i++)
      finite("field " + std::to_string(i), m.field(i));
    finite("total", m.total());
    finite("used value", m.usedvalue());
  }
  template <class M> void fieldsAtLeastZero(const M &m, int from, int to) {
    for (int i = from; i <= to; i++)
      within("field " + std::to_string(i), m.field(i), 0, HUGE_VAL);
  }

  const std::string &text() const { return text_; }

private:
  std::string text_;

  static std::string number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }
  void add(const std::string &s) { text_ += (text_.empty() ? "" : "; ") + s; }
};

// Takes one text, feeds it to the reader and checks what it gave.
using Feed = std::function<void(const std::string &text, Verdict &v)>;

struct Reader {
  const char *name;
  std::vector<std::string> bases;
  std::function<Feed()> make; // the reader with the meters it feeds, fresh
};


// The readers in a fixed order, each with real files as bases.
const std::vector<Reader> &kernelReaders();
// The one named so, or null.
const Reader *kernelReader(const std::string &name);
// The application on the test display that the readers' meters belong to.
Vorkell *readerApplication();

} // namespace vk

#endif
