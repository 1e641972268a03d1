#ifndef VORKELL_SOURCE_CGROUPNAME_H
#define VORKELL_SOURCE_CGROUPNAME_H

#include "source/readings.h"

#include <string>
#include <string_view>

// What a group's directory name says it holds, as systemd and the
// container engines name them:
//   app-gnome-firefox-4242.scope, app-org.kde.konsole@12.service,
//   snap.firefox.firefox-<uuid>.scope          a desktop app
//   cron.service, getty@tty1.service            a service
//   docker-<id>.scope, libpod-<id>.scope, cri-containerd-<id>.scope,
//   crio-<id>.scope, a bare 64-digit id, machine-<name>.scope
//                                               a container or machine
// and everything else (slices, init.scope, a conmon scope).
CgroupKind cgroupKindOf(std::string_view name);

// The name a user knows the group by: an app's id (its last part when it
// is a reverse domain name, "firefox" of org.mozilla.firefox), a unit name
// without ".service", a container's short id of 12 digits, a machine's
// name; else the directory name.  systemd's \xNN escapes are undone in the
// names of apps and machines.
std::string cgroupTitle(std::string_view name, CgroupKind kind);

#endif
