#ifndef VORKELL_PROCESSORROWS_H
#define VORKELL_PROCESSORROWS_H

#include <string>
#include <vector>

struct MakeContext;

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
// To count the rows, the table makes every meter once before it chooses:
// on that first run an "auto" key answers neither, and a make function that
// asked for one is run again with the answer.  So a make function makes
// only what the answer says, and nothing else before it asks.
//
// autoMost, when above 0, is the most processors "auto" gives a row each:
// with more it is the summed row, whatever the window's height.
ProcessorRows processorRows(const MakeContext &c, const char *formatKey, int processors,
                            int autoMost = 0);

// A row's title from a name (an interface's, a disk's), cut to what the
// title column holds beside the used label: five characters.
std::string titleColumnCut(const std::string &name);

// What the first run over the table learns of the "auto" keys, and what
// was chosen for them.
struct ProcessorPlan {
  struct Key {
    std::string name;
    int summedRows = 0;
    int processorRows = 0;
    bool perProcessor = false; // the choice
  };
  bool chosen = false;   // the second run: every key has its choice
  bool waiting = false;  // the meter being made asked for a key not yet chosen
  std::vector<Key> keys; // in the order they were first asked for
  std::vector<std::string> warned;

  Key &key(const char *name);
  bool warnOnce(const char *name);
};

#endif
