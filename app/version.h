#ifndef VORKELL_VERSION_H
#define VORKELL_VERSION_H

// What -v, -version and --version print.
extern const char versionText[];

// Looks at the arguments the resource options leave, as the application
// does once the display is open: an unknown option is reported, "-name"
// and its value are passed over, and a version request prints the version
// on standard error and ends the program (status 0, or 1 when it cannot be
// written).  argv is not changed.
void checkLeftoverArgs(int argc, char **argv);

// The same walk before any display is opened, on what the option table
// leaves of a copy of the arguments; it does anything only when they ask
// for the version, so that other reports come once, from the application.
void answerVersionRequest(int argc, char **argv);

#endif
