#ifndef VORKELL_DESCRIPTOR_H
#define VORKELL_DESCRIPTOR_H

#include <initializer_list>
#include <memory>
#include <vector>

class Meter;
class Source;
class XWin;
enum class Reading;
struct ProcessorPlan;

// How a kind of meter describes itself: its switch, options and help, the
// lines of the default resource text it owns, and how its meters are made.
// Each meter's file defines its descriptor; app/metertable.cc lists them,
// one line each, in on-screen order, and builds the default text, the
// option table and --help from them.

// One line of a meter's part of the default text.
struct MeterKey {
  enum Kind { Switch, Colour, Priority, Decay, Graph, UsedFormat, Other, Note };
  Kind kind;
  // The whole key for colours and other keys; the common keys are the
  // descriptor's prefix and their suffix, the switch is its name.  A note
  // has none.
  const char *key;
  const char *value; // for a note, its text after the blanks
};

// The lines of a descriptor's keys, in the order of the default text.
constexpr MeterKey switchKey(const char *value) { return {MeterKey::Switch, nullptr, value}; }
constexpr MeterKey colourKey(const char *key, const char *value) {
  return {MeterKey::Colour, key, value};
}
// A colour key kept in the default text for old resource files; the meter
// reads none of it.
constexpr MeterKey unreadColourKey(const char *key, const char *value) {
  return {MeterKey::Colour, key, value};
}
constexpr MeterKey priorityKey(const char *value) {
  return {MeterKey::Priority, nullptr, value};
}
constexpr MeterKey decayKey(const char *value) { return {MeterKey::Decay, nullptr, value}; }
constexpr MeterKey graphKey(const char *value) { return {MeterKey::Graph, nullptr, value}; }
constexpr MeterKey usedFormatKey(const char *value) {
  return {MeterKey::UsedFormat, nullptr, value};
}
constexpr MeterKey otherKey(const char *key, const char *value) {
  return {MeterKey::Other, key, value};
}
constexpr MeterKey noteLine(const char *text) { return {MeterKey::Note, nullptr, text}; }

// An option that takes the next word as the value of one of the meter's keys.
struct MeterOption {
  const char *spellings; // blank-separated: "-network -networkBW"
  const char *key;
  const char *argument; // what --help calls the value
  const char *help;
};

// What a make function is given: the window the meters draw on, the source
// that feeds them, and where they go.
struct MakeContext {
  XWin *window;
  Source &source;
  std::vector<std::unique_ptr<Meter>> &meters;
  const char *name;    // the descriptor's switch key
  ProcessorPlan *plan; // what processorRows has learnt so far; may be null

  // The switch key reads True.
  bool on() const;
  // The resource read as a decimal number, as a float.
  float number(const char *key) const;
  // Takes the meter over.
  void add(Meter *meter) const;
  // Whether the source can feed a meter that needs this kind of reading;
  // when not, a warning says the meter is left out.
  bool fed(Reading kind) const;
};

struct MeterDescriptor {
  const char *name;    // the switch key: "interrupts"
  const char *prefix;  // of the common keys: "int" gives "intPriority"
  const char *binding; // what each default line starts with: "*"
  // The words of the -word/+word options that turn it off and on,
  // blank-separated; "" for none.
  const char *switches;
  // What --help says after the switches; null for a switch that is
  // accepted and changes nothing.
  const char *help;
  std::initializer_list<MeterOption> options;
  std::initializer_list<MeterKey> keys; // in the order of the default text
  void (*make)(const MakeContext &);    // null: makes nothing
};

#endif
