/*
 * Parses metrics in the Prometheus text format into samples and types sorted by name, and answers
 * lookups on them. parseExposition cuts the text into lines and gives each to readType or
 * readSample, which walk it with a Line cursor that moves only forward. A sample line that doesn't
 * parse is counted and skipped, so one bad line doesn't cost the others. Fixed limits bound what
 * is kept of a text. The lookups search by halves and so depend on the sorting that ends the
 * parse.
 */
#include "source/exposition.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vk {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Folds ASCII letters by hand, so the result is the same in every locale.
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
  explicit Line(std::string_view text) : t_(text) {}

  bool atEnd() const { return p_ >= t_.size(); }
  char peek() const { return atEnd() ? '\0' : t_[p_]; }
  bool take(char c) {
    // peek gives '\0' at the end as well as for a NUL byte in the text, so the atEnd test is what
    // keeps p_ from passing the end.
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
  bool name(std::string &out, bool colons) {
    size_t from = p_;
    auto ok = [colons](char c, bool first) {
      return isLetter(c) || (colons && c == ':') || (!first && isDigit(c));
    };
    if (atEnd() || !ok(t_[p_], true))
      return false;
    while (!atEnd() && ok(t_[p_], false))
      p_++;
    // On this failure the cursor stays behind the name, as the steps here don't rewind; callers
    // give up the whole line when one fails.
    if (p_ - from > Exposition::MAX_NAME)
      return false;
    out.assign(t_.substr(from, p_ - from));
    return true;
  }
  // A double-quoted label value with its escapes undone.
  bool quoted(std::string &out) {
    if (!take('"'))
      return false;
    out.clear();
    while (!atEnd()) {
      char c = t_[p_++];
      if (c == '"')
        return true;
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
      // The limit counts bytes after the escapes are undone, so a backslash and n together count
      // as one.
      if (out.size() >= Exposition::MAX_LABEL_VALUE)
        return false;
      out += c;
    }
    // The text ran out before a closing quote.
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
  // One sign is already gone, so a second one, as in "+-5", is refused here, and so is a sign with
  // nothing after it.
  if (w.empty() || !(isDigit(w[0]) || w[0] == '.'))
    return false;
  for (char c : w)
    if (!(isDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
      return false;
  const char *end = w.data() + w.size();
  auto r = std::from_chars(w.data(), end, value, std::chars_format::general);
  // Both tests are needed: "1e999" is out of range and sets ec, while "1.2.3" reads as 1.2 and
  // leaves ptr short of the end.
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
  // The whole word must be an integer that fits 64 bits: "12.5" stops at the point and is refused.
  return r.ec == std::errc() && r.ptr == end;
}

bool readLabels(Line &in, std::vector<ExpositionLabel> &labels) {
  // The opening brace is taken.
  for (;;) {
    in.blanks();
    // Tested before a name is read, so both an empty set "{}" and a comma before the closing
    // brace, as in {a="1",}, are accepted.
    if (in.take('}'))
      return true;
    ExpositionLabel l;
    if (labels.size() >= Exposition::MAX_LABELS || !in.name(l.name, false))
      return false;
    // A label name given twice refuses the whole sample, so a lookup by label has one possible
    // answer.
    for (const ExpositionLabel &seen : labels)
      if (seen.name == l.name)
        return false;
    in.blanks();
    if (!in.take('='))
      return false;
    in.blanks();
    if (!in.quoted(l.value))
      return false;
    labels.push_back(std::move(l));
    in.blanks();
    if (in.take('}'))
      return true;
    if (!in.take(','))
      return false;
  }
}

bool readSample(std::string_view text, ExpositionSample &s) {
  Line in(text);
  in.blanks();
  if (!in.name(s.name, true))
    return false;
  bool gap = in.blanks();
  if (in.take('{')) {
    if (!readLabels(in, s.labels))
      return false;
    gap = in.blanks();
  }
  // The value needs a blank before it: after labels, up{a="b"}1 is refused. Blanks between the
  // name and the brace don't count, since gap is set anew behind the labels.
  if (!gap)
    return false;
  if (!readValue(in.word(), s.value))
    return false;
  in.blanks();
  // A second word, if there is one, is the time in milliseconds: "up 1 1700000000000" sets timeMs
  // and hasTime. A third word makes the final atEnd fail.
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
bool readType(std::string_view text, std::string &name, MetricType &type) {
  Line in(text);
  in.blanks();
  if (!in.take('#'))
    return false;
  in.blanks();
  // The kind of comment is checked first, so a HELP line ends here. Blanks around the '#' are
  // optional, and "#TYPE up gauge" reads too.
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
  // Blank lines count as comments, which keeps them out of the skipped count.
  return i == line.size() || line[i] == '#';
}

bool byName(const ExpositionSample &a, const ExpositionSample &b) { return a.name < b.name; }

} // namespace

const std::string *ExpositionSample::label(std::string_view labelName) const {
  for (const ExpositionLabel &l : labels)
    if (l.name == labelName)
      return &l.value;
  return nullptr;
}

Exposition::Range Exposition::find(std::string_view name) const {
  // Samples of one name lie side by side after the sort, so the range runs from the first of them
  // to the first other name. For a name that isn't there lo and hi are the same and the range is
  // empty.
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
  // The first name not less than the prefix is the only one to look at: names that begin with it
  // sort together from that point on. With "go_a" and "node_b", the prefix "node_" lands on
  // "node_b".
  auto it = std::lower_bound(samples_.begin(), samples_.end(), prefix,
                             [](const ExpositionSample &s, std::string_view n) { return s.name < n; });
  return it != samples_.end() && std::string_view(it->name).substr(0, prefix.size()) == prefix;
}

MetricType Exposition::type(std::string_view name) const {
  auto it = std::lower_bound(
      types_.begin(), types_.end(), name,
      [](const std::pair<std::string, MetricType> &t, std::string_view n) { return t.first < n; });
  return it != types_.end() && it->first == name ? it->second : MetricType::Unknown;
}

Exposition parseExposition(std::string_view text) {
  Exposition out;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(at, end - at);
    at = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line.size() > Exposition::MAX_LINE) {
      out.skipped_++;
      continue;
    }
    if (isComment(line)) {
      std::string name;
      MetricType type;
      // TYPE lines over the limit are dropped without being counted as skipped or marking the
      // result truncated.
      if (readType(line, name, type) && out.types_.size() < Exposition::MAX_TYPES)
        out.types_.emplace_back(std::move(name), type);
      continue;
    }
    // Tested before the line is parsed, so truncated_ is set only when another line that is
    // neither comment nor overlong follows a full list. The TYPE lines after it aren't read
    // either.
    if (out.samples_.size() >= Exposition::MAX_SAMPLES) {
      out.truncated_ = true;
      break;
    }
    ExpositionSample s;
    if (readSample(line, s))
      out.samples_.push_back(std::move(s));
    else
      out.skipped_++;
  }
  // The stable sort leaves samples of the same name in the order of the text, so first() gives the
  // earliest one.
  std::stable_sort(out.samples_.begin(), out.samples_.end(), byName);
  // The first TYPE line of a name counts.
  std::stable_sort(out.types_.begin(), out.types_.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  // unique keeps the first of each run of equal names, which after a stable sort is the earliest
  // in the text.
  out.types_.erase(std::unique(out.types_.begin(), out.types_.end(),
                               [](const auto &a, const auto &b) { return a.first == b.first; }),
                   out.types_.end());
  return out;
}

} // namespace vk
