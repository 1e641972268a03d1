// vorkell: one X window holding a column of meters, sampled many times a
// second and redrawn only where something changed.
//
// One tick, as Vorkell::run (app/vorkell.cc) makes it:
//   1. Wait on the X connection until an event comes or the sampling period
//      is up; handle every queued event (exposures, resizes, visibility,
//      'q').  A hidden window only waits.
//   2. Open a tick of the source: each kernel file is read at most once in
//      it, into the snapshot, however many meters ask for it (the files of
//      /proc stay open and are read again from their start).
//   3. Give every meter whose turn it is (Meter::due, by its priority) its
//      checkevent: it asks the source for a plain struct of readings, turns
//      them into field values and draws them.
//   4. The meter's drawing family paints what moved: a bar's fields go
//      through a FieldPainter, which repaints a field and every field after
//      it once one changed; a graph scrolls; a row of bits repaints changed
//      cells.
//   5. Flush: the next wait sends every request of the tick to the server.
// An exposure or a resize instead redraws the whole window (Vorkell::draw).
// Another machine's readings change only when it answers: between answers
// the wait sleeps through the ticks (Vorkell::quietUntil) and the meters'
// turns are counted for them when it wakes.
//
// Start-up, as the Vorkell constructor makes it: the resources are merged
// from the option table and the default text (app/metertable.cc builds
// both from the meters' descriptors); the source is chosen (this machine's
// kernel files, or another machine's exporter with -host); then MeterMaker
// walks the descriptors in on-screen order and each one's make function
// appends its meters.  A make function is handed a narrow context
// (meters/descriptor.h): the XWin to draw on, the source and where its
// meters go; whether there is room for a row per processor is decided
// from the row metrics alone (app/naturalsize.h).  The application then
// owns the meters, one std::vector<std::unique_ptr<Meter>> in on-screen
// order.
//
// Where things live, each room including only the rooms below it
// (tests/unit/layering.cc):
//   app/     the application (Vorkell: window, loop, layout of the rows),
//            the ordered list of meter descriptors with the global settings
//            (metertable), the meter selection (MeterMaker), the fleet's
//            window, the help and version texts and this entry point
//   x11/     the window, its drawing operations, colours and fonts (XWin),
//            and the resource database (Xrm)
//   meters/  the meter classes, one file per kind of meter, each with its
//            descriptor: switch, options, help, keys with their defaults,
//            prefix and make function.  They draw the structs a source
//            hands them and never read a file
//   draw/    the meter base and the drawing families every meter is one
//            of: bar, decaying bar, graph, bits, bits and bar, and the
//            field painter.  A meter gets the XWin it draws on, its
//            rectangle (resize) and the window's state (watch); it knows
//            nothing of the application
//   source/  the interface every source offers, the kinds of reading and
//            the readings it hands out, and what meters compute from any
//            source's readings: counter rates, interface choice, package
//            power, labels fitted to a title
//   source/kernel/  the snapshot of /proc and /sys, the parsers that turn a
//            file's text into a struct, the serial ports, and the source
//            over them
//   source/host/    another machine's node exporter: the fetcher, the
//            exposition parser, the metric translation and its source
//   source/fleet/   many machines through a Prometheus server
//   util/    messages and exits, number and line reading, the natural
//            order of names, privileges
//
// A new meter is its own files under meters/ with its descriptor, one line
// in the list of app/metertable.cc, its section of the manual page, and its
// tests and fixtures.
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
