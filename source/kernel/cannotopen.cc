/*
 * Reports a kernel file that cannot be opened, and ends the program where asked to.
 */
#include "source/kernel/cannotopen.h"

#include "source/kernel/snapshot.h"
#include "util/die.h"

#include <cstdlib>

void reportCannotOpen(const char *path) {
  warn("Can not open file : %s\n", path);
  Snapshot::shared().reportReason(path);
}

void exitCannotOpen(const char *path) {
  reportCannotOpen(path);
  exit(1);
}
