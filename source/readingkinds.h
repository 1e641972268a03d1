#ifndef VORKELL_SOURCE_READINGKINDS_H
#define VORKELL_SOURCE_READINGKINDS_H

// Every kind of reading a source may offer, in one list.  Each line gives
// the kind, where this machine reads it (a path constant of the kernel
// room, or the text a message names), the node exporter's metric it stands
// or falls with, and, where it has one, the accessor that hands it out and
// the struct it hands out (source/readings.h):
//
//   READING(Kind, accessor, Struct, origin, metric)  a kind and its accessor
//   KIND(Kind, origin, metric)                        a kind read another way
//   ALSO(Kind, accessor, Struct)                      one more accessor of the
//                                                     kind on the line above
//
// A new kind of reading is a line here and its struct: the enum, Source's
// accessor (null unless a source offers it), the places this machine and a
// remote host name, and the test source's settable reading all follow.
// The origins are tokens, spelt out only where the kernel room expands them.

#define VORKELL_READINGS(READING, KIND, ALSO)                                                 \
  READING(Processors, processors, ProcessorReadings, STATFILE, "node_cpu_seconds_total")    \
  READING(Memory, memory, MemoryReadings, MEMINFOFILE, "node_memory_MemTotal_bytes")        \
  /* old kernels' shared memory */                                                          \
  READING(MemoryStat, memoryStat, MemoryReadings, MEMSTATFILE, "node_memory_MemTotal_bytes") \
  /* /proc/vmstat, else the page and swap lines of /proc/stat: a message names the last */  \
  READING(Paging, paging, PagingReadings, STATFILE, "node_vmstat_pswpin")                   \
  READING(Load, load, LoadReadings, LOADFILE, "node_load1")                                 \
  READING(Version, version, KernelVersion, VERSIONFILE, "node_uname_info")                  \
  READING(Interrupts, interrupts, InterruptReadings, INTFILE, "node_interrupts_total")      \
  /* each line's count over all processors; null where only the table has them */           \
  ALSO(Interrupts, interruptTotals, InterruptTotals)                                        \
  /* /proc/net/dev, or the older accounting tables */                                       \
  READING(Network, network, NetworkReadings, NETDEVFILE, "node_network_receive_bytes_total") \
  /* the counters interface by interface; null where there are only totals */               \
  ALSO(Network, interfaces, NetDevReadings)                                                 \
  /* /proc/apm, else /sys/class/power_supply */                                             \
  READING(Battery, battery, BatteryReadings, APMFILE, "node_power_supply_info")             \
  /* hwmon and thermal zones, or the old sensor tree: asked for by name */                  \
  KIND(Temperature, SYSCLASSDIR, "node_hwmon_temp_celsius")                                 \
  READING(Raid, raid, RaidReadings, RAIDFILE, "node_md_disks")                              \
  READING(Wireless, wireless, WirelessReadings, WIRELESSFILE, "node_wifi_station_signal_dbm") \
  READING(Pressure, pressure, PressureReadings, PRESSUREDIR,                                \
          "node_pressure_cpu_waiting_seconds_total")                                        \
  /* The newer meters' readings.  The processors, cards, zones and fans are                 \
     found at the first request and stay those the meters were made for. */                \
  READING(Frequency, frequencies, FrequencyReadings, "/sys/devices/system/cpu",             \
          "node_cpu_scaling_frequency_hertz")                                               \
  READING(Graphics, gpus, std::vector<GpuReading>, "/sys/class/drm",                        \
          "node_drm_gpu_busy_percent")                                                      \
  /* the power supply class, the powercap zones */                                          \
  READING(Power, power, PowerReadings, "/sys/class/powercap", "node_rapl_package_joules_total") \
  READING(Fans, fans, std::vector<FanReading>, "/sys/class/hwmon", "node_hwmon_fan_rpm")    \
  READING(Swap, swap, SwapReadings, "sysinfo", "node_memory_SwapTotal_bytes")               \
  /* the block I/O counters, handed out with the paging ones */                             \
  KIND(Disk, STATFILE, "node_disk_read_bytes_total")                                        \
  /* and device by device */                                                                \
  ALSO(Disk, diskStats, DiskStatsReadings)                                                  \
  /* the serial chips' status registers */                                                  \
  KIND(SerialPorts, "/dev/ttyS0", "serial port lines")                                      \
  /* a cgroup v2 tree: asked for with its root and the kinds of groups */                   \
  KIND(Cgroups, "/sys/fs/cgroup", "cgroups (the node exporter exports none)")

// For an expansion that has no use for one of the forms.
#define VORKELL_READING_NONE(...)

#endif
