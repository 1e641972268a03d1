#ifndef VORKELL_DIE_H
#define VORKELL_DIE_H

// Every diagnostic goes to standard error through these; nothing is
// written to standard output.

// Writes the message and ends the program with status.
[[noreturn]] void die(int status, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// Writes the message; the program goes on.
void warn(const char *format, ...) __attribute__((format(printf, 1, 2)));

// An error of the configuration: outside a trial it ends the program as
// die does; in a trial it is noted and the caller goes on with a harmless
// stand-in, so that the configuration can be dropped as a whole.
void configError(int status, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// A configuration tried while the program runs (a reload).  While one is
// open every message begins with prefix, and after the first configuration
// error nothing more is written: the program would have ended there.
class ConfigTrial {
public:
  explicit ConfigTrial(const char *prefix);
  ~ConfigTrial();
};

// A trial is open.
bool inConfigTrial();
// An open trial has met a configuration error.
bool configTrialFailed();
// Notes a failure of an open trial whose message is already written (a
// meter that asks for the end); nothing outside a trial.
void failConfigTrial();

#endif
