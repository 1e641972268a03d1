#ifndef VORKELL_EXPOSITION_H
#define VORKELL_EXPOSITION_H

// The text a Prometheus exporter serves (exposition format 0.0.4), read into
// plain samples.  The text comes over the network from another machine, so
// nothing in it is trusted: every line, name, label and the number of
// samples is held to a limit, and a line that does not read whole as a
// sample is skipped on its own, so one bad line never costs the others.
//
// What is read, and what is skipped:
//   - Lines end at '\n'; one '\r' before it is dropped.  Blank lines,
//     "# HELP" and other comments are passed over.  "# TYPE name kind" is
//     kept for kind counter, gauge, histogram, summary or untyped; a TYPE
//     line of another form is a comment.
//   - A sample is   name [ '{' label="value", ... [','] '}' ] value [ time ]
//     with blanks or tabs between the parts.  Names as the format has them
//     ([a-zA-Z_:][a-zA-Z0-9_:]*, labels without ':'); values in double
//     quotes with the escapes \\ \" \n; any other escape, a raw newline, a
//     repeated label name or a missing quote skips the line.
//   - The value is a decimal float, NaN, +Inf or -Inf (any case, as the
//     exporter's Go writes and reads them); one beyond the range of a double
//     skips the line.  The time is an integer count of milliseconds; text
//     after it skips the line.
//   - Lines longer than MAX_LINE, names or label values longer than their
//     limits, more than MAX_LABELS labels: the line is skipped.  Samples
//     past MAX_SAMPLES are not kept (truncated is set).
//   - Samples of one name may come anywhere in the text; repeated samples
//     (same name and labels) are all kept, in the order of the text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// Names and label values are views into the text the Exposition keeps,
// valid as long as it lives (moving it keeps them).
struct ExpositionLabel {
  std::string_view name;
  std::string_view value; // unescaped
};

class Exposition;
void parseExposition(std::string text, Exposition &into);

template <class T> class ExpositionRange {
public:
  ExpositionRange(const T *b, const T *e) : b_(b), e_(e) {}
  const T *begin() const { return b_; }
  const T *end() const { return e_; }
  size_t size() const { return (size_t)(e_ - b_); }
  bool empty() const { return b_ == e_; }
  const T &operator[](size_t i) const { return b_[i]; }

private:
  const T *b_, *e_;
};

struct ExpositionSample {
  std::string_view name;
  double value = 0;
  bool hasTime = false;
  int64_t timeMs = 0;

  // In the order of the text.
  ExpositionRange<ExpositionLabel> labels() const {
    return {labels_, labels_ + labelCount_};
  }
  // The value of the label, or null when the sample has none of that name.
  const std::string_view *label(std::string_view labelName) const;

private:
  friend class Exposition;
  friend void parseExposition(std::string text, Exposition &into);
  const ExpositionLabel *labels_ = nullptr;
  size_t firstLabel_ = 0, labelCount_ = 0;
};

enum class MetricType { Unknown, Counter, Gauge, Histogram, Summary, Untyped };

class Exposition {
public:
  static constexpr size_t MAX_LINE = 16384;
  static constexpr size_t MAX_NAME = 256;
  static constexpr size_t MAX_LABEL_VALUE = 2048;
  static constexpr size_t MAX_LABELS = 32;
  static constexpr size_t MAX_SAMPLES = 200000;
  static constexpr size_t MAX_TYPES = 20000;

  using Range = ExpositionRange<ExpositionSample>;

  Exposition() = default;
  Exposition(Exposition &&) = default;
  Exposition &operator=(Exposition &&) = default;

  // The samples of one name, in the order of the text.
  Range find(std::string_view name) const;
  // The first sample of the name, or null.
  const ExpositionSample *first(std::string_view name) const;
  // Whether any sample's name begins with prefix.
  bool anyWithPrefix(std::string_view prefix) const;
  MetricType type(std::string_view name) const;

  // Every sample kept, sorted by name, in the order of the text within one.
  const std::vector<ExpositionSample> &samples() const { return samples_; }
  size_t skippedLines() const { return skipped_; }
  bool truncated() const { return truncated_; }

  // Takes the text back: what was read from it is gone, the storage of its
  // lists kept for the next parse into this one.
  std::string takeText();
  // The memory its text and lists take, used or not.
  size_t heldBytes() const;

  friend void parseExposition(std::string text, Exposition &into);

private:
  // On the heap, so that the views into it survive a move.
  std::unique_ptr<std::string> text_;
  std::vector<ExpositionSample> samples_;
  std::vector<ExpositionLabel> labels_;
  std::vector<std::pair<std::string_view, MetricType>> types_; // sorted by name
  size_t skipped_ = 0;
  bool truncated_ = false;

  Exposition(const Exposition &) = delete;
  Exposition &operator=(const Exposition &) = delete;
};

// Reads text, which the result keeps.
Exposition parseExposition(std::string text);
// The same into into, whatever it held, using its storage again.
void parseExposition(std::string text, Exposition &into);

} // namespace vk

#endif
