#ifndef VORKELL_METERTABLE_H
#define VORKELL_METERTABLE_H

#include "app/naturalsize.h"
#include "meters/descriptor.h"
#include "meters/processorrows.h"
#include "x11/Xrm.h"

#include <X11/Xresource.h>
#include <memory>
#include <string>
#include <vector>

class Meter;
class Source;
class XWin;

// The program's vocabulary: every switch and option, every line of the
// default resource text and the help come from the global settings here and
// from each meter's descriptor (meters/descriptor.h), listed one line each
// in on-screen order in app/metertable.cc.  A new meter is its own files
// with its descriptor, that one line, its part of the manual page, and its
// lines in the shipped copies under tests/fixtures/vocabulary.

// Every descriptor, in on-screen order.
const std::vector<const MeterDescriptor *> &meterDescriptors();

// The descriptor's whole key for one of its lines ("" for a note).
std::string meterKeyName(const MeterDescriptor &meter, const MeterKey &key);

// The default resource text, the command-line options and the --help text
// built from the descriptors and the global settings.
const char *defaultResourceText();
const std::vector<XrmOptionDescRec> &commandLineOptions();
const char *usageText();

// What the resource database is handed.
Xrm::Vocabulary resourceVocabulary();

// What the meters are made for: the window they draw on, the source that
// feeds them, and the rows as the font and spacing make them, with the
// screen's height, to choose between a row per processor and the summed row.
struct SelectionContext {
  XWin *window;
  Source &source;
  RowMetrics rows;
  int screenHeight; // the height the window's frame may take
  RowPlan *plan = nullptr; // given: what the "auto" choices were made from
};

// The enabled meters in on-screen order.
std::vector<std::unique_ptr<Meter>> makeTableMeters(const SelectionContext &context);

#endif
