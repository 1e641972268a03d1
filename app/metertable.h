#ifndef VORKELL_METERTABLE_H
#define VORKELL_METERTABLE_H

#include "x11/Xrm.h"

#include <X11/Xresource.h>
#include <initializer_list>
#include <string>
#include <vector>

class Meter;
class MeterMaker;
class Source;
enum class Reading;
class Vorkell;

// The program's vocabulary, meter by meter: every switch and option, every
// line of the default resource text, the help and how to make the meters
// all come from one row per kind of meter in app/metertable.cc.  A new
// meter is its own files (its header names its colour keys), a make
// function and a row there, its part of the manual page, and its lines in
// the shipped copies under tests/fixtures/vocabulary.

// What a row's make function is given.  A source of readings for the
// meters joins it as one more member.
struct MakeContext {
  Vorkell *window;
  MeterMaker &meters;
  const char *name; // the row's switch key

  // The row's switch key reads True.
  bool on() const;
  // The resource read as a decimal number, as a float.
  float number(const char *key) const;
  void add(Meter *meter) const;
  // Whether the source can feed a meter that needs this kind of reading;
  // when not, a warning says the row's meter is left out.
  bool fed(Reading kind) const;
  // The readings every meter draws.
  Source &source() const;
};

// One line of a meter's part of the default text.
struct MeterKey {
  enum Kind { Switch, Colour, Priority, Decay, Graph, UsedFormat, Other, Note };
  Kind kind;
  // The whole key for colours and other keys; the common keys are the
  // row's prefix and their suffix, the switch is the row's name.  A note
  // has none.
  const char *key;
  const char *value; // for a note, its text after the blanks
};

// An option that takes the next word as the value of one of the meter's keys.
struct MeterOption {
  const char *spellings; // blank-separated: "-network -networkBW"
  const char *key;
  const char *argument; // what --help calls the value
  const char *help;
};

struct MeterRow {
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
  void (*make)(const MakeContext &); // null: makes nothing
};

// Every row, in on-screen order.
const std::vector<const MeterRow *> &meterRows();

// The row's whole key for one of its lines ("" for a note).
std::string meterKeyName(const MeterRow &row, const MeterKey &key);

// The default resource text, the command-line options and the --help text
// built from the rows and the global settings.
const char *defaultResourceText();
const std::vector<XrmOptionDescRec> &commandLineOptions();
const char *usageText();

// What the resource database is handed.
Xrm::Vocabulary resourceVocabulary();

// Appends the enabled meters in on-screen order.
void makeTableMeters(Vorkell *window, MeterMaker &meters);

#endif
