#include "util/stopsignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t requested = 0;
volatile sig_atomic_t reloadRequested = 0;
int pipeEnds[2] = {-1, -1};

void onStopSignal(int sig) {
  int saved = errno;
  if (sig == SIGHUP)
    reloadRequested = 1;
  else
    requested = 1;
  if (pipeEnds[1] >= 0) {
    char byte = 0;
    // Full already means the wait is woken anyway.
    ssize_t ignored = write(pipeEnds[1], &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

} // namespace

int catchStopSignals() {
  if (pipeEnds[0] < 0 && pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
    pipeEnds[0] = pipeEnds[1] = -1;
  struct sigaction action = {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // Xlib's reads and writes go on where the signal found them.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  return pipeEnds[0];
}

int stopSignalDescriptor() { return pipeEnds[0]; }

bool stopRequested() { return requested != 0; }

bool takeReloadRequest() {
  // Emptied first: a signal after this still finds its byte in the pipe
  // or its flag set.
  char bytes[64];
  if (pipeEnds[0] >= 0)
    while (read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
  if (!reloadRequested)
    return false;
  reloadRequested = 0;
  return true;
}
