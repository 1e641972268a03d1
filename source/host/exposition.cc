#include "source/host/exposition.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace vk {
namespace {

constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Which characters a name may hold, as bits: looked up once a character,
// the names being most of an exporter's text.
enum : unsigned char { METRIC_FIRST = 1, METRIC_REST = 2, LABEL_FIRST = 4, LABEL_REST = 8 };

struct NameClass {
  unsigned char bits[256] = {};
  constexpr NameClass() {
    for (int c = 0; c < 256; c++) {
      bool letter = isLetter((char)c), digit = isDigit((char)c), colon = c == ':';
      bits[c] = (unsigned char)((letter || colon ? METRIC_FIRST : 0) |
                                (letter || colon || digit ? METRIC_REST : 0) |
                                (letter ? LABEL_FIRST : 0) | (letter || digit ? LABEL_REST : 0));
    }
  }
  unsigned char operator[](unsigned char c) const { return bits[c]; }
};
constexpr NameClass NAME_CLASS;

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); i++) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = (char)(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = (char)(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

// One line read from left to right; every step says whether it matched.
class Line {
public:
  // The text is written over where a label value's escapes are undone.
  Line(char *text, size_t size) : t_(text, size), w_(text) {}

  bool atEnd() const { return p_ >= t_.size(); }
  char peek() const { return atEnd() ? '\0' : t_[p_]; }
  bool take(char c) {
    if (peek() != c || atEnd())
      return false;
    p_++;
    return true;
  }
  // True when at least one blank was passed.
  bool blanks() {
    size_t from = p_;
    while (!atEnd() && isBlank(t_[p_]))
      p_++;
    return p_ > from;
  }
  // A metric name (colons allowed) or a label name (not).
  bool name(std::string_view &out, bool colons) {
    size_t from = p_;
    const unsigned char first = colons ? METRIC_FIRST : LABEL_FIRST;
    const unsigned char rest = colons ? METRIC_REST : LABEL_REST;
    if (atEnd() || !(NAME_CLASS[(unsigned char)t_[p_]] & first))
      return false;
    while (!atEnd() && (NAME_CLASS[(unsigned char)t_[p_]] & rest))
      p_++;
    if (p_ - from > Exposition::MAX_NAME)
      return false;
    out = t_.substr(from, p_ - from);
    return true;
  }
  // A double-quoted label value with its escapes undone, in place: the
  // value never grows, so it is written over its own quoted form.
  bool quoted(std::string_view &out) {
    if (!take('"'))
      return false;
    char *start = w_ + p_, *w = start;
    while (!atEnd()) {
      char c = t_[p_++];
      if (c == '"') {
        out = std::string_view(start, (size_t)(w - start));
        return true;
      }
      if (c == '\\') {
        if (atEnd())
          return false;
        char e = t_[p_++];
        if (e == 'n')
          c = '\n';
        else if (e == '\\' || e == '"')
          c = e;
        else
          return false;
      }
      if ((size_t)(w - start) >= Exposition::MAX_LABEL_VALUE)
        return false;
      *w++ = c;
    }
    return false;
  }
  // Up to the next blank or the end.
  std::string_view word() {
    size_t from = p_;
    while (!atEnd() && !isBlank(t_[p_]))
      p_++;
    return t_.substr(from, p_ - from);
  }

private:
  std::string_view t_;
  char *w_;
  size_t p_ = 0;
};

// A Go float as the exporter writes it.  from_chars reads no '+' and does
// not depend on the locale; the special words are matched here so that
// forms like "infinity" or "nan(123)" are refused alike.
bool readValue(std::string_view w, double &value) {
  bool negative = false;
  if (!w.empty() && (w[0] == '+' || w[0] == '-')) {
    negative = w[0] == '-';
    w.remove_prefix(1);
  }
  if (equalsNoCase(w, "nan")) {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (equalsNoCase(w, "inf")) {
    value = negative ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  if (w.empty() || !(isDigit(w[0]) || w[0] == '.'))
    return false;
  for (char c : w)
    if (!(isDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
      return false;
  const char *end = w.data() + w.size();
  auto r = std::from_chars(w.data(), end, value, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != end)
    return false;
  if (negative)
    value = -value;
  return true;
}

bool readTime(std::string_view w, int64_t &ms) {
  if (!w.empty() && w[0] == '+')
    w.remove_prefix(1);
  if (w.empty() || w[0] == '+')
    return false;
  const char *end = w.data() + w.size();
  auto r = std::from_chars(w.data(), end, ms);
  return r.ec == std::errc() && r.ptr == end;
}

// Appends the line's labels to labels, from the one after the opening
// brace; from is where this line's begin.
bool readLabels(Line &in, std::vector<ExpositionLabel> &labels, size_t from) {
  for (;;) {
    in.blanks();
    if (in.take('}'))
      return true;
    ExpositionLabel l;
    if (labels.size() - from >= Exposition::MAX_LABELS || !in.name(l.name, false))
      return false;
    for (size_t i = from; i < labels.size(); i++)
      if (labels[i].name == l.name)
        return false;
    in.blanks();
    if (!in.take('='))
      return false;
    in.blanks();
    if (!in.quoted(l.value))
      return false;
    labels.push_back(l);
    in.blanks();
    if (in.take('}'))
      return true;
    if (!in.take(','))
      return false;
  }
}

bool readSample(char *text, size_t size, ExpositionSample &s,
                std::vector<ExpositionLabel> &labels, size_t &labelCount) {
  Line in(text, size);
  in.blanks();
  if (!in.name(s.name, true))
    return false;
  bool gap = in.blanks();
  size_t from = labels.size();
  if (in.take('{')) {
    if (!readLabels(in, labels, from))
      return false;
    gap = in.blanks();
  }
  labelCount = labels.size() - from;
  if (!gap)
    return false;
  if (!readValue(in.word(), s.value))
    return false;
  in.blanks();
  if (!in.atEnd()) {
    if (!readTime(in.word(), s.timeMs))
      return false;
    s.hasTime = true;
    in.blanks();
  }
  return in.atEnd();
}

MetricType typeNamed(std::string_view w) {
  if (w == "counter")
    return MetricType::Counter;
  if (w == "gauge")
    return MetricType::Gauge;
  if (w == "histogram")
    return MetricType::Histogram;
  if (w == "summary")
    return MetricType::Summary;
  if (w == "untyped")
    return MetricType::Untyped;
  return MetricType::Unknown;
}

// "# TYPE name kind": the name and kind, or false for any other comment.
bool readType(char *text, size_t size, std::string_view &name, MetricType &type) {
  Line in(text, size);
  in.blanks();
  if (!in.take('#'))
    return false;
  in.blanks();
  if (in.word() != "TYPE" || !in.blanks() || !in.name(name, true) || !in.blanks())
    return false;
  type = typeNamed(in.word());
  in.blanks();
  return type != MetricType::Unknown && in.atEnd();
}

bool isComment(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && isBlank(line[i]))
    i++;
  return i == line.size() || line[i] == '#';
}

// Sorted by name, the text's order kept among samples of one name.  The
// samples of a metric come in runs, so the runs are sorted rather than
// every sample: a few hundred of them in an exporter's body.
void sortByName(std::vector<ExpositionSample> &samples) {
  struct Run {
    std::string_view name;
    size_t begin, end;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < samples.size(); i++)
    if (runs.empty() || runs.back().name != samples[i].name)
      runs.push_back({samples[i].name, i, i + 1});
    else
      runs.back().end = i + 1;
  auto byName = [](const Run &a, const Run &b) { return a.name < b.name; };
  if (std::is_sorted(runs.begin(), runs.end(), byName))
    return;
  std::stable_sort(runs.begin(), runs.end(), byName);
  std::vector<ExpositionSample> sorted;
  sorted.reserve(samples.size());
  for (const Run &r : runs)
    sorted.insert(sorted.end(), samples.begin() + r.begin, samples.begin() + r.end);
  samples.swap(sorted);
}

// A hash of a sample's labels that their order does not change.  It only
// sorts out samples that differ, sameLabels decides, so the values alone
// serve: the names are mostly the same throughout a run.
uint64_t labelHash(const ExpositionLabel *labels, size_t count) {
  uint64_t sum = count;
  for (size_t i = 0; i < count; i++)
    sum += (uint64_t)std::hash<std::string_view>()(labels[i].value) * 0x9E3779B97F4A7C15ull;
  return sum ^ (sum >> 29);
}

bool sameLabels(const ExpositionLabel *a, size_t na, const ExpositionLabel *b, size_t nb) {
  if (na != nb)
    return false;
  for (size_t i = 0; i < na; i++) {
    bool found = false;
    for (size_t j = 0; j < nb && !found; j++)
      found = a[i].name == b[j].name && a[i].value == b[j].value;
    if (!found)
      return false;
  }
  return true;
}

// A second sample of the same name and labels is dropped: a host that
// repeats a series would otherwise be counted twice in every sum.  Each run
// of one name goes through a table of its label hashes, in the order of
// the text, so the first of a series is the one kept.
template <class First, class Count>
void dropRepeats(std::vector<ExpositionSample> &samples, const std::vector<ExpositionLabel> &labels,
                 First first, Count count) {
  const size_t EMPTY = (size_t)-1;
  std::vector<bool> drop(samples.size());
  bool any = false;
  std::vector<uint64_t> hashes;
  std::vector<size_t> table;
  for (size_t b = 0, e; b < samples.size(); b = e) {
    for (e = b + 1; e < samples.size() && samples[e].name == samples[b].name;)
      e++;
    if (e - b < 2)
      continue;
    size_t size = 4;
    while (size < 2 * (e - b))
      size *= 2;
    table.assign(size, EMPTY);
    hashes.resize(e - b);
    for (size_t i = b; i < e; i++) {
      const ExpositionSample &x = samples[i];
      uint64_t h = hashes[i - b] = labelHash(labels.data() + first(x), count(x));
      size_t slot = (size_t)h & (size - 1);
      // A host that sends many labels of one hash only makes the search
      // give up: the sample is then kept, never looked for at length.
      int probes = 0;
      for (; table[slot] != EMPTY && probes < 64; slot = (slot + 1) & (size - 1), probes++) {
        size_t j = table[slot];
        const ExpositionSample &y = samples[j];
        if (hashes[j - b] == h && sameLabels(labels.data() + first(x), count(x),
                                             labels.data() + first(y), count(y))) {
          drop[i] = any = true;
          break;
        }
      }
      if (!drop[i] && table[slot] == EMPTY)
        table[slot] = i;
    }
  }
  if (!any)
    return;
  size_t kept = 0;
  for (size_t i = 0; i < samples.size(); i++)
    if (!drop[i])
      samples[kept++] = samples[i];
  samples.resize(kept);
}

} // namespace

const std::string_view *ExpositionSample::label(std::string_view labelName) const {
  for (const ExpositionLabel &l : labels())
    if (l.name == labelName)
      return &l.value;
  return nullptr;
}

Exposition::Range Exposition::find(std::string_view name) const {
  auto lo = std::lower_bound(samples_.begin(), samples_.end(), name,
                             [](const ExpositionSample &s, std::string_view n) { return s.name < n; });
  auto hi = lo;
  while (hi != samples_.end() && hi->name == name)
    ++hi;
  const ExpositionSample *base = samples_.data();
  return Range(base + (lo - samples_.begin()), base + (hi - samples_.begin()));
}

const ExpositionSample *Exposition::first(std::string_view name) const {
  Range r = find(name);
  return r.empty() ? nullptr : r.begin();
}

bool Exposition::anyWithPrefix(std::string_view prefix) const {
  auto it = std::lower_bound(samples_.begin(), samples_.end(), prefix,
                             [](const ExpositionSample &s, std::string_view n) { return s.name < n; });
  return it != samples_.end() && it->name.substr(0, prefix.size()) == prefix;
}

MetricType Exposition::type(std::string_view name) const {
  auto it = std::lower_bound(
      types_.begin(), types_.end(), name,
      [](const std::pair<std::string_view, MetricType> &t, std::string_view n) { return t.first < n; });
  return it != types_.end() && it->first == name ? it->second : MetricType::Unknown;
}

std::string Exposition::takeText() {
  samples_.clear();
  labels_.clear();
  types_.clear();
  std::string text;
  if (text_)
    text.swap(*text_);
  return text;
}

size_t Exposition::heldBytes() const {
  return (text_ ? text_->capacity() : 0) + samples_.capacity() * sizeof(ExpositionSample) +
         labels_.capacity() * sizeof(ExpositionLabel) + types_.capacity() * sizeof(types_[0]);
}

Exposition parseExposition(std::string text) {
  Exposition out;
  parseExposition(std::move(text), out);
  return out;
}

void parseExposition(std::string text, Exposition &out) {
  out.takeText();
  out.skipped_ = 0;
  out.truncated_ = false;
  if (!out.text_)
    out.text_ = std::make_unique<std::string>();
  out.text_->swap(text);
  char *base = out.text_->data();
  const size_t size = out.text_->size();
  size_t at = 0;
  while (at < size) {
    char *nl = (char *)std::memchr(base + at, '\n', size - at);
    size_t end = nl ? (size_t)(nl - base) : size;
    char *line = base + at;
    size_t length = end - at;
    at = nl ? end + 1 : size;
    if (length > 0 && line[length - 1] == '\r')
      length--;
    if (length > Exposition::MAX_LINE) {
      out.skipped_++;
      continue;
    }
    if (isComment(std::string_view(line, length))) {
      std::string_view name;
      MetricType type;
      if (out.types_.size() < Exposition::MAX_TYPES && readType(line, length, name, type))
        out.types_.emplace_back(name, type);
      continue;
    }
    if (out.samples_.size() >= Exposition::MAX_SAMPLES) {
      out.truncated_ = true;
      break;
    }
    ExpositionSample s;
    size_t labelsBefore = out.labels_.size();
    s.firstLabel_ = labelsBefore;
    if (readSample(line, length, s, out.labels_, s.labelCount_)) {
      out.samples_.push_back(s);
    } else {
      out.labels_.resize(labelsBefore);
      out.skipped_++;
    }
  }
  sortByName(out.samples_);
  dropRepeats(
      out.samples_, out.labels_, [](const ExpositionSample &x) { return x.firstLabel_; },
      [](const ExpositionSample &x) { return x.labelCount_; });
  for (ExpositionSample &s : out.samples_)
    s.labels_ = out.labels_.data() + s.firstLabel_;
  // The first TYPE line of a name counts.
  std::stable_sort(out.types_.begin(), out.types_.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  out.types_.erase(std::unique(out.types_.begin(), out.types_.end(),
                               [](const auto &a, const auto &b) { return a.first == b.first; }),
                   out.types_.end());
}

} // namespace vk
