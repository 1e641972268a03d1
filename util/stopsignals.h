#ifndef VORKELL_STOPSIGNALS_H
#define VORKELL_STOPSIGNALS_H

// SIGTERM and SIGINT ask the program to end as the q key does.  Their
// handler only notes the request and writes a byte to a pipe, so that a
// wait that watches the pipe's other end wakes at once.

// Installs the handler; returns the descriptor to watch, or -1 when no pipe
// could be made (the request is still noted, and seen after the wait).
int catchStopSignals();

// The descriptor catchStopSignals returned (-1 before it).
int stopSignalDescriptor();

// True once SIGTERM or SIGINT has arrived.
bool stopRequested();

// SIGHUP asks for the configuration to be read again.  Its handler, which
// catchStopSignals installs too, notes the request and wakes the wait the
// same way.
// True when SIGHUP has come since the last call; empties the pipe, so that
// a wait sleeps again until the next signal.
bool takeReloadRequest();

#endif
