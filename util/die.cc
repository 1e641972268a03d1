/*
 * Prints printf-style messages to standard error and decides whether the program ends after them.
 * Two file-wide variables hold the state of a trial: the ConfigTrial constructor sets them and its
 * destructor clears them. write reads them for the prefix and the silence, and configError for the
 * choice between exiting and noting a failure.
 */
#include "util/die.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

const char *trialPrefix = nullptr; // an open trial's
bool trialFailed = false;

// The message, unless a trial has already failed.
void write(const char *format, va_list args) {
  if (trialPrefix) {
    if (trialFailed)
      return;
    std::fputs(trialPrefix, stderr);
  }
  std::vfprintf(stderr, format, args);
}

} // namespace

void die(int status, const char *format, ...) {
  va_list args;
  va_start(args, format);
  write(format, args);
  va_end(args);
  std::exit(status);
}

void warn(const char *format, ...) {
  va_list args;
  va_start(args, format);
  write(format, args);
  va_end(args);
}

void configError(int status, const char *format, ...) {
  va_list args;
  va_start(args, format);
  write(format, args);
  va_end(args);
  if (!trialPrefix)
    std::exit(status);
  // Set only after write, so that the first error is still printed and later messages are not.
  trialFailed = true;
}

ConfigTrial::ConfigTrial(const char *prefix) {
  trialPrefix = prefix;
  trialFailed = false;
}

ConfigTrial::~ConfigTrial() {
  trialPrefix = nullptr;
  trialFailed = false;
}

void failConfigTrial() {
  if (trialPrefix)
    trialFailed = true;
}

bool inConfigTrial() { return trialPrefix != nullptr; }

bool configTrialFailed() { return trialPrefix && trialFailed; }
