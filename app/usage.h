#ifndef VORKELL_USAGE_H
#define VORKELL_USAGE_H

// The short help that -help, -h and --help print.
extern const char usageText[];

// True when an argument of its own (not the value of the option before it)
// asks for the usage.
bool wantsUsage(char **argv);

#endif
