#include "util/stopsignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t requested = 0;
int pipeEnds[2] = {-1, -1};

void onStopSignal(int) {
  int saved = errno;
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
  return pipeEnds[0];
}

int stopSignalDescriptor() { return pipeEnds[0]; }

bool stopRequested() { return requested != 0; }
