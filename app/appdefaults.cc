#include "app/appdefaults.h"

#include "app/metertable.h"

static const char header[] =
    "! Vorkell: system-wide resources of vorkell(1).\n"
    "!\n"
    "! Read after the built-in defaults and before $XAPPLRESDIR/Vorkell, the\n"
    "! X server's resources, ~/.Xdefaults, $XENVIRONMENT and the command line.\n"
    "! Every line below is one of the built-in defaults, commented out: remove\n"
    "! the leading '!' of a line and change its value to make it apply to every\n"
    "! user of this machine.  A '!' after a value is part of the value.\n"
    "!\n";

std::string appDefaultsTemplate() {
  std::string out = header;
  const char *line = defaultResourceText();
  while (*line) {
    out += '!';
    while (*line && *line != '\n')
      out += *line++;
    out += '\n';
    if (*line)
      line++;
  }
  return out;
}
