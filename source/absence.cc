#include "source/absence.h"

#include "source/source.h"
#include "util/die.h"

#include <map>

// How many meters wait under each message now.  Never destroyed: a meter
// that lives as long as the program (a fuzz harness keeps some) may still
// say it is back while the statics are taken down.
static std::map<std::string, int> &waiting() {
  static auto *counts = new std::map<std::string, int>;
  return *counts;
}

void Absence::gone(const std::string &origin, const char *meter, const char *how) {
  if (isGone())
    return;
  key_ = origin + '\n' + meter;
  if (waiting()[key_]++ == 0)
    warn("vorkell: %s: %s; the %s meter waits for it\n", origin.c_str(), how, meter);
}

void Absence::back() {
  if (!isGone())
    return;
  auto at = waiting().find(key_);
  if (at != waiting().end() && --at->second <= 0)
    waiting().erase(at);
  key_.clear();
}

void reportCannotOpen(const Source &source, const std::string &origin) {
  warn("Can not open file : %s\n", origin.c_str());
  std::string reason = source.reason(origin);
  if (!reason.empty())
    warn("vorkell: %s: %s\n", origin.c_str(), reason.c_str());
}

void cannotOpenConfig(const Source &source, const std::string &origin) {
  std::string reason = source.reason(origin);
  if (reason.empty())
    configError(1, "Can not open file : %s\n", origin.c_str());
  else
    configError(1, "Can not open file : %s\nvorkell: %s: %s\n", origin.c_str(),
                origin.c_str(), reason.c_str());
}
