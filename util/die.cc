#include "util/die.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void die(int status, const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::exit(status);
}

void warn(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}
