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
struct ProcessorPlan;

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
  ProcessorPlan *plan; // what processorRows has learnt so far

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

// ---- meters of one row per processor --------------------------------------

// The words of a format key (cpuFormat, intFormat): "single", one row for
// all processors together; "all", one row per processor; "both", the row
// for all of them and then one per processor; "auto", one of the two first.
// Case is ignored, and anything after the word (a remark) too; an empty
// value is "auto".
enum class ProcessorFormat { Single, All, Auto, Both };
// False for a value that is none of them.
bool readProcessorFormat(const char *value, ProcessorFormat &format);

// Which rows a meter of processors makes: the summed row first, then the
// processors' rows.
struct ProcessorRows {
  bool summed = false;
  bool each = false;
};

// The rows the format key asks for a meter of processors rows.  A word
// that is none of the four is warned about once and read as "auto".  A
// meter without processors of its own has the summed row whatever the key
// says.
//
// "auto" chooses for the window as a whole: one row per processor when the
// window at its natural size, with every bar at least as tall as at the
// default font, fits on the screen; otherwise the summed row.  The window
// counts every other meter's rows; the keys choose in the order the table
// first asks for them (cpuFormat before intFormat), so each counts the keys
// chosen before it as chosen and the keys after it at their summed rows.
// Every meter that asks for one key follows the one choice, and is counted
// as one summed row or processors rows.
//
// To count the rows, the table makes every row once before it chooses: on
// that first run an "auto" key answers neither, and a make function that
// asked for one is run again with the answer.  So a make function makes
// only what the answer says, and nothing else before it asks.
ProcessorRows processorRows(const MakeContext &c, const char *formatKey, int processors);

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
