#include "app/metertable.h"
#include "app/usage.h"
#include "app/vorkell.h"
#include "util/die.h"
#include "util/privilege.h"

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

  // Before the display is opened: help must work without one.
  if (wantsUsage(argv)) {
    fputs(usageText(), stdout);
    return 0;
  }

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
