// vorkell: one X window holding a column of meters, sampled many times a
// second and redrawn only where something changed.
//
// One tick, as Vorkell::run (app/vorkell.cc) makes it:
//   1. Wait on the X connection until an event comes or the sampling period
//      is up; handle every queued event (exposures, resizes, visibility,
//      'q').  A hidden window only waits.
//   2. Open a tick of the source: each kernel file is read at most once in
//      it, into the snapshot, however many meters ask for it.
//   3. Give every meter whose turn it is (Meter::due, by its priority) its
//      checkevent: it asks the source for a plain struct of readings, turns
//      them into field values and draws them.
//   4. The meter's drawing family paints what moved: a bar's fields go
//      through a FieldPainter, which repaints a field and every field after
//      it once one changed; a graph scrolls; a row of bits repaints changed
//      cells.
//   5. Flush: the next wait sends every request of the tick to the server.
// An exposure or a resize instead redraws the whole window (Vorkell::draw).
//
// Where things live:
//   app/     the application (Vorkell: window, loop, layout of the rows),
//            the table of meters that names every switch, resource and
//            meter, the help text and this entry point
//   x11/     the window, its drawing operations, colours and fonts (XWin),
//            and the resource database (Xrm)
//   draw/    the meter base and the drawing families every meter is one
//            of: bar, decaying bar, graph, bits, bits and bar, and the
//            field painter.  A meter gets the XWin it draws on, its
//            rectangle (resize) and the window's state (watch); it knows
//            nothing of the application
//   meters/  the meter classes, one per kind of meter; they draw the
//            structs a source hands them and never read a file
//   source/  the interface every source offers, the readings it hands out
//            and the counter rates they share
//   source/kernel/  the snapshot of /proc and /sys, the parsers that turn a
//            file's text into a struct, the serial ports, and the source
//            over them
//   source/host/    another machine's node exporter: the fetcher, the
//            exposition parser, the metric translation and its source
//   util/    messages and exits, number and line reading, privileges
//
// Start reading at Vorkell::run and Vorkell::sampleMeters, then
// draw/meter.h and draw/fieldpainter.h.

#include "app/metertable.h"
#include "app/usage.h"
#include "app/version.h"
#include "app/vorkell.h"
#include "util/die.h"
#include "util/privilege.h"
#include "util/stopsignals.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// An instance name is one component of a resource name.  Xlib splits
// names at '.' and '*' into fixed arrays, so a name made of many parts
// would overrun them.
static bool isInstanceName(const char *name) {
  size_t len = strlen(name);
  return len > 0 && len <= 255 && strpbrk(name, ".*?") == nullptr;
}

int main(int argc, char **argv) {
  // When installed set-user-ID root, read resources and talk to the X
  // server with the user's own rights.
  dropPrivileges();

  // Before the display is opened: help and the version must work without
  // one.  Help that cannot be written is a failure like any other.
  if (wantsUsage(argv)) {
    if (fputs(usageText(), stdout) == EOF || fflush(stdout) != 0) {
      warn("Error:  cannot write the help: %s\n", strerror(errno));
      return 1;
    }
    return 0;
  }
  answerVersionRequest(argc, argv);
  // From here on SIGTERM and SIGINT end the program as q does.
  catchStopSignals();

  const char *instanceName = "vorkell";
  // The last "-name" wins; its value is itself looked at, too.
  for (int i = 0; argv[i]; i++)
    if (strcmp(argv[i], "-name") == 0 && argv[i + 1]) {
      if (isInstanceName(argv[i + 1]))
        instanceName = argv[i + 1];
      else
        warn("Warning:  ignoring an instance name that is not a single "
             "resource name component.\n");
    }

  Vorkell app(instanceName, argc, argv);
  app.run();
  return 0;
}
