#ifndef VORKELL_USAGE_H
#define VORKELL_USAGE_H

// True when an argument of its own (not the value of the option before it)
// asks for the usage.
bool wantsUsage(char **argv);

#endif
