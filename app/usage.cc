/*
 * Scans the raw arguments for a help request, using the option table to step over option values.
 */
#include "app/usage.h"

#include "app/metertable.h"

#include <cstring>

// Whether the option takes the next argument as its value.
static bool takesValue(const char *arg) {
  if (strcmp(arg, "-name") == 0)
    return true;
  for (const XrmOptionDescRec &option : commandLineOptions())
    if (strcmp(arg, option.option) == 0)
      return option.argKind == XrmoptionSepArg ||
             option.argKind == XrmoptionResArg;
  return false;
}

bool wantsUsage(char **argv) {
  for (int i = 1; argv[i]; i++) {
    const char *arg = argv[i];
    if (strcmp(arg, "-help") == 0 || strcmp(arg, "-h") == 0 ||
        strcmp(arg, "--help") == 0)
      return true;
    // With "-name -help", the second word is skipped as the value of the first, so it requests
    // nothing.
    if (takesValue(arg) && argv[i + 1])
      i++;
  }
  return false;
}
