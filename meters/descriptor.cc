#include "meters/descriptor.h"
#include "draw/meter.h"
#include "source/absence.h"
#include "source/source.h"
#include "util/die.h"
#include "util/number.h"
#include "x11/xwin.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

bool MakeContext::on() const { return window->isTrue(name); }

float MakeContext::number(const char *key) const {
  return (float)strtod(window->getResource(key), nullptr);
}

void MakeContext::add(Meter *meter) const { meters.emplace_back(meter); }

// A source that cannot feed the meters leaves them out, and says so once
// a run for the descriptor, reloads and all.  A meter that is on only by
// the built-in default leaves quietly, as a local one whose file is
// missing: only one the user switched on is worth a word.  A reading the
// source could give but lacks now (a file that is not there) is an error of
// the configuration: at start its message and status 1, in a reload the new
// configuration refused.
bool MakeContext::fed(Reading kind) const {
  std::string why = source.lacks(kind);
  if (why.empty()) {
    std::string missing = source.absent(kind);
    if (missing.empty())
      return true;
    // The page meter has always spelt its message so.
    if (strcmp(name, "page") == 0)
      configError(1, "Cannot open file : %s\n", missing.c_str());
    else
      cannotOpenConfig(source, missing);
    return false;
  }
  bool byDefault = !window->getUserResource(name) &&
                   isTrueValue(window->getResourceOrUseDefault(name, nullptr));
  static std::set<std::string> said;
  std::string line = "Warning:  " + why + ": the " + name + " meter is left out.\n";
  if (!byDefault && said.insert(line).second)
    warn("%s", line.c_str());
  return false;
}
