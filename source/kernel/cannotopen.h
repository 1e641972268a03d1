#ifndef VORKELL_SOURCE_CANNOTOPEN_H
#define VORKELL_SOURCE_CANNOTOPEN_H

// Says on standard error that a kernel file cannot be opened, with the
// reason the snapshot kept for it.
void reportCannotOpen(const char *path);
// The same, then ends the program with status 1: for the files a meter
// cannot do without.
[[noreturn]] void exitCannotOpen(const char *path);

#endif
