/* A /proc tree of a large machine whose counters keep moving, as a busy
 * kernel's do: every processor's times and every interrupt count of
 * every processor go up at each step.  stat and interrupts are written
 * afresh RATE times a second (each replaced whole, as a reader of the
 * kernel's files never sees half a file); the other files once.
 *
 *   movingtree DIR CPUS IRQS [RATE]      runs until killed (RATE 20)
 *
 * For scripts/compare-floor.sh: PROC_TREE=DIR runs both over it.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char *text;
static size_t length, capacity;

static void put(const char *format, unsigned long long a, unsigned long long b) {
  if (capacity - length < 256) {
    capacity = capacity ? capacity * 2 : 1 << 20;
    text = realloc(text, capacity);
    if (!text)
      exit(1);
  }
  length += (size_t)snprintf(text + length, capacity - length, format, a, b);
}

static void replace(const char *dir, const char *name) {
  char path[4096], temporary[4096];
  snprintf(path, sizeof path, "%s/%s", dir, name);
  snprintf(temporary, sizeof temporary, "%s/.%s.new", dir, name);
  FILE *f = fopen(temporary, "w");
  if (!f || fwrite(text, 1, length, f) != length || fclose(f) != 0) {
    perror(temporary);
    exit(1);
  }
  if (rename(temporary, path) != 0) {
    perror(path);
    exit(1);
  }
  length = 0;
}

static void once(const char *dir, const char *name, const char *content) {
  length = 0;
  put("%.0llu", 0, 0);
  length = strlen(content);
  if (length >= capacity) {
    fprintf(stderr, "movingtree: %s too long\n", name);
    exit(1);
  }
  memcpy(text, content, length);
  replace(dir, name);
}

/* The count of IRQ i on processor k at a step: each moves by its own pace. */
static unsigned long long cell(int i, int k, unsigned long long step) {
  return 1000ULL + (unsigned long long)(i * 7 + k) + step * (1ULL + (unsigned long long)((i + k) % 5));
}

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: movingtree DIR CPUS IRQS [RATE]\n");
    return 2;
  }
  const char *dir = argv[1];
  int cpus = atoi(argv[2]), irqs = atoi(argv[3]);
  double rate = argc > 4 ? atof(argv[4]) : 20.0;
  if (cpus < 1 || irqs < 1 || !(rate > 0))
    return 2;
  once(dir, "version", "Linux version 6.1.0-18-amd64 (debian-kernel@lists.debian.org) "
                       "(gcc-12 (Debian 12.2.0-14) 12.2.0) #1 SMP PREEMPT_DYNAMIC\n");
  once(dir, "loadavg", "0.52 0.41 0.30 2/187 4242\n");
  once(dir, "meminfo", "MemTotal:        2048000 kB\nMemFree:          512000 kB\n"
                       "MemAvailable:    1024000 kB\nBuffers:          128000 kB\n"
                       "Cached:           256000 kB\nSwapCached:            0 kB\n"
                       "SwapTotal:       1024000 kB\nSwapFree:         768000 kB\n");
  once(dir, "vmstat", "nr_free_pages 1843201\npgpgin 5523360\npgpgout 9871204\n"
                      "pswpin 1234\npswpout 5678\npgfault 98123456\n");
  useconds_t period = (useconds_t)(1000000.0 / rate);
  for (unsigned long long step = 1;; step++) {
    unsigned long long all = 0;
    length = 0;
    put("cpu  %llu 0 0 %llu 0 0 0 0 0 0\n", step * (unsigned long long)cpus,
        step * (unsigned long long)cpus);
    for (int k = 0; k < cpus; k++) {
      put("cpu%llu ", (unsigned long long)k, 0);
      put("%llu 0 %llu ", step + (unsigned long long)k, step / 2);
      put("%llu 0 0 0 0 0 0\n", step * 3 + (unsigned long long)k, 0);
    }
    /* The intr line: the sum of every count, then each IRQ's over all
     * processors, 32 bits wide as the kernel prints it. */
    for (int i = 0; i < irqs; i++)
      for (int k = 0; k < cpus; k++)
        all += cell(i, k, step);
    put("intr %llu", all, 0);
    for (int i = 0; i < irqs; i++) {
      unsigned long long sum = 0;
      for (int k = 0; k < cpus; k++)
        sum += cell(i, k, step);
      put(" %llu", sum & 0xffffffffULL, 0);
    }
    put("\nctxt %llu\nbtime 1700000000\nprocesses 4242\nprocs_running 1\n", step * 100, 0);
    put("procs_blocked 0\nsoftirq 1 0 0 0 0 0 0 0 0 0 0\n", 0, 0);
    replace(dir, "stat");

    put("     ", 0, 0);
    for (int k = 0; k < cpus; k++)
      put("      CPU%-4llu", (unsigned long long)k, 0);
    put("\n", 0, 0);
    for (int i = 0; i < irqs; i++) {
      put("%4llu:", (unsigned long long)i, 0);
      for (int k = 0; k < cpus; k++)
        put(" %10llu", cell(i, k, step) & 0xffffffffULL, 0);
      put("  IR-PCI-MSI %llu-edge      dev%llu\n", (unsigned long long)i, (unsigned long long)i);
    }
    put("NMI:", 0, 0);
    for (int k = 0; k < cpus; k++)
      put(" %10llu", step, 0);
    put("   Non-maskable interrupts\nERR:          0\nMIS:          0\n", 0, 0);
    replace(dir, "interrupts");
    usleep(period);
  }
}
