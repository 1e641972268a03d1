/* The floor for vorkell's default window: reads each kernel file the
 * default meters need, once per tick, at the same rate and on the same
 * schedule of priorities (load 20, cpu 1, mem 10, swap 10, page 5,
 * interrupts 1), and does nothing else.
 *
 *   floor [samples per second]       runs until killed
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/sysinfo.h>
#include <unistd.h>

static char buffer[1 << 20];

static void readOnce(const char *path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0)
    return;
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  close(fd);
}

int main(int argc, char **argv) {
  double rate = argc > 1 ? atof(argv[1]) : 10.0;
  if (!(rate > 0))
    rate = 10.0;
  useconds_t period = (useconds_t)(1000000.0 / rate);
  for (long tick = 0;; tick++) {
    readOnce("/proc/stat");
    readOnce("/proc/interrupts");
    if (tick % 5 == 0)
      readOnce("/proc/vmstat");
    if (tick % 10 == 0) {
      struct sysinfo info;
      readOnce("/proc/meminfo");
      sysinfo(&info);
    }
    if (tick % 20 == 0)
      readOnce("/proc/loadavg");
    usleep(period);
  }
}
