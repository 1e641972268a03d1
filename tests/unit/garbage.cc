// Every kernel file reader against mangled copies of real files: whatever
// the text, a reader returns, and the values it hands to the drawing code
// stay finite and inside the bounds the meter promises.  The mutations are
// seeded, so a failure names a case that comes back on every run.

#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "support/readers.h"

#include <cctype>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace vk {
void PrintTo(const Reader &r, std::ostream *os) { *os << r.name; }
} // namespace vk

namespace {

using vk::Reader;
using vk::Verdict;

// ---- mutations ---------------------------------------------------------------

const char *const kHostileNumbers[] = {
    "99999999999999999999999", "-99999999999999999999999", "1e308", "-1e308",
    "3.4e38", "-3.4e38", "1e-320", "-1", "nan", "inf", "-inf", "0",
    "18446744073709551615", "18446744073709551616", "4294967296",
    "2147483648", "-2147483649", "65535", "65536", "0x7fffffff", "1.5e",
    "--1", "+5", "00000000000000000000000000000000000000000000000001",
    "99999999999999999999999999999999999999999999999999999999999999999999"};

std::vector<std::pair<size_t, size_t>> numberRuns(const std::string &text) {
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 0; i < text.size();) {
    if (!std::isdigit((unsigned char)text[i])) {
      i++;
      continue;
    }
    size_t end = i;
    while (end < text.size() &&
           (std::isdigit((unsigned char)text[end]) || text[end] == '.'))
      end++;
    runs.push_back({i, end - i});
    i = end;
  }
  return runs;
}

std::vector<size_t> lineStarts(const std::string &text) {
  std::vector<size_t> starts = {0};
  for (size_t i = 0; i < text.size(); i++)
    if (text[i] == '\n' && i + 1 < text.size())
      starts.push_back(i + 1);
  return starts;
}

// Every number of text as number; with signs, each one negated at random.
std::string everyNumberAs(const std::string &text, const std::string &number,
                          std::mt19937 *signs = nullptr) {
  std::string out;
  size_t at = 0;
  for (auto &run : numberRuns(text)) {
    bool negate = signs && (*signs)() % 2;
    out += text.substr(at, run.first - at) + (negate ? "-" : "") + number;
    at = run.first + run.second;
  }
  return out + text.substr(at);
}

class Mutator {
public:
  explicit Mutator(unsigned seed) : rng_(seed) {}

  // One to three mutations of base.
  std::string mangle(std::string text) {
    int n = 1 + pick(3);
    for (int i = 0; i < n; i++)
      mutateOnce(text);
    return text;
  }

private:
  std::mt19937 rng_;

  size_t pick(size_t n) { return n == 0 ? 0 : rng_() % n; }

  void mutateOnce(std::string &t) {
    switch (pick(11)) {
    case 0: // bit flips
      for (size_t k = 1 + pick(4); k > 0 && !t.empty(); k--)
        t[pick(t.size())] ^= (char)(1 << pick(8));
      break;
    case 1: // digits read as letters
      for (char &c : t)
        if (std::isdigit((unsigned char)c) && pick(4) == 0)
          c = "aeOlIxZ"[pick(7)];
      break;
    case 2:
      t.resize(pick(t.size() + 1));
      break;
    case 3: { // one number made hostile
      auto runs = numberRuns(t);
      if (runs.empty())
        break;
      auto run = runs[pick(runs.size())];
      t.replace(run.first, run.second,
                kHostileNumbers[pick(sizeof kHostileNumbers / sizeof *kHostileNumbers)]);
      break;
    }
    case 4: { // a 100000-character line
      auto starts = lineStarts(t);
      std::string line(100000, " 9a-:"[pick(5)]);
      if (pick(2))
        line += '\n';
      t.insert(starts[pick(starts.size())], line);
      break;
    }
    case 5: // NUL bytes
      for (size_t k = 1 + pick(3); k > 0; k--)
        t.insert(pick(t.size() + 1), 1, '\0');
      break;
    case 6: // newlines lost
      if (pick(2)) {
        if (!t.empty() && t.back() == '\n')
          t.pop_back();
      } else {
        for (char &c : t)
          if (c == '\n')
            c = pick(2) ? ' ' : '\t';
      }
      break;
    case 7: { // a line repeated
      auto starts = lineStarts(t);
      size_t from = starts[pick(starts.size())];
      size_t end = t.find('\n', from);
      std::string line = t.substr(from, end == std::string::npos ? end : end - from + 1);
      for (size_t k = 1 + pick(40); k > 0; k--)
        t.insert(from, line);
      break;
    }
    case 8: { // a line dropped
      auto starts = lineStarts(t);
      size_t from = starts[pick(starts.size())];
      size_t end = t.find('\n', from);
      t.erase(from, end == std::string::npos ? end : end - from + 1);
      break;
    }
    case 9: { // carriage returns
      std::string out;
      for (char c : t)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
      t = out;
      break;
    }
    default: // the file's own bytes at random
      for (size_t k = 1 + pick(8); k > 0 && !t.empty(); k--)
        t[pick(t.size())] = (char)pick(256);
      break;
    }
  }
};
// The texts a reader is fed: for every base each number made hostile at
// once (also with random signs), cuts at every few bytes, then seeded
// random mutations.
std::vector<std::string> casesFor(const Reader &r) {
  std::vector<std::string> cases = {""};
  std::mt19937 signs(7u);
  for (const std::string &base : r.bases) {
    cases.push_back(base);
    for (const char *n : kHostileNumbers) {
      cases.push_back(everyNumberAs(base, n));
      for (int k = 0; k < 4; k++)
        cases.push_back(everyNumberAs(base, n, &signs));
    }
    for (size_t cut = 0, step = 1 + base.size() / 150; cut < base.size(); cut += step)
      cases.push_back(base.substr(0, cut));
  }
  Mutator mutator(20240611u);
  for (int i = 0; i < 400; i++)
    cases.push_back(mutator.mangle(r.bases[i % r.bases.size()]));
  return cases;
}

std::string printable(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size() && out.size() < 300; i++) {
    unsigned char c = (unsigned char)text[i];
    if (c == '\n')
      out += "\\n";
    else if (c < 32 || c > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else
      out += (char)c;
  }
  if (text.size() > 300)
    out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

class Garbage : public testing::TestWithParam<Reader> {
protected:
  void SetUp() override { vk::readerApplication()->done(0); }
  void TearDown() override { vk::readerApplication()->done(0); }
};

TEST_P(Garbage, ReaderSurvivesMangledFiles) {
  const Reader &r = GetParam();
  vk::Feed feed = r.make();
  int failures = 0;
  std::vector<std::string> cases = casesFor(r);
  for (size_t i = 0; i < cases.size() && failures < 5; i++) {
    Verdict v;
    feed(cases[i], v);
    if (!v.text().empty()) {
      failures++;
      ADD_FAILURE() << r.name << " case " << i << ": " << v.text()
                    << "\n  input: \"" << printable(cases[i]) << '"';
    }
  }
}

INSTANTIATE_TEST_SUITE_P(KernelFiles, Garbage, testing::ValuesIn(vk::kernelReaders()),
                         [](const testing::TestParamInfo<Reader> &i) {
                           return std::string(i.param.name);
                         });

} // namespace
