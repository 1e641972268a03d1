#include "util/privilege.h"

#include <unistd.h>

void dropPrivileges() {
  if (geteuid() != getuid())
    (void)!seteuid(getuid());
}

bool regainPrivileges() {
  if (geteuid() == 0)
    return true;
  return seteuid(0) == 0;
}

void dropPrivilegesForGood() {
  uid_t ruid = getuid();
  gid_t rgid = getgid();
  (void)!setresgid(rgid, rgid, rgid);
  (void)!setresuid(ruid, ruid, ruid);
}
