#include "meters/descriptor.h"
#include "draw/meter.h"
#include "source/source.h"
#include "util/die.h"
#include "util/number.h"
#include "x11/xwin.h"

#include <cstdlib>
#include <string>

bool MakeContext::on() const { return window->isTrue(name); }

float MakeContext::number(const char *key) const {
  return (float)strtod(window->getResource(key), nullptr);
}

void MakeContext::add(Meter *meter) const { meters.emplace_back(meter); }

// A source that cannot feed the meters leaves them out, and says so once
// for the descriptor.
bool MakeContext::fed(Reading kind) const {
  std::string why = source.lacks(kind);
  if (why.empty())
    return true;
  warn("Warning:  %s: the %s meter is left out.\n", why.c_str(), name);
  return false;
}
