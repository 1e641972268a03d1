/*
 * Defines the /proc paths as string literal macros, which can join adjacent literals at compile
 * time; nothing here checks that a path exists on the running kernel.
 */
#ifndef VORKELL_KERNELPATHS_H
#define VORKELL_KERNELPATHS_H

// The kernel files the meters read, in one place.

#define STATFILE "/proc/stat"
#define VMSTATFILE "/proc/vmstat"
#define MEMINFOFILE "/proc/meminfo"
#define MEMSTATFILE "/proc/memstat"
#define LOADFILE "/proc/loadavg"
#define INTFILE "/proc/interrupts"
#define VERSIONFILE "/proc/version"
#define NETDEVFILE "/proc/net/dev"
#define NETCHAINSFILE "/proc/net/ip_fwchains"
#define NETACCTFILE "/proc/net/ip_acct"
#define WLFILENAME "/proc/net/wireless"
#define APMFILENAME "/proc/apm"
#define RAIDFILE "/proc/mdstat"
#define PROC_SENSORS "/proc/sys/dev/sensors"

#endif
