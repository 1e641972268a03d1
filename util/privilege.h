#ifndef VORKELL_PRIVILEGE_H
#define VORKELL_PRIVILEGE_H

// When installed set-user-ID root, the program runs with the user's rights
// and takes root back only for opening serial ports and asking for port
// access.  These do nothing for an ordinary (not set-user-ID) start.  A
// change that fails ends the program with status 1: going on with root
// rights that were meant to be gone is never safe.
void dropPrivileges();        // effective ids = real ids, root kept as saved uid
bool regainPrivileges();      // effective uid = 0 again; false when impossible
void dropPrivilegesForGood(); // real, effective and saved ids = real ids

#endif
