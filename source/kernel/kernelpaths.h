#ifndef VORKELL_KERNELPATHS_H
#define VORKELL_KERNELPATHS_H

// Every kernel file and directory the meters read, in one place.  A name
// ending in FILE is a file, one ending in DIR a directory.

#define STATFILE "/proc/stat"
#define VMSTATFILE "/proc/vmstat"
#define MEMINFOFILE "/proc/meminfo"
#define MEMSTATFILE "/proc/memstat"
#define LOADFILE "/proc/loadavg"
#define INTFILE "/proc/interrupts"
#define VERSIONFILE "/proc/version"
#define NETDEVFILE "/proc/net/dev"
#define DISKSTATSFILE "/proc/diskstats"
#define NETCHAINSFILE "/proc/net/ip_fwchains"
#define NETACCTFILE "/proc/net/ip_acct"
#define WIRELESSFILE "/proc/net/wireless"
#define APMFILE "/proc/apm"
#define RAIDFILE "/proc/mdstat"
#define SENSORSDIR "/proc/sys/dev/sensors"
#define PRESSUREDIR "/proc/pressure"
#define SYSCLASSDIR "/sys/class"

#endif
