#include "app/vorkell.h"
#include "util/privilege.h"

#include <cstring>

int main(int argc, char **argv) {
  // When installed set-user-ID root, read resources and talk to the X
  // server with the user's own rights.
  dropPrivileges();

  const char *instanceName = "vorkell";
  // The last "-name" wins; its value is itself looked at, too.
  for (int i = 0; argv[i]; i++)
    if (strcmp(argv[i], "-name") == 0 && argv[i + 1])
      instanceName = argv[i + 1];

  Vorkell app(instanceName, argc, argv);
  app.run();
  return 0;
}
