#include "util/die.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char *trialPrefix = nullptr; // an open trial's
bool trialFailed = false;
bool atLineStart = true; // the last message written ended its line

// What a message says after the trial's prefix: the program's name and the
// word that marks a warning or an error would only repeat what the prefix
// says already.
const char *withoutTag(const char *text) {
  for (const char *tag : {"vorkell: ", "Warning:  ", "Error:  "})
    if (strncmp(text, tag, strlen(tag)) == 0)
      text += strlen(tag);
  return text;
}

// The message, unless a trial has already failed.  In a trial the prefix
// begins the message once, wherever the message was begun (a report may
// be written in pieces).
void write(const char *format, va_list args) {
  if (!trialPrefix) {
    std::vfprintf(stderr, format, args);
    return;
  }
  if (trialFailed)
    return;
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0)
    return;
  std::string text((size_t)n + 1, '\0');
  std::vsnprintf(&text[0], text.size(), format, args);
  text.resize((size_t)n);
  if (atLineStart)
    std::fputs(trialPrefix, stderr);
  std::fputs(atLineStart ? withoutTag(text.c_str()) : text.c_str(), stderr);
  atLineStart = text.back() == '\n';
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
  atLineStart = true;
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
