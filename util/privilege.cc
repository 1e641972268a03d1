/*
 * Moves the process between root and the invoking user by changing its user and group ids.
 */
#include "util/privilege.h"

#include "util/die.h"

#include <unistd.h>

[[noreturn]] static void cannotDrop() {
  die(1, "Error:  could not give up root privileges.\n");
}

void dropPrivileges() {
  if (getegid() != getgid() && setegid(getgid()) != 0)
    cannotDrop();
  if (geteuid() != getuid() && seteuid(getuid()) != 0)
    cannotDrop();
}

bool regainPrivileges() {
  // Only the user id goes back to root; the effective group stays as it is.
  if (geteuid() == 0)
    return true;
  return seteuid(0) == 0;
}

void dropPrivilegesForGood() {
  uid_t ruid = getuid();
  gid_t rgid = getgid();
  // The saved ids change too, since a saved uid of 0 would let regainPrivileges succeed again.
  if (setresgid(rgid, rgid, rgid) != 0 || setresuid(ruid, ruid, ruid) != 0)
    cannotDrop();
  // With every id changed, root must be out of reach for good.
  if (ruid != 0 && (seteuid(0) == 0 || setuid(0) == 0))
    cannotDrop();
}
