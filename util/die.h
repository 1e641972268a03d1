#ifndef VORKELL_DIE_H
#define VORKELL_DIE_H

// Every diagnostic goes to standard error through these two; nothing is
// written to standard output.

// Writes the message and ends the program with status.
[[noreturn]] void die(int status, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// Writes the message; the program goes on.
void warn(const char *format, ...) __attribute__((format(printf, 1, 2)));

#endif
