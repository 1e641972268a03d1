#include "app/usage.h"

#include "x11/Xrm.h"

#include <cstring>

const char usageText[] =
    "Usage: vorkell [-display name] [-geometry WxH+X+Y] [-name word] [options]\n"
    "\n"
    "A column of system meters in one X window, configured by X resources.\n"
    "\n"
    "  -display name          the X server to show the window on\n"
    "  -geometry WxH+X+Y      window size and position\n"
    "  -font name             font of titles, legends and numbers\n"
    "  -fa pattern            a scalable face instead, found by fontconfig\n"
    "  -fs points             the size of that face\n"
    "  -title text            window and icon title\n"
    "  -name word             instance name the resources are read under\n"
    "  -hmargin n             left and right margin in pixels\n"
    "  -vmargin n             top and bottom margin in pixels\n"
    "  -vspacing n            extra gap between rows in pixels\n"
    "  -samplesPerSec n       loop ticks per second (10)\n"
    "  -pagespeed n           page meter full scale, pages per second\n"
    "  -network n, -networkBW n, -networkBandwidth n\n"
    "                         network meter full scale, bytes per second\n"
    "  -xrm 'key: value'      one resource line, as in a resource file\n"
    "  -labels, +labels       hide or show the meter titles\n"
    "  -captions, +captions   hide or show the legend above each bar\n"
    "  -usedlabels, +usedlabels\n"
    "                         hide or show the number at the right\n"
    "\n"
    "Meters (the minus form hides one, the plus form shows it):\n"
    "  -load, +load           load average\n"
    "  -cpu, +cpu             processor time, one row per processor\n"
    "  -mem, +mem             memory\n"
    "  -swap, +swap           swap space in use\n"
    "  -page, +page           pages swapped in and out\n"
    "  -net, +net             network throughput\n"
    "  -disk, +disk           disk throughput\n"
    "  -int, +int, -ints, +ints, -interrupts, +interrupts\n"
    "                         interrupt lines, one row per processor\n"
    "  -battery, +battery     battery charge\n"
    "  -wireless, +wireless   wireless link quality\n"
    "  -lmstemp, +lmstemp     sensor temperatures\n"
    "  -pressure, +pressure   processor, memory and I/O pressure\n"
    "  -gfx, +gfx, -irqrate, +irqrate, -intrate, +intrate\n"
    "                         accepted, and change nothing\n"
    "\n"
    "  -v, -version, --version  print the version and exit\n"
    "  -help, -h, --help        print this help and exit\n"
    "\n"
    "Every resource and its default: man vorkell.  System-wide settings go in\n"
    "/etc/X11/app-defaults/Vorkell, a user's own in ~/.Xdefaults.  Press q in\n"
    "the window to quit.\n";

// Whether the option takes the next argument as its value.
static bool takesValue(const char *arg) {
  if (strcmp(arg, "-name") == 0)
    return true;
  int count = 0;
  const XrmOptionDescRec *options = Xrm::optionTable(count);
  for (int i = 0; i < count; i++)
    if (strcmp(arg, options[i].option) == 0)
      return options[i].argKind == XrmoptionSepArg ||
             options[i].argKind == XrmoptionResArg;
  return false;
}

bool wantsUsage(char **argv) {
  for (int i = 1; argv[i]; i++) {
    const char *arg = argv[i];
    if (strcmp(arg, "-help") == 0 || strcmp(arg, "-h") == 0 ||
        strcmp(arg, "--help") == 0)
      return true;
    if (takesValue(arg) && argv[i + 1])
      i++;
  }
  return false;
}
