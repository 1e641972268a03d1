#ifndef VORKELL_NATURALORDER_H
#define VORKELL_NATURALORDER_H

#include <string>

// The order of names that people expect: runs of digits compare by their
// value, so that hwmon2 comes before hwmon10 and card9 before card10.
bool naturalLess(const std::string &a, const std::string &b);

#endif
