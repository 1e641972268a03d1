#include "util/privilege.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

static void cannotDrop() {
  fprintf(stderr, "Error:  could not give up root privileges.\n");
  exit(1);
}

void dropPrivileges() {
  if (getegid() != getgid() && setegid(getgid()) != 0)
    cannotDrop();
  if (geteuid() != getuid() && seteuid(getuid()) != 0)
    cannotDrop();
}

bool regainPrivileges() {
  if (geteuid() == 0)
    return true;
  return seteuid(0) == 0;
}

void dropPrivilegesForGood() {
  uid_t ruid = getuid();
  gid_t rgid = getgid();
  if (setresgid(rgid, rgid, rgid) != 0 || setresuid(ruid, ruid, ruid) != 0)
    cannotDrop();
  // With every id changed, root must be out of reach for good.
  if (ruid != 0 && (seteuid(0) == 0 || setuid(0) == 0))
    cannotDrop();
}
